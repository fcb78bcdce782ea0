-- The shared state of network mode. The administrator runs this once as the database's owner:
--   psql -d servane -f servane.sql
-- then grants the workstations' roles servane_client (every station) and servane_steering (the
-- therapist's station) and sets the options in servane_option.
CREATE ROLE servane_client NOLOGIN;
CREATE ROLE servane_steering NOLOGIN IN ROLE servane_client;

-- Options by (application, name); values are UTF-8 text.
CREATE TABLE servane_option (
    app   text NOT NULL,
    name  text NOT NULL,
    value text NOT NULL,
    PRIMARY KEY (app, name)
);

-- One row per connected workstation, keyed by its backend; rows of ended backends are dropped by
-- the next station that connects.
CREATE TABLE servane_session (
    pid      integer PRIMARY KEY,
    login    text NOT NULL,
    computer text NOT NULL,
    profile  text,
    started  timestamptz NOT NULL DEFAULT now()
);

-- Who holds a named lock: the lock itself is an advisory lock of the holder's session, this row
-- only names the holder for those who are refused.
CREATE TABLE servane_lock_holder (
    name   text PRIMARY KEY,
    pid    integer NOT NULL,
    holder text NOT NULL
);

-- What each session is doing, newest last, with the identifier its program logged on with ("" before
-- its logon), by which activities are asked for.
CREATE TABLE servane_activity (
    id       bigserial PRIMARY KEY,
    pid      integer NOT NULL,
    logon    text NOT NULL,
    activity text NOT NULL,
    at       timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX servane_activity_logon ON servane_activity (logon, id);

-- A station may read the options and sessions and keep its own rows; only the owner sets options.
GRANT SELECT ON servane_option TO servane_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON servane_session, servane_lock_holder, servane_activity TO servane_client;
GRANT USAGE ON SEQUENCE servane_activity_id_seq TO servane_client;
