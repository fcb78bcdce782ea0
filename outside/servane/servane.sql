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

-- One row per connected workstation, keyed by its backend; rows of ended sessions are dropped by
-- the next station that connects. The login is the role the station logged in with, never a name
-- the station gives; the computer is the station's own name for itself, shown beside that login.
-- The session's number is the key of an advisory lock its backend holds while the session lives:
-- a backend that ended, or another that got its pid since, does not hold it.
CREATE TABLE IF NOT EXISTS public.servane_session (
    pid      integer PRIMARY KEY,
    login    text NOT NULL,
    computer text NOT NULL,
    profile  text,
    started  timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.servane_session ADD COLUMN IF NOT EXISTS logon text;
ALTER TABLE public.servane_session ADD COLUMN IF NOT EXISTS sid bigint;

-- The shared locks: a lock is held while its row names a session that lives. Only the functions
-- below write the rows, for the calling session only: an advisory lock a station takes itself
-- (which any role may, on any key) holds nothing here. Kind 1 is a resource the program names
-- ("EDIT_TEXTE"), kind 2 a profile by its key. The holder is "name*login*computer*time".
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
    holder text NOT NULL,
    PRIMARY KEY (kind, name)
);
CREATE INDEX IF NOT EXISTS servane_lock_holder_session ON public.servane_lock_holder (pid, sid);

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
-- session's rows (pid = pg_backend_pid()) and take what they say of the station from its session
-- row, never from the caller's arguments.

-- Functions of earlier versions: a claim that named its holder from a text of the caller's, locks
-- that were advisory locks any role could take itself, and a session that took its login from the
-- caller.
DROP FUNCTION IF EXISTS public.servane_claim_lock(text, text);
DROP FUNCTION IF EXISTS public.servane_claim_lock(text);
DROP FUNCTION IF EXISTS public.servane_release_lock(text);
DROP FUNCTION IF EXISTS public.servane_open_session(text, text);

-- The longest texts a station may store; a longer one is refused, not cut.
--   lock names 1000, logon identifiers 200, profile paths 1000, activities 4000 characters;
-- a station's computer name is cut to 64. Each login keeps its newest 100 activities.

-- The sessions that live: (pid, sid) of each backend holding its session's advisory lock.
CREATE OR REPLACE FUNCTION public.servane_live_sessions() RETURNS TABLE (pid integer, sid bigint)
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT l.pid, ((l.classid::bigint << 32) | l.objid::bigint)
    FROM pg_catalog.pg_locks l
    WHERE l.locktype = 'advisory'::text AND l.granted AND l.objsubid = 1::smallint AND l.pid IS NOT NULL;
$$;

-- The calling session's row, if its session lives; null fields otherwise.
CREATE OR REPLACE FUNCTION public.servane_own_session() RETURNS public.servane_session
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT s.* FROM public.servane_session s
    WHERE s.pid = pg_backend_pid() AND s.login = replace(session_user::text, '*', '_')
      AND (s.pid, s.sid) IN (SELECT * FROM public.servane_live_sessions());
$$;

-- The holder of a lock ("name*login*computer*time") while its session lives, else null.
CREATE OR REPLACE FUNCTION public.servane_holder(lock_kind integer, lock_name text) RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT h.holder FROM public.servane_lock_holder h
    WHERE h.kind = lock_kind AND h.name = lock_name AND (h.pid, h.sid) IN (SELECT * FROM public.servane_live_sessions());
$$;

-- Whether the calling session holds a lock, as the server has it now.
CREATE OR REPLACE FUNCTION public.servane_holds(lock_kind integer, lock_name text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM public.servane_lock_holder h JOIN public.servane_own_session() s
                       ON h.pid = s.pid AND h.sid = s.sid
                   WHERE h.kind = lock_kind AND h.name = lock_name);
$$;

-- Takes a lock for the calling session: '' when it holds it (also when it held it already), the
-- holder when another live session does, null when it cannot be had now (no session of the
-- caller's, a name not allowed, or the row held by another session's open transaction: the caller
-- is told the server is busy instead of waiting on the program's window). A lock whose session
-- ended is taken over. `lost_session` names a session of the caller's login whose lock the caller
-- takes over even while that session lives on (the program taking its profile back from its own
-- lost connection); the caller then ends that session.
CREATE OR REPLACE FUNCTION public.servane_lock(lock_kind integer, lock_name text, lost_session bigint DEFAULT NULL)
RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp SET lock_timeout = '200ms' AS $$
DECLARE
    me public.servane_session;
    held public.servane_lock_holder%ROWTYPE;
    named text;
BEGIN
    me := public.servane_own_session();
    IF me.pid IS NULL OR lock_kind IS NULL OR lock_kind NOT IN (1, 2) OR lock_name IS NULL
       OR length(lock_name) > 1000 THEN
        RETURN NULL;
    END IF;
    named := lock_name || '*' || me.login || '*' || me.computer || '*' || to_char(now(), 'DD.MM.YYYY HH24:MI:SS');
    FOR attempt IN 1..3 LOOP
        SELECT * INTO held FROM public.servane_lock_holder WHERE kind = lock_kind AND name = lock_name FOR UPDATE;
        IF NOT FOUND THEN
            -- A session holds a few locks: its profile and what the program edits.
            IF (SELECT count(*) FROM public.servane_lock_holder WHERE pid = me.pid AND sid = me.sid) >= 16 THEN
                RETURN NULL;
            END IF;
            INSERT INTO public.servane_lock_holder (kind, name, pid, sid, holder)
                VALUES (lock_kind, lock_name, me.pid, me.sid, named)
                ON CONFLICT (kind, name) DO NOTHING;
            IF FOUND THEN
                RETURN '';
            END IF;
            CONTINUE; -- taken meanwhile: its row is looked at
        END IF;
        IF held.pid = me.pid AND held.sid = me.sid THEN
            RETURN '';
        END IF;
        IF (held.pid, held.sid) IN (SELECT * FROM public.servane_live_sessions())
           AND NOT (held.sid = lost_session
                    AND EXISTS (SELECT 1 FROM public.servane_session
                                WHERE pid = held.pid AND sid = held.sid AND login = me.login)) THEN
            -- Told, not held: the row's lock goes with this block, or a caller keeping its
            -- transaction open would hold the holder's unlock past the holder's limit.
            RAISE EXCEPTION USING ERRCODE = 'SV001', MESSAGE = held.holder;
        END IF;
        UPDATE public.servane_lock_holder SET pid = me.pid, sid = me.sid, holder = named
            WHERE kind = lock_kind AND name = lock_name;
        RETURN '';
    END LOOP;
    RETURN NULL;
EXCEPTION
    WHEN lock_not_available THEN
        RETURN NULL;
    WHEN SQLSTATE 'SV001' THEN
        RETURN SQLERRM;
END $$;

-- The calling session lets a lock go: true when it held it.
CREATE OR REPLACE FUNCTION public.servane_unlock(lock_kind integer, lock_name text) RETURNS boolean
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    WITH gone AS (
        DELETE FROM public.servane_lock_holder h USING public.servane_own_session() s
        WHERE h.kind = lock_kind AND h.name = lock_name AND h.pid = s.pid AND h.sid = s.sid
        RETURNING 1)
    SELECT EXISTS (SELECT 1 FROM gone);
$$;

-- Drops the session and lock rows of sessions that have ended. A row another session is
-- dropping is left to it: that session may keep its transaction open, and waiting for it would
-- hold every station's connect.
CREATE OR REPLACE FUNCTION public.servane_drop_stale() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM public.servane_session WHERE pid IN (
        SELECT pid FROM public.servane_session
        WHERE (pid, COALESCE(sid, 0)) NOT IN (SELECT * FROM public.servane_live_sessions())
        FOR UPDATE SKIP LOCKED);
    DELETE FROM public.servane_lock_holder WHERE (kind, name) IN (
        SELECT kind, name FROM public.servane_lock_holder
        WHERE (pid, sid) NOT IN (SELECT * FROM public.servane_live_sessions())
        FOR UPDATE SKIP LOCKED);
$$;

-- Opens the calling session (once per connection) under its login, with the computer name the
-- station gives, and returns the session's number; the rows of ended sessions are dropped first.
-- What an ended session of the same pid left is not the new one's.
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
        UPDATE public.servane_session SET computer = shown, logon = NULL WHERE pid = me.pid;
        RETURN me.sid;
    END IF;
    DELETE FROM public.servane_lock_holder WHERE pid = pg_backend_pid();
    -- A number no lock of this backend uses yet (a station may take advisory locks of its own).
    FOR attempt IN 1..8 LOOP
        num := floor(random() * 9.2e18)::bigint;
        IF num > 0 AND NOT EXISTS (SELECT 1 FROM public.servane_live_sessions() l
                                   WHERE l.pid = pg_backend_pid() AND l.sid = num)
           AND pg_try_advisory_lock(num) THEN
            INSERT INTO public.servane_session (pid, login, computer, sid)
                VALUES (pg_backend_pid(), replace(session_user::text, '*', '_'), shown, num)
                ON CONFLICT (pid) DO UPDATE SET login = excluded.login, computer = excluded.computer, sid = excluded.sid,
                                                profile = NULL, logon = NULL, started = now();
            RETURN num;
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
    UPDATE public.servane_session SET profile = profile_path WHERE pid = pg_backend_pid();
END $$;

-- The identifier the calling session's program announced its logon with.
CREATE OR REPLACE FUNCTION public.servane_set_logon(logon_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF length(logon_id) > 200 THEN
        RAISE EXCEPTION 'servane: logon identifier too long' USING ERRCODE = 'string_data_right_truncation';
    END IF;
    UPDATE public.servane_session SET logon = logon_id WHERE pid = pg_backend_pid();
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

-- The calling session's rows go (it ends; its session's advisory lock goes with its connection or
-- its unlock).
CREATE OR REPLACE FUNCTION public.servane_end_session() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM public.servane_lock_holder WHERE pid = pg_backend_pid();
    DELETE FROM public.servane_session WHERE pid = pg_backend_pid();
$$;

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
    public.servane_prune_activity(text), public.servane_add_activity(text), public.servane_end_session() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.servane_live_sessions(), public.servane_own_session(),
    public.servane_holder(integer, text), public.servane_holds(integer, text),
    public.servane_lock(integer, text, bigint), public.servane_unlock(integer, text), public.servane_drop_stale(),
    public.servane_open_session(text), public.servane_set_profile(text), public.servane_set_logon(text),
    public.servane_add_activity(text), public.servane_end_session()
    TO servane_client;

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
