-- The shared state of network mode. The administrator runs this as the database's owner, once
-- and again after each update of the program (it keeps what is there, also while stations work):
--   psql -d servane -f servane.sql
-- then grants the workstations' roles servane_client (every station) and servane_steering (the
-- therapist's station) and sets the options in servane_option.
-- A first run drops nothing that is there: its notices say nothing.
--
-- Everything here is named with its schema, and this script and the functions that run as the owner
-- search pg_catalog only: an operator or a function a station made in "public" (PostgreSQL 14 and
-- older let every role create there) would otherwise be picked for the owner's own comparisons.
\set ON_ERROR_STOP on
SET client_min_messages = warning;

-- One transaction: a run that cannot finish changes nothing. Its own statements search pg_catalog
-- only, as the functions do.
BEGIN;
SET LOCAL search_path = pg_catalog, pg_temp;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'servane_client') THEN
        CREATE ROLE servane_client NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'servane_steering') THEN
        CREATE ROLE servane_steering NOLOGIN IN ROLE servane_client;
    END IF;
END $$;

-- A re-run changes tables the stations read. A lock request that waited for a station's open
-- transaction would queue every other station's next read behind it until their calls gave up, so
-- all the locks are taken at once without waiting, tried again for ten seconds, and otherwise the
-- run ends, changing nothing, with the sessions that hold the tables named.
DO $$
DECLARE
    tables regclass[];
    holders text;
BEGIN
    SELECT array_agg(t) INTO tables
        FROM (SELECT to_regclass(n) AS t
              FROM unnest(ARRAY['public.servane_option', 'public.servane_session', 'public.servane_lock_holder',
                                'public.servane_activity']) n) r
        WHERE t IS NOT NULL;
    IF tables IS NULL THEN
        RETURN; -- the first run
    END IF;
    FOR attempt IN 1..40 LOOP
        BEGIN
            EXECUTE 'LOCK TABLE ' || array_to_string(tables, ', ') || ' IN ACCESS EXCLUSIVE MODE NOWAIT';
            RETURN;
        EXCEPTION WHEN lock_not_available THEN
            PERFORM pg_sleep(0.25);
        END;
    END LOOP;
    SELECT string_agg(DISTINCT format('%s (pid %s, %s)', a.usename, a.pid, COALESCE(host(a.client_addr), 'local')),
                      ', ')
        INTO holders
        FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid
        WHERE l.granted AND l.relation = ANY (tables::oid[]) AND l.pid <> pg_backend_pid();
    RAISE EXCEPTION 'servane.sql changed nothing: the tables are held by %', COALESCE(holders, 'another session')
        USING HINT = 'Run it again once they are free, or end those sessions first (pg_terminate_backend).';
END $$;

-- Options by (application, name); values are UTF-8 text.
CREATE TABLE IF NOT EXISTS public.servane_option (
    app   text NOT NULL,
    name  text NOT NULL,
    value text NOT NULL,
    PRIMARY KEY (app, name)
);

-- One row per connected workstation, keyed by its session's number; rows of ended sessions are
-- dropped by the next station that connects. The login is the role the station logged in with,
-- never a name the station gives; the computer is the station's own name for itself, shown beside
-- that login. The session's number is the key of an advisory lock its backend holds while the
-- session lives: a backend that ended, or another that got its pid since, does not hold it. A new
-- session never writes the row an ended one of the same pid left (another station may be dropping
-- it, in a transaction it keeps open).
-- Sessions and locks end with the server, so their tables are not written to its log: a lock costs
-- no flush to disk, and after a crash the tables start empty, as no session lives then.
CREATE TABLE IF NOT EXISTS public.servane_session (
    pid      integer NOT NULL,
    login    text NOT NULL,
    computer text NOT NULL,
    profile  text,
    started  timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.servane_session ADD COLUMN IF NOT EXISTS logon text;
ALTER TABLE public.servane_session ADD COLUMN IF NOT EXISTS sid bigint;

-- The shared locks: a lock is held while a row of a session that lives names it. Each session has
-- rows of its own, which only the functions below write, for the calling session only; which one
-- session may write a name's row is decided at the name's gate (see servane_gate). Kind 1 is a
-- resource the program names ("EDIT_TEXTE"), kind 2 a profile by its key. The holder is
-- "name*login*computer*time".
-- An earlier version kept here only the holders' names of advisory locks: those rows go.
DO $$
BEGIN
    IF to_regclass('public.servane_lock_holder') IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('public.servane_lock_holder')
                                                    AND attname = 'sid' AND NOT attisdropped) THEN
        DROP TABLE public.servane_lock_holder;
    END IF;
END $$;
CREATE TABLE IF NOT EXISTS public.servane_lock_holder (
    kind   smallint NOT NULL,
    name   text NOT NULL,
    pid    integer NOT NULL,
    sid    bigint NOT NULL,
    holder text NOT NULL
);

-- Earlier versions keyed a session by its pid and a lock by its name: a row another station held
-- in its open transaction (dropping it as an ended session's) then held the next session of that
-- pid, or the next taker of that name. Sessions without a number lived before numbers did.
DO $$
DECLARE
    key record;
BEGIN
    FOR key IN SELECT conrelid::regclass AS tab, conname FROM pg_constraint
               WHERE conrelid IN ('public.servane_session'::regclass, 'public.servane_lock_holder'::regclass)
                 AND contype = 'p' LOOP
        EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', key.tab, key.conname);
    END LOOP;
    IF (SELECT relpersistence FROM pg_class WHERE oid = 'public.servane_session'::regclass) = 'p' THEN
        ALTER TABLE public.servane_session SET UNLOGGED;
    END IF;
    IF (SELECT relpersistence FROM pg_class WHERE oid = 'public.servane_lock_holder'::regclass) = 'p' THEN
        ALTER TABLE public.servane_lock_holder SET UNLOGGED;
    END IF;
END $$;
DELETE FROM public.servane_session WHERE sid IS NULL;
ALTER TABLE public.servane_session ALTER COLUMN sid SET NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS servane_session_sid ON public.servane_session (sid);
CREATE INDEX IF NOT EXISTS servane_session_pid ON public.servane_session (pid);
DROP INDEX IF EXISTS public.servane_lock_holder_session;
CREATE UNIQUE INDEX IF NOT EXISTS servane_lock_holder_own ON public.servane_lock_holder (sid, kind, name);
CREATE INDEX IF NOT EXISTS servane_lock_holder_name ON public.servane_lock_holder (kind, name);

-- What each session is doing, newest last, with the identifier its program logged on with ("" before
-- its logon), by which activities are asked for, and the login that wrote it, whose newest rows
-- alone are kept.
CREATE TABLE IF NOT EXISTS public.servane_activity (
    id       bigserial PRIMARY KEY,
    pid      integer NOT NULL,
    logon    text NOT NULL,
    activity text NOT NULL,
    at       timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.servane_activity ADD COLUMN IF NOT EXISTS login text NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS servane_activity_logon ON public.servane_activity (logon, id);
CREATE INDEX IF NOT EXISTS servane_activity_login ON public.servane_activity (login, id);

-- A station reads every row but writes none itself: a right to change a table is also the right to
-- lock it whole, and a table held in an open transaction would hold every other station's calls.
-- Its own rows are written by these functions, which run as the owner, touch only the calling
-- session's rows and take what they say of the station from its session row, never from the
-- caller's arguments. What a station does in a transaction it keeps open holds nobody else: no
-- function waits for another session's rows, and what decides between sessions (a session's
-- liveness, a name's gate) is an advisory lock only these functions take.

-- Functions of earlier versions: a claim that named its holder from a text of the caller's, locks
-- that were advisory locks any role could take itself, and a session that took its login from the
-- caller.
DROP FUNCTION IF EXISTS public.servane_claim_lock(text, text);
DROP FUNCTION IF EXISTS public.servane_claim_lock(text);
DROP FUNCTION IF EXISTS public.servane_release_lock(text);
DROP FUNCTION IF EXISTS public.servane_open_session(text, text);

-- The longest texts a station may store; a longer one is refused, not cut.
--   lock names 1000, logon identifiers 200, profile paths 1000, activities 4000 characters;
-- a station's computer name is cut to 64. Each login keeps its newest 100 activities, each
-- session at most 16 locks.

-- The sessions that live: (pid, sid) of each backend of this database holding its session's
-- advisory lock. (A backend of another database may take advisory locks there: they are no
-- session's here.)
CREATE OR REPLACE FUNCTION public.servane_live_sessions() RETURNS TABLE (pid integer, sid bigint)
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT l.pid, ((l.classid::bigint << 32) | l.objid::bigint)
    FROM pg_catalog.pg_locks l
    WHERE l.locktype = 'advisory'::text AND l.granted AND l.objsubid = 1::smallint AND l.pid IS NOT NULL
      AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database());
$$;

-- The calling session's row, if its session lives; null fields otherwise. The session's number is
-- kept in the connection's setting servane.session by servane_open_session, which spares asking
-- the server's locks on every call: a station that sets it itself names no other backend's session
-- (the row's pid is the caller's) and no other login's, and its session lives while its backend
-- does (only servane_end_session lets its advisory lock go, removing the row as well). A session
-- opened by an earlier version has no such setting: the locks are asked.
CREATE OR REPLACE FUNCTION public.servane_own_session() RETURNS public.servane_session
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    me public.servane_session;
    num bigint;
    said text := current_setting('servane.session', true);
BEGIN
    -- Numbers go up to 9.2e18: most have 19 digits.
    IF said ~ '^[0-9]{1,19}$' AND said::numeric <= 9223372036854775807 THEN
        num := said::bigint;
    END IF;
    IF num IS NOT NULL THEN
        SELECT s.* INTO me FROM public.servane_session s
        WHERE s.sid = num AND s.pid = pg_backend_pid() AND s.login = replace(session_user::text, '*', '_');
        RETURN me;
    END IF;
    SELECT s.* INTO me FROM public.servane_session s
    WHERE s.pid = pg_backend_pid() AND s.login = replace(session_user::text, '*', '_')
      AND (s.pid, s.sid) IN (SELECT * FROM public.servane_live_sessions());
    RETURN me;
END $$;

-- The holder of a lock ("name*login*computer*time") while its session lives, else null.
CREATE OR REPLACE FUNCTION public.servane_holder(lock_kind integer, lock_name text) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT h.holder FROM public.servane_lock_holder h
    WHERE h.kind = lock_kind AND h.name = lock_name AND (h.pid, h.sid) IN (SELECT * FROM public.servane_live_sessions())
    LIMIT 1;
$$;

-- Whether the calling session holds a lock, as the server has it now.
CREATE OR REPLACE FUNCTION public.servane_holds(lock_kind integer, lock_name text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM public.servane_lock_holder h JOIN public.servane_own_session() s
                       ON h.pid = s.pid AND h.sid = s.sid
                   WHERE h.kind = lock_kind AND h.name = lock_name);
$$;

-- A name's gate: whoever passes it alone decides who may write the name's row, and keeps it until
-- its transaction ends, when that row is there for the next to see. A call is inside for well under
-- a millisecond, so the gate is tried for a tenth of a second; a session inside for longer keeps its
-- transaction open around it and is named as the holder. Nobody waits for it longer. Kind 1 and 2
-- are the locks', 3 the logon identifiers'. A transaction passes few gates: a lock's only for a
-- name nobody holds, which it then holds (16 at most), a logon identifier's only once.
-- A transaction that passed a gate cannot be prepared (a notice to nobody forbids it): a prepared
-- transaction outlives its station and would hold the gate until an administrator ends it.
CREATE OR REPLACE FUNCTION public.servane_gate(gate_kind integer, gate_name text) RETURNS boolean
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    FOR attempt IN 1..20 LOOP
        IF pg_try_advisory_xact_lock(gate_kind, hashtext(gate_name)) THEN
            IF current_setting('max_prepared_transactions')::integer > 0 THEN
                PERFORM pg_notify('servane_gate', '');
            END IF;
            RETURN true;
        END IF;
        PERFORM pg_sleep(0.005);
    END LOOP;
    RETURN false;
END $$;

-- The gates the calling transaction holds: the server's table of locks is shared by every session.
CREATE OR REPLACE FUNCTION public.servane_gates_held() RETURNS bigint
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT count(*) FROM pg_locks l
    WHERE l.pid = pg_backend_pid() AND l.locktype = 'advisory' AND l.objsubid = 2::smallint;
$$;

-- Who is inside a name's gate: "login*computer*since", from its session row while it lives, else
-- from the server's own account of its connection; null when nobody else is.
CREATE OR REPLACE FUNCTION public.servane_gate_holder(gate_kind integer, gate_name text) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT COALESCE(s.login, replace(a.usename::text, '*', '_')) || '*' ||
           COALESCE(s.computer, host(a.client_addr), 'localhost') || '*' ||
           to_char(COALESCE(a.xact_start, now()), 'DD.MM.YYYY HH24:MI:SS')
    FROM pg_locks l
    JOIN pg_stat_activity a ON a.pid = l.pid
    LEFT JOIN public.servane_session s
           ON s.pid = l.pid AND (s.pid, s.sid) IN (SELECT * FROM public.servane_live_sessions())
    WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2::smallint AND l.classid = gate_kind::oid
      AND l.objid = (hashtext(gate_name)::bigint & 4294967295)::oid AND l.pid <> pg_backend_pid()
      AND l.database = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())
    LIMIT 1;
$$;

-- Takes a lock for the calling session: '' when it holds it (also when it held it already), the
-- holder when another live session does, null when it cannot be had (no session of the caller's,
-- a name not allowed, 16 locks held, or a transaction that reads an older state than the server's).
-- A lock whose session ended is free. `lost_session` names a session of the caller's login whose
-- lock the caller takes over even while that session lives on (the program taking its profile
-- back from its own lost connection); the caller then ends that session.
CREATE OR REPLACE FUNCTION public.servane_lock(lock_kind integer, lock_name text, lost_session bigint DEFAULT NULL)
RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp SET lock_timeout = '200ms' AS $$
DECLARE
    me public.servane_session;
    own bigint;
    has boolean;
    named text;
BEGIN
    me := public.servane_own_session();
    IF me.pid IS NULL OR lock_kind IS NULL OR lock_kind NOT IN (1, 2) OR lock_name IS NULL
       OR length(lock_name) > 1000 OR current_setting('transaction_isolation') <> 'read committed' THEN
        RETURN NULL;
    END IF;
    SELECT count(*), COALESCE(bool_or(kind = lock_kind AND name = lock_name), false) INTO own, has
        FROM public.servane_lock_holder WHERE sid = me.sid;
    IF has THEN
        RETURN '';
    END IF;
    -- A session holds a few locks: its profile and what the program edits. A name's gate stays
    -- with the transaction after its lock went again, so the gates it passed count as well.
    IF own >= 16 OR public.servane_gates_held() >= 16 THEN
        RETURN NULL;
    END IF;
    -- Any other live session's row names the holder, but the lost session's handed back here. It
    -- is asked before the gate (a name held is refused without it) and again inside, where what
    -- another session committed before is seen.
    FOR pass IN 1..2 LOOP
        SELECT h.holder INTO named FROM public.servane_lock_holder h
        WHERE h.kind = lock_kind AND h.name = lock_name AND h.sid <> me.sid
          AND EXISTS (SELECT 1 FROM pg_locks l
                      WHERE l.pid = h.pid AND l.locktype = 'advisory' AND l.granted AND l.objsubid = 1::smallint
                        AND ((l.classid::bigint << 32) | l.objid::bigint) = h.sid
                        AND l.database = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database()))
          AND NOT (h.sid = lost_session AND EXISTS (SELECT 1 FROM public.servane_session s
                                                    WHERE s.sid = h.sid AND s.login = me.login))
        LIMIT 1;
        IF named IS NOT NULL THEN
            RETURN named;
        END IF;
        IF pass = 1 AND NOT public.servane_gate(lock_kind, lock_name) THEN
            RETURN COALESCE(public.servane_holder(lock_kind, lock_name),
                            lock_name || '*' || public.servane_gate_holder(lock_kind, lock_name));
        END IF;
    END LOOP;
    INSERT INTO public.servane_lock_holder (kind, name, pid, sid, holder)
        VALUES (lock_kind, lock_name, me.pid, me.sid,
                lock_name || '*' || me.login || '*' || me.computer || '*' || to_char(now(), 'DD.MM.YYYY HH24:MI:SS'));
    -- The name's other rows are no live session's but the lost one's, handed over: they go, but
    -- those another session holds in its transaction, which are left to the next.
    DELETE FROM public.servane_lock_holder WHERE (sid, kind, name) IN (
        SELECT sid, kind, name FROM public.servane_lock_holder
        WHERE kind = lock_kind AND name = lock_name AND sid <> me.sid
        FOR UPDATE SKIP LOCKED);
    RETURN '';
EXCEPTION
    WHEN lock_not_available THEN
        RETURN NULL;
END $$;

-- The calling session lets a lock go: true when it held it.
CREATE OR REPLACE FUNCTION public.servane_unlock(lock_kind integer, lock_name text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    me public.servane_session;
BEGIN
    me := public.servane_own_session();
    DELETE FROM public.servane_lock_holder WHERE sid = me.sid AND kind = lock_kind AND name = lock_name;
    RETURN FOUND;
END $$;

-- Drops the session and lock rows of sessions that have ended. A row another session is
-- dropping is left to it: that session may keep its transaction open, and waiting for it would
-- hold every station's connect.
CREATE OR REPLACE FUNCTION public.servane_drop_stale() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM public.servane_session WHERE sid IN (
        SELECT sid FROM public.servane_session
        WHERE (pid, sid) NOT IN (SELECT * FROM public.servane_live_sessions())
        FOR UPDATE SKIP LOCKED);
    DELETE FROM public.servane_lock_holder WHERE (sid, kind, name) IN (
        SELECT sid, kind, name FROM public.servane_lock_holder
        WHERE (pid, sid) NOT IN (SELECT * FROM public.servane_live_sessions())
        FOR UPDATE SKIP LOCKED);
$$;

-- Opens the calling session (once per connection) under its login, with the computer name the
-- station gives, and returns the session's number; the rows of ended sessions are dropped first.
CREATE OR REPLACE FUNCTION public.servane_open_session(computer_name text) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    me public.servane_session;
    -- Without control, line-breaking and direction-changing characters, which would make another
    -- name show.
    shown text := left(regexp_replace(COALESCE(computer_name, ''),
                                      '[*[:cntrl:]\u00AD\u061C\u200B-\u200F\u2028-\u202E\u2060-\u2069\uFEFF]', '', 'g'), 64);
    num bigint;
BEGIN
    PERFORM public.servane_drop_stale();
    IF shown = '' THEN
        shown := COALESCE(host(inet_client_addr()), 'localhost');
    END IF;
    me := public.servane_own_session();
    IF me.pid IS NOT NULL THEN
        UPDATE public.servane_session SET computer = shown, logon = NULL WHERE sid = me.sid;
        RETURN me.sid;
    END IF;
    -- A number no lock of this backend uses yet.
    FOR attempt IN 1..8 LOOP
        num := floor(random() * 9.2e18)::bigint;
        IF num > 0 AND NOT EXISTS (SELECT 1 FROM public.servane_live_sessions() l
                                   WHERE l.pid = pg_backend_pid() AND l.sid = num)
           AND pg_try_advisory_lock(num) THEN
            INSERT INTO public.servane_session (pid, login, computer, sid)
                VALUES (pg_backend_pid(), replace(session_user::text, '*', '_'), shown, num)
                ON CONFLICT (sid) DO NOTHING;
            IF FOUND THEN
                PERFORM set_config('servane.session', num::text, false);
                RETURN num;
            END IF;
            PERFORM pg_advisory_unlock(num);
        END IF;
    END LOOP;
    RAISE EXCEPTION 'servane: no session number could be taken';
END $$;

-- The profile the calling session holds.
CREATE OR REPLACE FUNCTION public.servane_set_profile(profile_path text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF length(profile_path) > 1000 THEN
        RAISE EXCEPTION 'servane: profile path too long' USING ERRCODE = 'string_data_right_truncation';
    END IF;
    UPDATE public.servane_session SET profile = profile_path WHERE sid = (public.servane_own_session()).sid;
END $$;

-- The login of the live session that announced a logon identifier: its rows alone are that
-- logon's activities.
CREATE OR REPLACE FUNCTION public.servane_logon_login(logon_id text) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT s.login FROM public.servane_session s
    WHERE s.logon = logon_id AND (s.pid, s.sid) IN (SELECT * FROM public.servane_live_sessions())
    LIMIT 1;
$$;

-- The identifier the calling session's program announced its logon with. One that a live session
-- of another login announced first is that login's (the steering station reads the activities by
-- it): this session's activities then go under none, and its announcement still goes out.
CREATE OR REPLACE FUNCTION public.servane_set_logon(logon_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    me public.servane_session;
BEGIN
    IF length(logon_id) > 200 THEN
        RAISE EXCEPTION 'servane: logon identifier too long' USING ERRCODE = 'string_data_right_truncation';
    END IF;
    me := public.servane_own_session();
    IF me.pid IS NULL THEN
        RETURN;
    END IF;
    IF COALESCE(logon_id, '') <> '' AND (current_setting('transaction_isolation') <> 'read committed'
                                         OR public.servane_gates_held() >= 16
                                         OR NOT public.servane_gate(3, logon_id)
                                         OR COALESCE(public.servane_logon_login(logon_id), me.login) <> me.login) THEN
        logon_id := NULL;
    END IF;
    UPDATE public.servane_session SET logon = logon_id WHERE sid = me.sid;
END $$;

-- The newest activities of each login are kept, the older ones go. Rows another session is
-- dropping are left to it.
CREATE OR REPLACE FUNCTION public.servane_prune_activity(of_login text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM public.servane_activity WHERE id IN (
        SELECT id FROM public.servane_activity WHERE login = of_login ORDER BY id DESC OFFSET 100
        FOR UPDATE SKIP LOCKED);
$$;

-- An activity of the calling session, under the logon its session row names; true once written.
-- The row's number and time are the server's: a station that chose numbers could take those the
-- others' next rows get.
CREATE OR REPLACE FUNCTION public.servane_add_activity(activity_text text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    me public.servane_session;
BEGIN
    me := public.servane_own_session();
    IF me.pid IS NULL OR activity_text IS NULL OR length(activity_text) > 4000 THEN
        RETURN false;
    END IF;
    INSERT INTO public.servane_activity (pid, logon, activity, login)
        VALUES (me.pid, COALESCE(me.logon, ''), activity_text, me.login);
    PERFORM public.servane_prune_activity(me.login);
    RETURN true;
END $$;

-- The calling session's rows go, and its session's advisory lock with them (a station takes no
-- advisory lock itself).
CREATE OR REPLACE FUNCTION public.servane_end_session() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    me public.servane_session;
BEGIN
    me := public.servane_own_session();
    IF me.sid IS NOT NULL THEN
        DELETE FROM public.servane_lock_holder WHERE sid = me.sid;
        DELETE FROM public.servane_session WHERE sid = me.sid;
    END IF;
    PERFORM set_config('servane.session', '', false);
    PERFORM pg_advisory_unlock_all();
END $$;

-- Activities from before the newest 100 of each login go (also those an earlier version kept
-- without a bound).
DO $$
BEGIN
    PERFORM public.servane_prune_activity(l.login) FROM (SELECT DISTINCT login FROM public.servane_activity) l;
END $$;

ALTER TABLE public.servane_session ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.servane_lock_holder ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.servane_activity ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS everyone_reads ON public.servane_session;
DROP POLICY IF EXISTS own_rows ON public.servane_session;
DROP POLICY IF EXISTS everyone_reads ON public.servane_lock_holder;
DROP POLICY IF EXISTS own_rows ON public.servane_lock_holder;
DROP POLICY IF EXISTS everyone_reads ON public.servane_activity;
DROP POLICY IF EXISTS own_rows ON public.servane_activity;
CREATE POLICY everyone_reads ON public.servane_session FOR SELECT USING (true);
CREATE POLICY everyone_reads ON public.servane_lock_holder FOR SELECT USING (true);
CREATE POLICY everyone_reads ON public.servane_activity FOR SELECT USING (true);

-- Only the owner sets options. Stations read; everything else goes through the functions above.
REVOKE ALL ON public.servane_option, public.servane_session, public.servane_lock_holder, public.servane_activity
    FROM servane_client;
GRANT SELECT ON public.servane_option, public.servane_session, public.servane_lock_holder, public.servane_activity
    TO servane_client;
REVOKE ALL ON SEQUENCE public.servane_activity_id_seq FROM servane_client;
REVOKE ALL ON FUNCTION public.servane_live_sessions(), public.servane_own_session(),
    public.servane_holder(integer, text), public.servane_holds(integer, text),
    public.servane_lock(integer, text, bigint), public.servane_unlock(integer, text), public.servane_drop_stale(),
    public.servane_open_session(text), public.servane_set_profile(text), public.servane_set_logon(text),
    public.servane_prune_activity(text), public.servane_add_activity(text), public.servane_end_session(),
    public.servane_gate(integer, text), public.servane_gates_held(), public.servane_gate_holder(integer, text),
    public.servane_logon_login(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.servane_live_sessions(), public.servane_own_session(),
    public.servane_holder(integer, text), public.servane_holds(integer, text),
    public.servane_lock(integer, text, bigint), public.servane_unlock(integer, text), public.servane_drop_stale(),
    public.servane_open_session(text), public.servane_set_profile(text), public.servane_set_logon(text),
    public.servane_add_activity(text), public.servane_end_session(), public.servane_logon_login(text)
    TO servane_client;

-- Advisory locks are the schema's alone in this database: a session's liveness and a name's gate
-- are advisory locks, and one a station took itself would keep a session it does not own alive or
-- hold a gate for good. (Only a superuser, as in the README's steps, can take them from the
-- stations; another runner is warned that it could not.)
DO $$
DECLARE
    f regprocedure;
BEGIN
    FOR f IN SELECT p.oid::regprocedure FROM pg_proc p
             WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname LIKE 'pg\_%advisory%' LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
    END LOOP;
END $$;

-- Stations create nothing in the schema: what they made there would be found by the others'
-- queries. (Where the runner does not own the schema, as with PostgreSQL 14's "public" owned by
-- the server's superuser, the server warns that it could not revoke: run it as that owner once.)
DO $$
DECLARE
    station name;
BEGIN
    REVOKE CREATE ON SCHEMA public FROM PUBLIC;
    FOR station IN SELECT rolname FROM pg_roles
                   WHERE pg_has_role(oid, 'servane_client', 'MEMBER') AND NOT rolsuper AND rolname <> CURRENT_USER LOOP
        EXECUTE format('REVOKE CREATE ON SCHEMA public FROM %I', station);
    END LOOP;
END $$;

COMMIT;
