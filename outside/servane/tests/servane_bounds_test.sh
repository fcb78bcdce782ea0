#!/usr/bin/env bash
# Attacks on outside/servane/servane.sql as a station's login (station_a, station_b: granted
# servane_client as the README's step 7 grants a station): the bounds of what it holds and whose
# rows it writes. Each case prints PASS or FAIL. Run from anywhere:
#   bash outside/servane/tests/servane_bounds_test.sh
# It starts the tests' private PostgreSQL server itself.
source "$(dirname "$0")/station_sql.sh"

# 1. The schema's claim: "a session holds ... 16 locks" (servane_lock refuses the 17th).
#    A second session of the same login takes 16 names and ends (its rows are dead but stay:
#    nobody called servane_drop_stale), and the first session takes them over: a takeover counts
#    as any lock.
out=$(mktemp)
q station_a > "$out" <<'SQL' &
SELECT public.servane_open_session('pc-a') IS NOT NULL;
SELECT count(*) FILTER (WHERE public.servane_lock(1, 'own-' || g) = '') FROM generate_series(1, 16) g;
SELECT public.servane_lock(1, 'own-17') IS NULL;  -- the 17th is refused: bound holds so far
-- waits (up to 20 s) until the second connection has made its 16 dead rows
DO $$ BEGIN FOR i IN 1..200 LOOP
  EXIT WHEN (SELECT count(*) FROM public.servane_lock_holder h WHERE h.name LIKE 'extra-%'
             AND (h.pid, h.sid) NOT IN (SELECT * FROM public.servane_live_sessions())) = 16;
  PERFORM pg_sleep(0.1); END LOOP; END $$;
SELECT count(*) FILTER (WHERE public.servane_lock(1, 'extra-' || g) = '') FROM generate_series(1, 16) g;
SELECT count(*) FROM public.servane_lock_holder h JOIN public.servane_own_session() s ON h.pid = s.pid AND h.sid = s.sid;
SQL
sleep 1
q station_a <<'SQL' > /dev/null &
SELECT public.servane_open_session('pc-a2');
SELECT public.servane_lock(1, 'extra-' || g) FROM generate_series(1, 16) g;
SQL
wait
got=$(grep -v '^$' "$out"); rm -f "$out"
held=$(printf '%s\n' "$got" | tail -n 1)
echo "   (session 1: took $(printf '%s\n' "$got" | sed -n 2p), 17th refused: $(printf '%s\n' "$got" | sed -n 3p), then took over $(printf '%s\n' "$got" | sed -n 4p) more; holds $held)"
check "one session holds at most 16 locks" "16" "$held"

held_out=$(mktemp)
# 2. A station cannot take a live lock of another login's session by naming that session
#    (lost_session is for its own login only).
q station_a <<'SQL' > "$held_out" &
SELECT public.servane_open_session('pc-a');
SELECT public.servane_lock(2, '/srv/pellix/profiles/anna.pdt');
SELECT pg_sleep(3);
SELECT public.servane_holds(2, '/srv/pellix/profiles/anna.pdt');
SQL
sleep 1
stolen=$(q station_b <<'SQL' | tail -n 1
SELECT public.servane_open_session('pc-b') IS NOT NULL;
SELECT COALESCE(public.servane_lock(2, '/srv/pellix/profiles/anna.pdt',
        (SELECT sid FROM public.servane_session WHERE login = 'station_a')), '<null>') LIKE '%station_a%';
SQL
)
wait
check "another login's live profile lock is refused to lost_session" "t" "$stolen"
check "its holder still holds it" "t" "$(tail -n 1 "$held_out")"
rm -f "$held_out"

# 3. A station writes no table itself (the function-only rule).
direct=$(q station_b -c "INSERT INTO public.servane_lock_holder VALUES (1, 'x', pg_backend_pid(), 1, 'x')" 2>&1 | grep -c "permission denied")
check "a station cannot insert a lock row itself" "1" "$direct"

# 4. What the steering station reads as a station's newest activity (the library's own query in
#    Servane.cpp NewestActivity, by the logon identifier that station announced) is that station's:
#    another login that names the same identifier (servane_set_logon takes any text) must not
#    write it. The rows carry the writer's login, which the query does not look at.
q station_a <<'SQL' > /dev/null &
SELECT public.servane_open_session('pc-a');
SELECT public.servane_set_logon('{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}');
SELECT public.servane_add_activity('<ANSICHT>Lesen: Der Hund</ANSICHT>');
SELECT pg_sleep(3);
SQL
sleep 1
q station_b <<'SQL' > /dev/null
SELECT public.servane_open_session('pc-b');
SELECT public.servane_set_logon('{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}');  -- station_a's, as its LOGON said
SELECT public.servane_add_activity('<ANSICHT>Spiele im Internet</ANSICHT>');
SQL
newest=$(q station_steer -c "SELECT activity FROM servane_activity WHERE ('{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}'::text OPERATOR(pg_catalog.=) ''::text OR logon OPERATOR(pg_catalog.=) '{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}'::text) AND pg_catalog.strpos(activity, '<ANSICHT>'::text) OPERATOR(pg_catalog.>) 0 ORDER BY id DESC LIMIT 1")
wait
check "a station's newest activity is its own" "<ANSICHT>Lesen: Der Hund</ANSICHT>" "$newest"

# 5. A session lives while its backend holds its number's advisory lock in this database: one a
#    login takes in another database (where it may take any) under the number of an ended session
#    whose pid its backend has there keeps that session's locks from nobody.
out=$(mktemp) go=$(mktemp -u)
( echo "SELECT 'pid ' || pg_backend_pid();"
  for _ in $(seq 1 200); do [ -e "$go" ] && break; sleep 0.1; done
  echo "SELECT pg_advisory_lock(4242);"; sleep 4 ) |
  PGPASSFILE=$PELLIX_TEST_PG_PASSFILE psql -X -q -At -h "$host" -p "$port" -U station_b -d postgres > "$out" 2>&1 &
for _ in $(seq 1 200); do grep -q '^pid' "$out" && break; sleep 0.1; done
other=$(sed -n 's/^pid //p' "$out")
admin -c "INSERT INTO servane_session (pid, login, computer, sid) VALUES ($other, 'station_a', 'pc-gone', 4242)" \
  -c "INSERT INTO servane_lock_holder (kind, name, pid, sid, holder) VALUES (1, 'EDIT_KARTEN', $other, 4242, 'EDIT_KARTEN*station_a*pc-gone*')" \
  > /dev/null
touch "$go"
for _ in $(seq 1 200); do
  [ -n "$(admin -c "SELECT 1 FROM pg_locks WHERE pid = $other AND locktype = 'advisory'")" ] && break; sleep 0.1
done
got=$(q station_steer -c "SELECT public.servane_open_session('pc-steer') IS NOT NULL" \
        -c "SELECT COALESCE(public.servane_lock(1, 'EDIT_KARTEN'), '<busy>')" 2>&1 | tail -n 1)
wait
rm -f "$out" "$go"
check "an advisory lock of another database keeps no ended session's lock" "" "$got"

# 6. The advisory locks that decide between sessions (a session's liveness, a name's gate) are the
#    schema's alone: a station takes none itself, nor calls the functions that take them for it.
refused=0
for sql in "SELECT pg_try_advisory_xact_lock(1, hashtext('EDIT_TEXTE'))" "SELECT pg_advisory_lock(4242)" \
           "SELECT pg_try_advisory_lock_shared(1, 2)" "SELECT public.servane_gate(1, 'EDIT_TEXTE')" \
           "SELECT public.servane_gate_holder(1, 'EDIT_TEXTE')" "SELECT public.servane_gates_held()"; do
  said=$(q station_b -c "$sql" 2>&1)
  case $said in *"permission denied"*) refused=$((refused + 1)) ;; esac
done
check "a station takes no advisory lock of the schema's" "6" "$refused"

# 7. A session's calls find it by the number servane_open_session kept in the connection, not by
#    asking the server's locks, whatever the number's length: most numbers have 19 digits. (The
#    administrator's connection, which may count its function calls, stands in for a station.)
calls=$(admin <<'SQL' | tail -n 1
DO $$ BEGIN FOR i IN 1..50 LOOP
  EXIT WHEN public.servane_open_session('pc-admin') >= 1000000000000000000;
  PERFORM public.servane_end_session(); END LOOP; END $$;
BEGIN;
SET LOCAL track_functions = 'all';
SELECT public.servane_holds(1, 'EDIT_TEXTE') IS NULL;
SELECT public.servane_lock(1, 'EDIT_TEXTE') IS NULL;
SELECT public.servane_unlock(1, 'EDIT_TEXTE') IS NULL;
SELECT length(current_setting('servane.session')) || ' digits, ' ||
       COALESCE((SELECT calls FROM pg_stat_xact_user_functions WHERE funcname = 'servane_live_sessions'), 0) || ' asks';
COMMIT;
SQL
)
check "a session of a 19-digit number is found without asking the server's locks" "19 digits, 0 asks" "$calls"

finish
