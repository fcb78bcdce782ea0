#!/usr/bin/env bash
# What a station's login holds of the others by keeping its own transaction open, calling the
# schema's functions itself: nothing but the locks it was granted, whose holder the others are told.
# Each case prints PASS or FAIL. Run from anywhere:
#   bash outside/servane/tests/open_transaction_test.sh
# It starts the tests' private PostgreSQL server itself. Every statement of a station that could
# wait runs under a limit, so a wait shows as an error, not a hang.
statement_limit=4000
source "$(dirname "$0")/station_sql.sh"

# held_open COMPUTER SQL: station_a opens a session, runs SQL in a transaction it keeps open for 8 s
# (in the background), and is waited for until it is idle in it. b_takes COMPUTER NAME: what
# station_b's new session gets asking for the resource lock NAME ("<busy>" for null).
held_open() {
  ( echo "BEGIN; SELECT public.servane_open_session('$1');"; echo "$2"; sleep 8; echo "ROLLBACK;" ) |
    q station_a > /dev/null 2>&1 &
  await "SELECT 1 FROM pg_stat_activity WHERE usename = 'station_a' AND state = 'idle in transaction'"
}
b_takes() {
  q station_b -c "SELECT public.servane_open_session('$1') IS NOT NULL" \
    -c "SELECT COALESCE(public.servane_lock(1, '$2'), '<busy>')" 2>&1 | tail -n 1
}

# 1. station_a takes a free lock inside a transaction it keeps open; station_b asks for the same
#    lock meanwhile: it is told who holds it (a text naming station_a), or gets it, never the
#    anonymous "busy" answer (null) for as long as station_a likes.
held_open pc-a "SELECT public.servane_lock(1, 'EDIT_TEXTE');"
got=$(b_takes pc-b EDIT_TEXTE)
check "a lock held in another login's open transaction is not an anonymous 'busy'" "named" \
      "$(case $got in '<busy>') echo busy;; *station_a*|'') echo named;; *) echo "$got";; esac)"
wait

# 2. A dead station's lock, and another station's open transaction around servane_drop_stale():
#    a third station gets the free lock at once.
q station_a -c "SELECT public.servane_open_session('pc-dies') IS NOT NULL" \
            -c "SELECT public.servane_lock(1, 'EDIT_WORTLISTEN')" > /dev/null 2>&1
held_open pc-a2 "SELECT public.servane_drop_stale();"
got=$(b_takes pc-b2 EDIT_WORTLISTEN)
check "a dead station's lock is free while another transaction around drop_stale stays open" "" "$got"
wait

# 3. A new station's backend got the pid of an ended session whose rows station_a is dropping in
#    its open transaction: the new station's session opens, locks, names itself and ends.
out=$(mktemp) go=$(mktemp -u)
( echo "SELECT 'pid ' || pg_backend_pid();"
  for _ in $(seq 1 200); do [ -e "$go" ] && break; sleep 0.1; done
  echo "SELECT public.servane_open_session('pc-steer') > 0;"
  echo "SELECT public.servane_lock(1, 'EDIT_BUECHER') = '';"
  echo "SELECT public.servane_set_logon('{STEER}'); SELECT public.servane_set_profile('/p/x.pdt');"
  echo "SELECT public.servane_end_session();"
  echo "SELECT 'done';" ) | q station_steer > "$out" 2>&1 &
steer=$!
await "SELECT 1 FROM pg_stat_activity WHERE usename = 'station_steer'"
reused=$(admin -c "SELECT pid FROM pg_stat_activity WHERE usename = 'station_steer'")
admin -c "INSERT INTO servane_session (pid, login, computer, sid) VALUES ($reused, 'gone', 'pc-gone', 77)" \
      -c "INSERT INTO servane_lock_holder (kind, name, pid, sid, holder) VALUES (1, 'EDIT_BUECHER', $reused, 77, 'x')" \
      > /dev/null
held_open pc-a3 "SELECT public.servane_drop_stale();"
touch "$go"
wait "$steer"
check "a session whose pid an ended one had opens and ends past the rows another transaction drops" \
      "t t done" "$(grep -v '^pid\|^$' "$out" | tr '\n' ' ' | sed 's/ $//')"
wait
rm -f "$go"
rm -f "$out"
admin -c "DELETE FROM servane_session WHERE sid = 77" -c "DELETE FROM servane_lock_holder WHERE sid = 77" > /dev/null

# 4. station_a asks for 40 names in one transaction it keeps open: it holds 16, and nothing of the
#    names it was refused; station_b gets one of those at once.
( echo "BEGIN; SELECT public.servane_open_session('pc-a4');"
  echo "SELECT count(*) FILTER (WHERE public.servane_lock(1, 'many-' || g) = '') FROM generate_series(1, 40) g;"
  sleep 8; echo "ROLLBACK;" ) | q station_a > /dev/null 2>&1 &
await "SELECT 1 FROM pg_stat_activity WHERE usename = 'station_a' AND state = 'idle in transaction'"
got=$(q station_b -c "SELECT public.servane_open_session('pc-b4') IS NOT NULL" \
        -c "SELECT COALESCE(public.servane_lock(1, 'many-' || g), '<busy>') FROM generate_series(17, 40, 23) g" 2>&1 |
      tail -n 2 | tr '\n' '|')
check "names refused to an open transaction are free for the others" "||" "$got"
wait

# 5. A transaction that reads the server as it was before (repeatable read) is granted nothing that
#    another station took meanwhile.
( echo "BEGIN ISOLATION LEVEL REPEATABLE READ; SELECT public.servane_open_session('pc-a5');"; sleep 3
  echo "SELECT COALESCE(public.servane_lock(1, 'EDIT_HAUSAUFGABE'), '<none>');"; echo "COMMIT;" ) |
  q station_a > "${out}" 2>&1 &
await "SELECT 1 FROM pg_stat_activity WHERE usename = 'station_a' AND state = 'idle in transaction'"
held=$( ( echo "SELECT public.servane_open_session('pc-b5') IS NOT NULL;"
          echo "SELECT public.servane_lock(1, 'EDIT_HAUSAUFGABE');"; sleep 5
          echo "SELECT public.servane_holds(1, 'EDIT_HAUSAUFGABE');" ) | q station_b 2>&1 | tail -n 1)
wait
check "an older snapshot takes no lock another station holds" "t refused" \
      "$held $(if [ "$(tail -n 1 "$out")" = "" ]; then echo granted; else echo refused; fi)"
rm -f "$out"

# 6. station_a takes 40 names one after another in one transaction it keeps open, letting each go
#    at once, so it never holds more than one: the names' gates it passed count toward its 16 as
#    well, and station_b gets the last name at once.
held_open pc-a6 "SELECT count(*) FILTER (WHERE public.servane_lock(1, 'cycle-' || g) = ''
                                            AND public.servane_unlock(1, 'cycle-' || g)) FROM generate_series(1, 40) g;"
got=$(b_takes pc-b6 cycle-40)
check "names taken and let go in an open transaction hold no more than 16 from the others" "" "$got"
wait

# 7. On a server that allows prepared transactions, station_a prepares the transaction in which it
#    took a free lock and a logon identifier, and goes: the prepare is refused, and station_b gets
#    both at once (a prepared transaction would hold their gates until an administrator ended it).
admin -c "ALTER SYSTEM SET max_prepared_transactions = 4" > /dev/null
as_pg_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -w -t 60 restart > /dev/null 2>&1
q station_a -c "SELECT public.servane_open_session('pc-a7') IS NOT NULL" -c "BEGIN" \
  -c "SELECT public.servane_lock(1, 'EDIT_PREPARED')" -c "SELECT public.servane_set_logon('{PREPARED}')" \
  -c "PREPARE TRANSACTION 'servane-held'" > /dev/null 2>&1
got=$(q station_b -c "SELECT public.servane_open_session('pc-b7') IS NOT NULL" \
        -c "SELECT COALESCE(public.servane_lock(1, 'EDIT_PREPARED'), '<busy>')" -c "SELECT public.servane_set_logon('{PREPARED}')" \
        -c "SELECT (public.servane_own_session()).logon" 2>&1 | tail -n 3 | tr '\n' '|')
check "a transaction prepared by a station that went holds no gate" "||{PREPARED}|" \
      "$got$(admin -c "SELECT count(*) FROM pg_prepared_xacts" | sed 's/^0$//')"
admin -c "ALTER SYSTEM RESET max_prepared_transactions" > /dev/null

finish
