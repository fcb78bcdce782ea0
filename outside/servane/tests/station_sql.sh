# shellcheck shell=bash
# What the tests that try the schema as a station's login share (sourced): the tests' private
# PostgreSQL server (scripts/pg_server.sh, stopped again at the end), q ROLE [psql arguments] for
# one connection to the servane database giving values only, admin for the server's
# administrator, check NAME EXPECTED ACTUAL printing PASS or FAIL, and await SQL, which waits (up to
# 20 s) until the administrator's query gives a row. With statement_limit (ms) set, every
# statement of q runs under that limit, so a wait shows as an error, not a hang.
set -uo pipefail
# From the file's own place: a checkout without git (a copy, a minimal machine) runs it too, and
# without its own server it would share the other tests' one and see their connections end.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
source "$root/scripts/pg_server.sh" || exit 1
trap stop_pg_server EXIT
start_pg_server > /dev/null
[ -n "${PELLIX_TEST_PG_HOST:-}" ] || { echo "SKIP: no PostgreSQL server"; exit 0; }
host=${PELLIX_TEST_PG_HOST%:*} port=${PELLIX_TEST_PG_HOST#*:}
q() {
  local role=$1; shift
  PGOPTIONS=${statement_limit:+-c statement_timeout=$statement_limit} PGPASSFILE=$PELLIX_TEST_PG_PASSFILE \
    psql -X -q -At -h "$host" -p "$port" -U "$role" -d servane "$@"
}
admin() { q servane_admin -v ON_ERROR_STOP=1 "$@"; }
fails=0
check() {
  if [ "$2" = "$3" ]; then echo "PASS $1"; else echo "FAIL $1: expected '$2', got '$3'"; fails=$((fails + 1)); fi
}
await() { for _ in $(seq 1 200); do [ -n "$(admin -c "$1")" ] && return 0; sleep 0.1; done; return 1; }
# The last line: all passed, or how many failed; the exit status is that number.
finish() {
  if [ "$fails" -eq 0 ]; then echo "ALL PASS"; else echo "$fails FAILED"; fi
  exit "$fails"
}
