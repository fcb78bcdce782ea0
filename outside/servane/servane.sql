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

-- One row per connected workstation, keyed by its backend; rows of ended backends are dropped by
-- the next station that connects. The logon is the identifier its program announced its logon
-- with; its activity rows carry it.
CREATE TABLE IF NOT EXISTS public.servane_session (
    pid      integer PRIMARY KEY,
    login    text NOT NULL,
    computer text NOT NULL,
    profile  text,
    started  timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.servane_session ADD COLUMN IF NOT EXISTS logon text;

-- Who holds a named lock: the lock itself is an advisory lock of the holder's session, this row
-- only names the holder for those who are refused.
CREATE TABLE IF NOT EXISTS public.servane_lock_holder (
    name   text PRIMARY KEY,
    pid    integer NOT NULL,
    holder text NOT NULL
);

-- What each session is doing, newest last, with the identifier its program logged on with ("" before
-- its logon), by which activities are asked for.
CREATE TABLE IF NOT EXISTS public.servane_activity (
    id       bigserial PRIMARY KEY,
    pid      integer NOT NULL,
    logon    text NOT NULL,
    activity text NOT NULL,
    at       timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS servane_activity_logon ON public.servane_activity (logon, id);

-- A station reads every row but writes none itself: a right to change a table is also the right to
-- lock it whole, and a table held in an open transaction would hold every other station's calls.
-- Its own rows are written by these functions, which run as the owner, touch only the calling
-- session's rows (pid = pg_backend_pid()) and take what they say of the station from its session
-- row, never from the caller's arguments.

-- The claim of an earlier version named its holder from a text of the caller's.
DROP FUNCTION IF EXISTS public.servane_claim_lock(text, text);

-- Names the calling session as the holder of a lock, if it holds that lock (pg_try_advisory_lock(1,
-- hashtext(name))); the row of an earlier holder goes. False, at once, when the holder's row is
-- held by another session's open transaction: the caller lets the lock go and is told the server
-- is busy, instead of waiting on the program's window.
CREATE OR REPLACE FUNCTION public.servane_claim_lock(lock_name text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp SET lock_timeout = '200ms' AS $$
DECLARE
    me public.servane_session%ROWTYPE;
BEGIN
    SELECT * INTO me FROM public.servane_session WHERE pid = pg_backend_pid();
    IF NOT FOUND OR NOT EXISTS (SELECT 1 FROM pg_locks
                                WHERE locktype = 'advisory'::text AND granted AND pid = pg_backend_pid()
                                  AND classid = 1::oid AND objid = hashtext(lock_name)::oid
                                  AND objsubid = 2::smallint) THEN
        RETURN false;
    END IF;
    INSERT INTO public.servane_lock_holder (name, pid, holder)
        VALUES (lock_name, me.pid, lock_name || '*' || me.login || '*' || me.computer || '*' ||
                                   to_char(now(), 'DD.MM.YYYY HH24:MI:SS'))
        ON CONFLICT (name) DO UPDATE SET pid = excluded.pid, holder = excluded.holder;
    RETURN true;
EXCEPTION WHEN lock_not_available THEN
    RETURN false;
END $$;

-- The calling session lets a lock's holder row go (before it unlocks).
CREATE OR REPLACE FUNCTION public.servane_release_lock(lock_name text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM public.servane_lock_holder WHERE name = lock_name AND pid = pg_backend_pid();
$$;

-- Drops the session and holder rows of backends that have ended. A row another session is
-- dropping is left to it: that session may keep its transaction open, and waiting for it would
-- hold every station's connect.
CREATE OR REPLACE FUNCTION public.servane_drop_stale() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM public.servane_session WHERE pid IN (
        SELECT pid FROM public.servane_session WHERE pid NOT IN (SELECT pid FROM pg_stat_activity)
        FOR UPDATE SKIP LOCKED);
    DELETE FROM public.servane_lock_holder WHERE name IN (
        SELECT name FROM public.servane_lock_holder WHERE pid NOT IN (SELECT pid FROM pg_stat_activity)
        FOR UPDATE SKIP LOCKED);
$$;

-- The calling session's row, with the rows of ended sessions dropped first.
CREATE OR REPLACE FUNCTION public.servane_open_session(login_name text, computer_name text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT public.servane_drop_stale();
    INSERT INTO public.servane_session (pid, login, computer) VALUES (pg_backend_pid(), login_name, computer_name)
        ON CONFLICT (pid) DO UPDATE SET login = excluded.login, computer = excluded.computer, logon = NULL;
$$;

-- The profile the calling session holds.
CREATE OR REPLACE FUNCTION public.servane_set_profile(profile_path text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    UPDATE public.servane_session SET profile = profile_path WHERE pid = pg_backend_pid();
$$;

-- The identifier the calling session's program announced its logon with.
CREATE OR REPLACE FUNCTION public.servane_set_logon(logon_id text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    UPDATE public.servane_session SET logon = logon_id WHERE pid = pg_backend_pid();
$$;

-- An activity of the calling session, under the logon its session row names; true once written.
-- The row's number and time are the server's: a station that chose numbers could take those the
-- others' next rows get.
CREATE OR REPLACE FUNCTION public.servane_add_activity(activity_text text) RETURNS boolean
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    INSERT INTO public.servane_activity (pid, logon, activity)
        SELECT pid, COALESCE(logon, ''), activity_text FROM public.servane_session WHERE pid = pg_backend_pid()
        RETURNING true;
$$;

-- The calling session's rows go (it ends; its locks go with its connection or its unlock).
CREATE OR REPLACE FUNCTION public.servane_end_session() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM public.servane_lock_holder WHERE pid = pg_backend_pid();
    DELETE FROM public.servane_session WHERE pid = pg_backend_pid();
$$;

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
REVOKE ALL ON FUNCTION public.servane_claim_lock(text), public.servane_release_lock(text),
    public.servane_drop_stale(), public.servane_open_session(text, text), public.servane_set_profile(text),
    public.servane_set_logon(text), public.servane_add_activity(text), public.servane_end_session() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.servane_claim_lock(text), public.servane_release_lock(text),
    public.servane_drop_stale(), public.servane_open_session(text, text), public.servane_set_profile(text),
    public.servane_set_logon(text), public.servane_add_activity(text), public.servane_end_session()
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
