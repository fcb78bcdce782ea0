-- The shared state of network mode. The administrator runs this as the database's owner, once
-- and again after each update of the program (it keeps what is there):
--   psql -d servane -f servane.sql
-- then grants the workstations' roles servane_client (every station) and servane_steering (the
-- therapist's station) and sets the options in servane_option.
-- A first run drops nothing that is there: its notices say nothing.
SET client_min_messages = warning;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'servane_client') THEN
        CREATE ROLE servane_client NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'servane_steering') THEN
        CREATE ROLE servane_steering NOLOGIN IN ROLE servane_client;
    END IF;
END $$;

-- Options by (application, name); values are UTF-8 text.
CREATE TABLE IF NOT EXISTS servane_option (
    app   text NOT NULL,
    name  text NOT NULL,
    value text NOT NULL,
    PRIMARY KEY (app, name)
);

-- One row per connected workstation, keyed by its backend; rows of ended backends are dropped by
-- the next station that connects.
CREATE TABLE IF NOT EXISTS servane_session (
    pid      integer PRIMARY KEY,
    login    text NOT NULL,
    computer text NOT NULL,
    profile  text,
    started  timestamptz NOT NULL DEFAULT now()
);

-- Who holds a named lock: the lock itself is an advisory lock of the holder's session, this row
-- only names the holder for those who are refused.
CREATE TABLE IF NOT EXISTS servane_lock_holder (
    name   text PRIMARY KEY,
    pid    integer NOT NULL,
    holder text NOT NULL
);

-- What each session is doing, newest last, with the identifier its program logged on with ("" before
-- its logon), by which activities are asked for.
CREATE TABLE IF NOT EXISTS servane_activity (
    id       bigserial PRIMARY KEY,
    pid      integer NOT NULL,
    logon    text NOT NULL,
    activity text NOT NULL,
    at       timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS servane_activity_logon ON servane_activity (logon, id);

-- A station reads every row but writes none of the session and holder tables itself: a right to
-- change a table is also the right to lock it whole, and a table held in an open transaction would
-- hold every other station's calls. Its own rows are written by these functions, which run as the
-- owner and touch only the calling session's rows (pid = pg_backend_pid()).

-- Names the calling session as the holder of a lock, if it holds that lock (pg_try_advisory_lock(1,
-- hashtext(name))); the row of an earlier holder goes.
CREATE OR REPLACE FUNCTION servane_claim_lock(lock_name text, holder_text text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_locks
                   WHERE locktype = 'advisory' AND granted AND pid = pg_backend_pid()
                     AND classid = 1 AND objid = hashtext(lock_name)::oid AND objsubid = 2) THEN
        RETURN false;
    END IF;
    INSERT INTO servane_lock_holder (name, pid, holder) VALUES (lock_name, pg_backend_pid(), holder_text)
        ON CONFLICT (name) DO UPDATE SET pid = excluded.pid, holder = excluded.holder;
    RETURN true;
END $$;

-- The calling session lets a lock's holder row go (before it unlocks).
CREATE OR REPLACE FUNCTION servane_release_lock(lock_name text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
    DELETE FROM servane_lock_holder WHERE name = lock_name AND pid = pg_backend_pid();
$$;

-- Drops the session and holder rows of backends that have ended. A row another session is
-- dropping is left to it: that session may keep its transaction open, and waiting for it would
-- hold every station's connect.
CREATE OR REPLACE FUNCTION servane_drop_stale() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
    DELETE FROM servane_session WHERE pid IN (
        SELECT pid FROM servane_session WHERE pid NOT IN (SELECT pid FROM pg_stat_activity)
        FOR UPDATE SKIP LOCKED);
    DELETE FROM servane_lock_holder WHERE name IN (
        SELECT name FROM servane_lock_holder WHERE pid NOT IN (SELECT pid FROM pg_stat_activity)
        FOR UPDATE SKIP LOCKED);
$$;

-- The calling session's row, with the rows of ended sessions dropped first.
CREATE OR REPLACE FUNCTION servane_open_session(login_name text, computer_name text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
    SELECT servane_drop_stale();
    INSERT INTO servane_session (pid, login, computer) VALUES (pg_backend_pid(), login_name, computer_name)
        ON CONFLICT (pid) DO UPDATE SET login = excluded.login, computer = excluded.computer;
$$;

-- The profile the calling session holds.
CREATE OR REPLACE FUNCTION servane_set_profile(profile_path text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
    UPDATE servane_session SET profile = profile_path WHERE pid = pg_backend_pid();
$$;

-- The calling session's rows go (it ends; its locks go with its connection or its unlock).
CREATE OR REPLACE FUNCTION servane_end_session() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
    DELETE FROM servane_lock_holder WHERE pid = pg_backend_pid();
    DELETE FROM servane_session WHERE pid = pg_backend_pid();
$$;

ALTER TABLE servane_session ENABLE ROW LEVEL SECURITY;
ALTER TABLE servane_lock_holder ENABLE ROW LEVEL SECURITY;
ALTER TABLE servane_activity ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS everyone_reads ON servane_session;
DROP POLICY IF EXISTS own_rows ON servane_session;
DROP POLICY IF EXISTS everyone_reads ON servane_lock_holder;
DROP POLICY IF EXISTS own_rows ON servane_lock_holder;
DROP POLICY IF EXISTS everyone_reads ON servane_activity;
DROP POLICY IF EXISTS own_rows ON servane_activity;
CREATE POLICY everyone_reads ON servane_session FOR SELECT USING (true);
CREATE POLICY own_rows ON servane_session USING (pid = pg_backend_pid()) WITH CHECK (pid = pg_backend_pid());
CREATE POLICY everyone_reads ON servane_lock_holder FOR SELECT USING (true);
CREATE POLICY own_rows ON servane_lock_holder USING (pid = pg_backend_pid()) WITH CHECK (pid = pg_backend_pid());
CREATE POLICY everyone_reads ON servane_activity FOR SELECT USING (true);
CREATE POLICY own_rows ON servane_activity USING (pid = pg_backend_pid()) WITH CHECK (pid = pg_backend_pid());

-- Only the owner sets options. Stations read, and add their own activity rows (a right that locks
-- no one out); everything else goes through the functions above. The row's number and time are
-- the server's: a station that chose numbers could take those the others' next rows get.
REVOKE ALL ON servane_option, servane_session, servane_lock_holder, servane_activity FROM servane_client;
GRANT SELECT ON servane_option, servane_session, servane_lock_holder, servane_activity TO servane_client;
GRANT INSERT (pid, logon, activity) ON servane_activity TO servane_client;
GRANT USAGE ON SEQUENCE servane_activity_id_seq TO servane_client;
REVOKE ALL ON FUNCTION servane_claim_lock(text, text), servane_release_lock(text), servane_drop_stale(),
    servane_open_session(text, text), servane_set_profile(text), servane_end_session() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION servane_claim_lock(text, text), servane_release_lock(text), servane_drop_stale(),
    servane_open_session(text, text), servane_set_profile(text), servane_end_session() TO servane_client;
