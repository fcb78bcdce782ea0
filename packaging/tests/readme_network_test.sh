#!/usr/bin/env bash
# Follows the administrator's steps of the README's "Network mode" as written: takes each step's
# command from the README itself, runs it against a private PostgreSQL server with two station
# logins and a temporary shared folder, then starts two stations (the program's frame and tree,
# tests/frame_station) that must log on without a word of missing set-up and reach each other.
#
# The README's example names are put in the test's place: the server is the cluster the README's
# own commands make and start (pg_createcluster, pg_ctlcluster), kept in a temporary folder of
# Debian's cluster tools (PG_CLUSTER_CONF_ROOT, which also keeps systemd out of it), on 127.0.0.1,
# and it accepts no network logon until the README's steps let it; the shared folder and
# /etc/pellix lie in the temporary folder too. apt runs as written where it changes nothing (as
# root, the packages installed); elsewhere a stand-in says why not, and so does the packages'
# installation, which the build stands for. Groups and users are made for real when the test runs
# as root, under names of its own that it removes again; otherwise those steps are skipped, saying
# so, the caller's own group stands for the stations' group and the stations log on as the logins
# through PGUSER and PGPASSFILE.
# Usage: readme_network_test.sh <source folder> <frame station program> <folder of libservane.so>
set -euo pipefail
src=$(realpath "$1"); station=$(realpath "$2"); servane=$(realpath "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "note: $*" >&2; }
wait_s=120 # the longest wait for anything a station or the server says

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -n 1 || true)
if [ -z "$pg_bin" ] || ! command -v psql > /dev/null || ! command -v pg_createcluster > /dev/null; then
  note "no PostgreSQL server program or no Debian cluster tools here: the README's network steps were not followed"
  exit 77
fi
pg_version=$(basename "$(dirname "$pg_bin")")
root=0
[ "$(id -u)" -ne 0 ] || root=1

tmp=$(mktemp -d)
chmod 755 "$tmp"
# Everything runs from here, where the accounts the test runs commands as may enter: the caller's
# folder may be closed to them.
cd "$tmp"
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
  cd /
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
# The database's administrator reads the schema file; a checkout in a folder closed to it gives
# it a copy.
schema=$src/outside/servane/servane.sql
if [ "$root" = 1 ] && id -u postgres > /dev/null 2>&1 && ! runuser -u postgres -- test -r "$schema"; then
  note "the postgres account cannot read $schema: it reads a copy"
  install -m 644 "$schema" "$tmp/servane.sql"
  schema=$tmp/servane.sql
fi
# The packages' version, as cpack names their files.
version=$(sed -n 's/^project(.*VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")-$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE \([0-9]*\))/\1/p' "$src/packaging/CMakeLists.txt")
for n in $(seq 1 "$count"); do
  substitute "$tmp/steps/$n.sh" \
    "schulserver:5432" "127.0.0.1:$port" "192.168.1.0/24" "127.0.0.1/32" \
    "listen_addresses = '*'" "listen_addresses = '127.0.0.1'" \
    "/usr/share/pellix/servane.sql" "$schema" \
    "/srv/pellix" "$tmp/srv/pellix" "/etc/pellix" "$tmp/etc/pellix" \
    "--gid 4000" "--gid $gid" "pellixnet" "$group" "therapie" "$steer" "<version>" "$version"
done
mkdir -p "$tmp/srv" "$tmp/etc"

# --- The server's folders -----------------------------------------------------------------------
# The README's step 1 makes the cluster; its configuration goes into the test's own root of
# Debian's cluster tools, its data, socket and log into the test's folder, and the settings Debian
# copies into every new cluster are the test's (no SSL: the test's login may not read the
# machine's key).
mkdir -p "$tmp/pg" "$tmp/pg/conf" "$tmp/pg/common"
printf "ssl = off\nfsync = off\n" > "$tmp/pg/common/createcluster.conf"
# Few connections, as a small school's server may have: one login's flood of them would fill them
# all, but for the limit the README gives each login.
echo "max_connections = 12" >> "$tmp/pg/common/createcluster.conf"
if [ "$root" = 1 ]; then
  pg_owner=postgres
  id -u "$pg_owner" > /dev/null 2>&1 || fail "Debian's cluster tools are here, its postgres account is not"
  chown "$pg_owner" "$tmp/pg" "$tmp/pg/conf"
fi
chmod 755 "$tmp/pg"
export PG_CLUSTER_CONF_ROOT=$tmp/pg/conf PGSYSCONFDIR=$tmp/pg/common
# Without root the cluster is the caller's, whose database superuser is named so and is let in
# over the socket, as "sudo -u postgres" would be.
initdb_own=""
[ "$root" = 1 ] || initdb_own="-- -U postgres --auth-local=trust --auth-host=scram-sha-256"

# --- Running a step -----------------------------------------------------------------------------
# Stand-ins for what the build takes the place of, and where the cluster lies; the rest runs as it
# is.
# A statement that fails fails its step.
printf '\\set ON_ERROR_STOP on\n' > "$tmp/psqlrc"
cat > "$tmp/prelude.sh" << EOF
export PGHOST='$tmp/pg/sock' PGPORT='$port' PGUSER=postgres PGDATABASE=postgres PSQLRC='$tmp/psqlrc'
export PG_CLUSTER_CONF_ROOT='$PG_CLUSTER_CONF_ROOT' PGSYSCONFDIR='$PGSYSCONFDIR'
unset PGPASSFILE PGSERVICE
sudo() {
  local user=""
  while [ \$# -gt 0 ]; do
    case "\$1" in -u) user=\$2; shift 2 ;; -*) shift ;; *) break ;; esac
  done
  case "\$1" in
    groupadd|usermod|useradd)
      if [ "$root" != 1 ]; then echo "skipped, needs root: \$*" >&2; return 0; fi ;;
  esac
  if [ "$root" = 1 ] && [ -n "\$user" ]; then runuser -u "\$user" -- "\$@"; else "\$@"; fi
}
# apt as written where it would change nothing: the README's packages are installed.
apt() {
  local plan said status=0
  if [ "$root" = 1 ] && [ "\$1" = install ] && plan=\$(LC_ALL=C command apt-get -s "\$@" 2>&1) &&
    ! grep -qE '^(Inst|Remv|Conf) ' <<< "\$plan"; then
    said=\$(LC_ALL=C command apt "\$@" 2>&1 < /dev/null) || status=\$?
    grep -v 'stable CLI interface' <<< "\$said" || true
    return "\$status"
  fi
  case "\$*" in
    *./pellix*.deb*) echo "not run: apt \$* (the build stands for the packages)" >&2 ;;
    *) echo "not run: apt \$* (it would change this machine's packages, or needs root)" >&2 ;;
  esac
}
apt-get() { apt "\$@"; }
# The cluster's places: the test's port, socket, log and data folder.
pg_createcluster() {
  command pg_createcluster -p '$port' -s '$tmp/pg/sock' -l '$tmp/pg/server.log' -d '$tmp/pg/data' "\$@" $initdb_own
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

# A station's account must reach the program it runs, which a checkout in a folder closed to
# others does not let it (root's home, any home Debian's adduser makes): then the program, the
# libraries and data beside it, the network library and the leak checker's suppressions are
# copied into the test's folder, which goes with it.
lsan_options=${LSAN_OPTIONS:-}
if [ "$root" = 1 ] && ! runuser -u "$plain" -- test -x "$station" -a -r "$servane/libservane.so"; then
  note "the station accounts cannot reach $station: it runs from a copy"
  mkdir -p "$tmp/build/bin" "$tmp/build/network"
  program_dir=$(dirname "$station")
  cp -p "$station" "$tmp/build/bin/"
  find "$program_dir" -mindepth 1 -maxdepth 1 \( -type d -o -name '*.so' -o -name '*.so.*' \) \
    -exec cp -a {} "$tmp/build/bin/" \;
  cp -a "$servane/." "$tmp/build/network/"
  station=$tmp/build/bin/$(basename "$station")
  servane=$tmp/build/network
  suppressions=$(tr ':' '\n' <<< "$lsan_options" | sed -n 's/^suppressions=//p')
  if [ -n "$suppressions" ]; then
    cp "$suppressions" "$tmp/build/lsan.supp"
    lsan_options=${lsan_options/"suppressions=$suppressions"/"suppressions=$tmp/build/lsan.supp"}
  fi
  chmod -R a+rX "$tmp/build"
  runuser -u "$plain" -- test -x "$station" || fail "the copy of the station is out of reach too: $station"
fi

for n in $(seq 1 "$count"); do
  if grep -q station1 "$tmp/steps/$n.sh"; then
    for login in "$steer" "$plain"; do run_step "$n" "$login"; done
  else
    run_step "$n"
    if [ "$root" = 1 ] && grep -q groupadd "$tmp/steps/$n.sh"; then made_group=$group; fi
    if [ "$n" = 1 ]; then
      # As Debian's server starts: on this computer only, here not even on loopback, so that only
      # the README's steps let the stations in.
      hba=$PG_CLUSTER_CONF_ROOT/$pg_version/main/pg_hba.conf
      [ -f "$hba" ] || fail "step 1 made no cluster $pg_version main"
      as_pg sed -i '/^host/d' "$hba"
      as_pg pg_ctlcluster "$pg_version" main reload > /dev/null || fail "the cluster of step 1 did not reload"
    fi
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
  mkdir -p "$home/registry" "$home/prefix/lib"
  cp "$tmp/etc/pellix/machine.reg" "$home/registry/machine.reg"
  # The installation prefix's library folder, which the station would link to the build's.
  ln -sfn "$servane" "$home/prefix/lib/pellix"
  [ "$root" = 0 ] || chown -R "$login:" "$home/registry" "$home/prefix"
  mkfifo "$tmp/$name.in" "$tmp/$name.out"
  local run=(env -u PELLIX_TEST_PG_HOST -u PELLIX_TEST_PG_PASSFILE -u PGHOST -u PGPORT -u PGDATABASE -u PGSERVICE)
  if [ "$root" = 1 ]; then
    run=(runuser -u "$login" -- "${run[@]}" -u PGUSER -u PGPASSFILE LSAN_OPTIONS="$lsan_options")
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
# Every login has a connection limit, and one station's login that opens connections until none
# is left (each waiting) leaves the others able to log on.
limits=$(PGHOST=$tmp/pg/sock PGPORT=$port as_pg psql -X -At -U postgres -d servane \
  -c "SELECT count(*) FROM pg_roles WHERE rolname IN ('$steer', '$plain') AND rolconnlimit BETWEEN 1 AND 3")
[ "$limits" = 2 ] || fail "the README's logins have no connection limit of at most 3 (step 7)"
flood_pids=()
for _ in $(seq 1 12); do
  PGPASSFILE=$tmp/home-$plain/.pgpass psql -X -q -h 127.0.0.1 -p "$port" -U "$plain" -d servane \
    -c "SELECT pg_sleep($wait_s)" > /dev/null 2>&1 < /dev/null &
  flood_pids+=($!)
done
# The flood is in once every one of its connections is either open or refused.
for _ in $(seq 1 $((wait_s * 10))); do
  # A flood's connection takes a slot until its login is refused: this look may find none free.
  open=$(PGHOST=$tmp/pg/sock PGPORT=$port as_pg psql -X -At -U postgres -d servane \
    -c "SELECT count(*) FROM pg_stat_activity WHERE usename = '$plain' AND query LIKE '%pg_sleep%'" 2> /dev/null) || open=0
  ended=0
  for p in "${flood_pids[@]}"; do kill -0 "$p" 2> /dev/null || ended=$((ended + 1)); done
  [ $((open + ended)) -lt 12 ] || break
  sleep 0.1
done
start_station steer "$steer" Therapie
for p in "${flood_pids[@]}"; do kill "$p" 2> /dev/null || true; done
for _ in $(seq 1 $((wait_s * 10))); do
  PGHOST=$tmp/pg/sock PGPORT=$port as_pg psql -X -q -U postgres -d servane -c \
    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '$plain' AND query LIKE '%pg_sleep%'" \
    > /dev/null 2>&1 && break
  sleep 0.1
done
for p in "${flood_pids[@]}"; do wait "$p" 2> /dev/null || true; done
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
