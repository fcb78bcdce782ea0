# shellcheck shell=bash
# A private PostgreSQL server on loopback for the network tests; sourced by scripts/with-servers.sh.
# start_pg_server makes a cluster in a temporary folder, starts it on 127.0.0.1 at a free port
# (under an unprivileged account when run as root: the server refuses root), makes the database
# "servane" with the schema the administrator would run and three station roles, and exports
# PELLIX_TEST_PG_HOST and PELLIX_TEST_PG_PASSFILE. Every password is random and lives only in the
# temporary password files. stop_pg_server stops it and removes the folder. When no server
# starts, the network tests skip.
pg_dir=""
pg_bin=""
pg_schema="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/outside/servane/servane.sql"
pg_owner=""
as_pg_owner() {
  if [ -n "$pg_owner" ]; then runuser -u "$pg_owner" -- "$@"; else "$@"; fi
}
stop_pg_server() {
  [ -n "$pg_dir" ] || return 0
  as_pg_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop > /dev/null 2>&1 || true
  rm -rf "$pg_dir"
  pg_dir=""
}
start_pg_server_once() {
  local port=$1 secret
  pg_dir=$(mktemp -d)
  secret=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$secret" > "$pg_dir/initpw"
  if [ "$(id -u)" -eq 0 ]; then
    pg_owner=postgres
    id -u "$pg_owner" > /dev/null 2>&1 || pg_owner=nobody
    chown "$pg_owner" "$pg_dir"
    chmod 700 "$pg_dir"
    chown "$pg_owner" "$pg_dir/initpw"
  fi
  chmod 600 "$pg_dir/initpw"
  as_pg_owner "$pg_bin/initdb" -D "$pg_dir/data" -U servane_admin --auth=scram-sha-256 \
    --pwfile="$pg_dir/initpw" -E UTF8 --locale=C.UTF-8 > "$pg_dir/initdb.log" 2>&1 || return 1
  rm -f "$pg_dir/initpw"
  as_pg_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/data/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='' -c fsync=off -c max_connections=60" \
    start > /dev/null 2>&1 || return 1
  # The clients' password file: the tests run as the caller, who owns it alone.
  local pass="$pg_dir/pgpass"
  local roles="station_steer station_a station_b" r
  : > "$pass"
  chmod 600 "$pass"
  [ "$(id -u)" -ne 0 ] || chown root "$pass"
  printf '127.0.0.1:%s:*:servane_admin:%s\n' "$port" "$secret" >> "$pass"
  for r in $roles; do
    printf '127.0.0.1:%s:*:%s:%s\n' "$port" "$r" "$(head -c 24 /dev/urandom | base64 | tr -d '/+=')" >> "$pass"
  done
  local admin=(env PGPASSFILE="$pass" psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U servane_admin)
  "${admin[@]}" -d postgres -c "CREATE DATABASE servane" > /dev/null || return 1
  "${admin[@]}" -d servane -f "$pg_schema" > /dev/null || return 1
  # Each station's password goes from the file to the server through psql's own variable
  # quoting, never through a command line.
  for r in $roles; do
    local pw group=servane_client
    pw=$(awk -F: -v role="$r" '$4 == role { print $5 }' "$pass")
    [ "$r" != station_steer ] || group=servane_steering
    printf '%s\n' "CREATE ROLE $r LOGIN IN ROLE $group PASSWORD :'pw';" |
      "${admin[@]}" -d servane -v pw="$pw" > /dev/null || return 1
  done
  export PELLIX_TEST_PG_HOST="127.0.0.1:$port" PELLIX_TEST_PG_PASSFILE="$pass"
}
start_pg_server() {
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -n 1) || pg_bin=""
  if [ -n "$pg_bin" ] && command -v psql > /dev/null 2>&1; then
    local try
    for try in 1 2 3 4 5; do
      if start_pg_server_once $((20000 + RANDOM % 30000)); then
        echo "== database server: PostgreSQL at $PELLIX_TEST_PG_HOST"
        return 0
      fi
      stop_pg_server
    done
  fi
  echo "!!"
  echo "!! NOTICE: no PostgreSQL server could be started: the network tests skip."
  echo "!!"
}
