#!/usr/bin/env bash
# Follows the administrator's steps of the README's "Network mode" as written: takes each step's
# command from the README itself, runs it against a private PostgreSQL server with two station
# logins and a temporary shared folder, then starts two stations (the program's frame and tree,
# tests/frame_station) that must log on without a word of missing set-up and reach each other.
#
# The README's example names are put in the test's place: the server is a private cluster on
# 127.0.0.1 that accepts no network logon until the README's steps let it, the shared folder and
# /etc/pellix lie in a temporary folder. What the private server stands for (installing
# PostgreSQL, the packages, systemctl) is done by small stand-ins that say so. Groups and users
# are made for real when the test runs as root, under names of its own that it removes again;
# otherwise those steps are skipped, saying so, the caller's own group stands for the stations'
# group and the stations log on as the logins through PGUSER and PGPASSFILE.
# Usage: readme_network_test.sh <source folder> <frame station program>
set -euo pipefail
src=$(realpath "$1"); station=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "note: $*" >&2; }
wait_s=120 # the longest wait for anything a station or the server says

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -n 1 || true)
if [ -z "$pg_bin" ] || ! command -v psql > /dev/null; then
  note "no PostgreSQL server program here: the README's network steps were not followed"
  exit 77
fi
root=0
[ "$(id -u)" -ne 0 ] || root=1

tmp=$(mktemp -d)
chmod 755 "$tmp"
pg_owner=""
made_users=()
made_group=""
station_pids=()
cleanup() {
  local p
  # A user is only removed once none of its processes is left.
  for p in "${station_pids[@]}"; do kill -9 "$p" 2> /dev/null || true; done
  for p in "${station_pids[@]}"; do wait "$p" 2> /dev/null || true; done
  [ "${#made_users[@]}" -eq 0 ] || pkill -9 -U "$(IFS=,; echo "${made_users[*]}")" 2> /dev/null || true
  if [ -d "$tmp/pg/data" ]; then as_pg "$pg_bin/pg_ctl" -D "$tmp/pg/data" -m immediate -w stop > /dev/null 2>&1 || true; fi
  for p in "${made_users[@]}"; do userdel "$p" > /dev/null 2>&1 || true; done
  [ -z "$made_group" ] || groupdel "$made_group" > /dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# A test stopped from outside (ctest's time limit) still removes its users and its server.
trap 'exit 143' TERM INT HUP
as_pg() { if [ -n "$pg_owner" ]; then runuser -u "$pg_owner" -- "$@"; else "$@"; fi; }

# --- The steps, as the README gives them --------------------------------------------------------
# Each numbered step of the section holds one ```sh block; steps/<n>.sh gets its lines.
mkdir -p "$tmp/steps"
awk -v out="$tmp/steps" '
  /^## / { inside = ($0 == "## Network mode") }
  !inside { next }
  block && /^ *```$/ { block = 0; next }
  block { line = $0; sub("^" indent, "", line); print line > (out "/" step ".sh"); next }
  /^[0-9]+\. / { step = $0; sub(/\..*/, "", step); blocks[step] = 0 }
  /^ *```sh$/ {
    if (step == "") { print "a command outside the numbered steps" > "/dev/stderr"; exit 1 }
    if (blocks[step]++) { print "step " step " has two commands" > "/dev/stderr"; exit 1 }
    indent = $0; sub(/```sh$/, "", indent); block = 1
  }' "$src/README.md" || fail "the README's network steps could not be read"
count=$(find "$tmp/steps" -name '*.sh' | wc -l)
[ "$count" -gt 0 ] || fail "no steps in the README's \"Network mode\""
for n in $(seq 1 "$count"); do [ -s "$tmp/steps/$n.sh" ] || fail "step $n has no command in the README"; done

# The step numbers a station names when something is missing (core/classes/app/NetworkSetupCheck.cpp)
# lead to the step that does it.
numbers=$(grep -o 'enum class Step {[^}]*}' "$src/core/classes/app/NetworkSetupCheck.cpp") ||
  fail "the station's step numbers were not found"
while read -r name number; do
  case "$name" in
    Options) what="INSERT INTO servane_option" ;;
    Folders) what="mkdir -p /srv/pellix/Profiles /srv/pellix/Dokumente" ;;
    Rights) what="chmod g+s" ;;
    MachineSettings) what="/etc/pellix/machine.reg" ;;
    Group) what="usermod -aG" ;;
    *) fail "the station names a step $name the test does not know" ;;
  esac
  grep -qF -- "$what" "$tmp/steps/$number.sh" 2> /dev/null ||
    fail "a station sends the administrator to step $number for \"$name\", which does not hold \"$what\""
done < <(sed 's/.*{//; s/}.*//' <<< "$numbers" | tr ',' '\n' | sed -n 's/^ *\([A-Za-z]*\) *= *\([0-9]*\) *$/\1 \2/p')

# The manual page gives the same commands.
if command -v groff > /dev/null; then
  man_commands=$(groff -man -Tutf8 -P-cbu "$src/packaging/pellix.1" 2> /dev/null | sed 's/^ *//')
  for n in $(seq 1 "$count"); do
    while IFS= read -r line; do
      grep -qxF -- "$line" <<< "$man_commands" || fail "pellix(1) lacks step $n's line: $line"
    done < "$tmp/steps/$n.sh"
  done
else
  note "groff is missing: the manual page's steps were not compared"
fi

# --- The test's own names in place of the README's examples -------------------------------------
port=""
for _ in $(seq 1 20); do
  p=$((20000 + RANDOM % 30000))
  if ! (exec 3<> "/dev/tcp/127.0.0.1/$p") 2> /dev/null; then port=$p; break; fi
done
[ -n "$port" ] || fail "no free port"
steer=pxt$$s
plain=pxt$$p
declare -A password=([$steer]=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9') [$plain]=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9'))
if [ "$root" = 1 ]; then
  group=pxt$$g
  gid=4000
  while getent group "$gid" > /dev/null; do gid=$((gid + 1)); done
else
  group=$(id -gn)
  gid=4000
fi
# Every example the README gives must still be there to be replaced: a changed step shows.
substitute() { # <file> <README's text> <the test's> ...
  local file=$1; shift
  while [ $# -gt 0 ]; do
    grep -qF -- "$1" "$tmp/all.sh" || fail "the README's steps no longer name \"$1\""
    TEXT=$1 WITH=$2 perl -0pi -e 's/\Q$ENV{TEXT}\E/$ENV{WITH}/g' "$file"
    shift 2
  done
}
cat "$tmp"/steps/*.sh > "$tmp/all.sh"
# The packages' version, as cpack names their files.
version=$(sed -n 's/^project(.*VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")-$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE \([0-9]*\))/\1/p' "$src/packaging/CMakeLists.txt")
for n in $(seq 1 "$count"); do
  substitute "$tmp/steps/$n.sh" \
    "schulserver:5432" "127.0.0.1:$port" "192.168.1.0/24" "127.0.0.1/32" \
    "listen_addresses = '*'" "listen_addresses = '127.0.0.1'" \
    "/usr/share/pellix/servane.sql" "$src/outside/servane/servane.sql" \
    "/srv/pellix" "$tmp/srv/pellix" "/etc/pellix" "$tmp/etc/pellix" \
    "--gid 4000" "--gid $gid" "pellixnet" "$group" "therapie" "$steer" "<version>" "$version"
done
mkdir -p "$tmp/srv" "$tmp/etc"

# --- A private server, with no network logon yet ------------------------------------------------
mkdir -p "$tmp/pg"
if [ "$root" = 1 ]; then
  pg_owner=postgres
  id -u "$pg_owner" > /dev/null 2>&1 || pg_owner=nobody
  chown "$pg_owner" "$tmp/pg"
fi
chmod 700 "$tmp/pg"
as_pg "$pg_bin/initdb" -D "$tmp/pg/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 -E UTF8 \
  --locale=C.UTF-8 > "$tmp/initdb.log" 2>&1 || { cat "$tmp/initdb.log"; fail "initdb"; }
# As Debian's server starts: on this computer only, here not even on loopback, so that only the
# README's steps let the stations in. The socket lies in the server's private folder.
as_pg sed -i '/^host/d' "$tmp/pg/data/pg_hba.conf"
as_pg mkdir "$tmp/pg/sock"
printf "port = %s\nlisten_addresses = ''\nunix_socket_directories = '%s'\nfsync = off\n" "$port" "$tmp/pg/sock" |
  as_pg tee -a "$tmp/pg/data/postgresql.conf" > /dev/null
as_pg "$pg_bin/pg_ctl" -D "$tmp/pg/data" -l "$tmp/pg/server.log" -w -t "$wait_s" start > /dev/null ||
  { as_pg cat "$tmp/pg/server.log"; fail "the private server did not start"; }

# --- Running a step -----------------------------------------------------------------------------
# Stand-ins for what the private server and the build take the place of; the rest runs as it is.
pg_ctl_as_owner="'$pg_bin/pg_ctl'"
[ -z "$pg_owner" ] || pg_ctl_as_owner="runuser -u $pg_owner -- $pg_ctl_as_owner"
# A statement that fails fails its step.
printf '\\set ON_ERROR_STOP on\n' > "$tmp/psqlrc"
cat > "$tmp/prelude.sh" << EOF
export PGHOST='$tmp/pg/sock' PGPORT='$port' PGUSER=postgres PGDATABASE=postgres PSQLRC='$tmp/psqlrc'
unset PGPASSFILE PGSERVICE
sudo() {
  while [ \$# -gt 0 ]; do
    case "\$1" in -u) shift 2 ;; -*) shift ;; *) break ;; esac
  done
  case "\$1" in
    groupadd|usermod|useradd)
      if [ "$root" != 1 ]; then echo "skipped, needs root: \$*" >&2; return 0; fi ;;
  esac
  "\$@"
}
apt() { echo "not run: apt \$* (the private server and the build stand for the packages)" >&2; }
apt-get() { apt "\$@"; }
systemctl() {
  [ "\$*" = "restart postgresql" ] || { echo "systemctl \$*: not a step the test knows" >&2; return 1; }
  $pg_ctl_as_owner -D '$tmp/pg/data' -l '$tmp/pg/server.log' -w -t $wait_s restart > /dev/null
}
EOF
# Runs step <n> (for login <login>, when it names one) as the administrator, or as the login when
# the step works in the login's home.
run_step() {
  local n=$1 login=${2:-} file=$tmp/run-$1${2:+-$2}.sh
  cp "$tmp/steps/$n.sh" "$tmp/step.sh"
  if [ -n "$login" ]; then
    TEXT=station1 WITH=$login perl -pi -e 's/\Q$ENV{TEXT}\E/$ENV{WITH}/g' "$tmp/step.sh"
    TEXT=Kennwort1 WITH=${password[$login]} perl -pi -e 's/\Q$ENV{TEXT}\E/$ENV{WITH}/g' "$tmp/step.sh"
  fi
  { echo "set -e -o pipefail"; cat "$tmp/prelude.sh" "$tmp/step.sh"; } > "$file"
  chmod 644 "$file"
  local runner=(bash "$file")
  if grep -q '~/' "$tmp/step.sh"; then
    if [ "$root" = 1 ]; then runner=(runuser -u "$login" -- bash "$file"); else runner=(env HOME="$tmp/home-$login" bash "$file"); fi
  fi
  echo "== step $n: $(head -n 1 "$tmp/step.sh")"
  timeout "$wait_s" "${runner[@]}" > "$tmp/step.log" 2>&1 < /dev/null || { cat "$tmp/step.log"; fail "step $n${login:+ for $login} failed"; }
  # What the step said but psql's names of the statements it ran.
  grep -vE '^[A-Z][A-Z ]*( [0-9]+)*$' "$tmp/step.log" || true
}

# The stations' logins and homes: real accounts when root (with the test's names), else only
# homes of their own.
for login in "$steer" "$plain"; do
  home=$tmp/home-$login
  if [ "$root" = 1 ]; then
    useradd -M -d "$home" -s /bin/bash "$login" || fail "useradd $login"
    made_users+=("$login")
    mkdir -m 700 "$home"
    chown "$login:" "$home"
  else
    mkdir -m 700 "$home"
  fi
done
[ "$root" = 1 ] || note "not root: the steps that make groups and add users to them are skipped"

for n in $(seq 1 "$count"); do
  if grep -q station1 "$tmp/steps/$n.sh"; then
    for login in "$steer" "$plain"; do run_step "$n" "$login"; done
  else
    run_step "$n"
    if [ "$root" = 1 ] && grep -q groupadd "$tmp/steps/$n.sh"; then made_group=$group; fi
  fi
done

# --- Two stations -------------------------------------------------------------------------------
[ -f "$tmp/etc/pellix/machine.reg" ] || fail "the steps wrote no machine.reg"
# Reads station <name>'s next line into $line, within the bound; "" when it has ended.
next_line() {
  local fd=$1
  line=""
  IFS= read -r -t "$wait_s" -u "$fd" line || return 1
  echo "$line" >> "$tmp/$2.said"
}
# Starts the program of <login> as station <name>, picking profile <profile>, and waits for it to
# be ready: every line before is its logon.
start_station() {
  local name=$1 login=$2 profile=$3 home=$tmp/home-$2
  mkdir -p "$home/registry"
  cp "$tmp/etc/pellix/machine.reg" "$home/registry/machine.reg"
  [ "$root" = 0 ] || chown -R "$login:" "$home/registry"
  mkfifo "$tmp/$name.in" "$tmp/$name.out"
  local run=(env -u PELLIX_TEST_PG_HOST -u PELLIX_TEST_PG_PASSFILE -u PGHOST -u PGPORT -u PGDATABASE -u PGSERVICE)
  if [ "$root" = 1 ]; then
    run=(runuser -u "$login" -- "${run[@]}" -u PGUSER -u PGPASSFILE)
  else
    run+=(PGUSER="$login" PGPASSFILE="$home/.pgpass")
  fi
  "${run[@]}" "$station" "$home" - "$profile" < "$tmp/$name.in" > "$tmp/$name.out" 2> "$tmp/$name.err" &
  station_pids+=($!)
  eval "exec {${name}_in}<> \"\$tmp/\$name.in\" {${name}_out}< \"\$tmp/\$name.out\""
  local fd_var=${name}_out
  while next_line "${!fd_var}" "$name"; do
    [ "$line" != ready ] || return 0
    # A message at the start says what of the set-up is missing, or that the logon failed.
    case "$line" in "msg box "* | error*) fail "station $name ($login): ${line#msg box }" ;; esac
  done
  cat "$tmp/$name.err" >&2 || true
  fail "station $name ($login) never got ready"
}
# The station's next message but its own news (activity, logon), which every station sends; a
# message box on the way fails the test.
next_command() {
  local name=$1 fd_var=${1}_out
  while next_line "${!fd_var}" "$name"; do
    case "$line" in
      "msg frame 15 ACTIVITY_DATA*"* | "msg frame 15 LOGON*"*) ;;
      "msg box "*) fail "station $name: ${line#msg box }" ;;
      msg\ *) command=${line#msg }; return 0 ;;
    esac
  done
  cat "$tmp/$name.err" >&2 || true
  fail "station $name said nothing more"
}
send() { local fd_var=${1}_in; printf '%s\n' "$2" >&"${!fd_var}"; }
expect_command() {
  next_command "$1"
  [ "$command" = "$2" ] || fail "station $1 heard \"$command\", not \"$2\""
}

profiles=$tmp/srv/pellix/Profiles
start_station plain "$plain" Anna
start_station steer "$steer" Therapie
# The plain station heard the therapist's log on, with no word of missing set-up on either.
expect_command plain "frame 15 USER_LOGON_PROFILE*<PROFILE>$profiles/Therapie.pdt</PROFILE>*?"
# The therapist's station steers: the plain one answers it, and hears nothing before.
send steer "broadcast	SEND_LOGIN_NAME	"
expect_command plain "frame 15 SEND_LOGIN_NAME**?"
expect_command steer "frame 15 USER_LOGON_PROFILE*<PROFILE>$profiles/Anna.pdt</PROFILE>*?"

# Each ends as a learner closes it (the end of its input), and cleanly: what it says to the end is
# read, so that it never writes into a closed pipe.
for name in plain steer; do
  fd_var=${name}_in
  eval "exec ${!fd_var}>&-"
done
i=0
for name in plain steer; do
  fd_var=${name}_out
  while next_line "${!fd_var}" "$name"; do :; done
  eval "exec ${!fd_var}<&-"
  pid=${station_pids[$i]}
  i=$((i + 1))
  for _ in $(seq 1 $((wait_s * 10))); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && fail "station $name did not end"
  status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || { cat "$tmp/$name.err" >&2; fail "station $name ended with $status"; }
done
station_pids=()
echo "the README's $count steps made two stations that log on and steer"
