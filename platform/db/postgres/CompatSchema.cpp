// The schema ORA_COMPAT: Oracle's built-ins as the module's statements use them, written for PostgreSQL.
// Functions carry names of their own (ora_substr, ora_to_date...) where pg_catalog has a namesake with
// other rules; only the DATE arithmetic must take the operators' own names, so the schema comes first on
// each connection's search path. Dates are timestamp(0), numbers numeric, '' is NULL.
#include "platform/db/postgres/CompatSchema.h"
#include "platform/db/Errors.h"
#include <QString>
#include <libpq-fe.h>

namespace db::postgres {

namespace {

// Raised whenever the text below changes, so databases made by older clients are brought up to date.
constexpr int kVersion = 1;

// The script runs inside the transaction ensureCompatSchema has opened, which SET LOCAL needs to
// take effect and which undoes everything if one statement fails. It must be able to run again
// over an existing schema: tables use IF NOT EXISTS and functions OR REPLACE, while operators,
// which have no such form, are dropped and created anew. A changed return type needs a DROP
// FUNCTION first, as OR REPLACE refuses it. Date bodies write OPERATOR(pg_catalog.-) because a
// plain minus could resolve to the schema's own operator. Example: ora_add_months of 31 January by
// 1 takes 1 January plus two months, less a day: February's last day.
const char* const kSchemaSql = R"SQL(
CREATE SCHEMA IF NOT EXISTS ora_compat;
GRANT USAGE ON SCHEMA ora_compat TO PUBLIC;
CREATE TABLE IF NOT EXISTS ora_compat.dual (dummy varchar(1));
INSERT INTO ora_compat.dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM ora_compat.dual);
GRANT SELECT ON ora_compat.dual TO PUBLIC;
SET LOCAL search_path = ora_compat, pg_catalog;
SET LOCAL client_min_messages = warning;

-- Failing from an expression (SQL functions stay inlinable when only this branch raises).
CREATE OR REPLACE FUNCTION ora_compat.ora_fail(message text) RETURNS numeric LANGUAGE plpgsql AS
$$ BEGIN RAISE EXCEPTION '%', message USING ERRCODE = 'P0001'; END $$;

-- The session's clock: the server's local time, or the time pinned by the client for tests.
CREATE OR REPLACE FUNCTION ora_compat.sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS
$$ SELECT coalesce(nullif(current_setting('ora.pinned_now', true), '')::timestamp(0), localtimestamp(0)) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_user() RETURNS text LANGUAGE sql STABLE AS
$$ SELECT upper(session_user::text) $$;

-- Days between dates and dates moved by days, as Oracle's DATE arithmetic.
CREATE OR REPLACE FUNCTION ora_compat.ora_date_diff(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT extract(epoch FROM a OPERATOR(pg_catalog.-) b) / 86400 $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_date_add(a timestamp, days numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT a OPERATOR(pg_catalog.+) make_interval(secs => (days * 86400)::float8) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_date_add(days numeric, a timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT a OPERATOR(pg_catalog.+) make_interval(secs => (days * 86400)::float8) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_date_sub(a timestamp, days numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT a OPERATOR(pg_catalog.-) make_interval(secs => (days * 86400)::float8) $$;
DROP OPERATOR IF EXISTS ora_compat.- (timestamp, timestamp);
CREATE OPERATOR ora_compat.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = ora_compat.ora_date_diff);
DROP OPERATOR IF EXISTS ora_compat.+ (timestamp, numeric);
CREATE OPERATOR ora_compat.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = ora_compat.ora_date_add);
DROP OPERATOR IF EXISTS ora_compat.+ (numeric, timestamp);
CREATE OPERATOR ora_compat.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = ora_compat.ora_date_add);
DROP OPERATOR IF EXISTS ora_compat.- (timestamp, numeric);
CREATE OPERATOR ora_compat.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = ora_compat.ora_date_sub);

-- Oracle's text of a number: no trailing zeros, no zero before the point (0.5 -> .5).
CREATE OR REPLACE FUNCTION ora_compat.ora_text(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT regexp_replace(trim_scale(v)::text, '^(-?)0\.', '\1.') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_text(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_text(v timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT to_char(v, CASE WHEN v = date_trunc('day', v) THEN 'DD/MM/YYYY' ELSE 'DD/MM/YYYY HH24:MI:SS' END) $$;

-- || takes NULL as empty text and numbers as Oracle writes them; '' is NULL.
CREATE OR REPLACE FUNCTION ora_compat.ora_concat(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT nullif(coalesce(a, '') || coalesce(b, ''), '') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_concat(a numeric, b text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_concat(ora_compat.ora_text(a), b) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_concat(a text, b numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_concat(a, ora_compat.ora_text(b)) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_concat(a numeric, b numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_concat(ora_compat.ora_text(a), ora_compat.ora_text(b)) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_concat(a timestamp, b text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_concat(ora_compat.ora_text(a), b) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_concat(a text, b timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_concat(a, ora_compat.ora_text(b)) $$;

-- Exact division that refuses a zero divisor.
CREATE OR REPLACE FUNCTION ora_compat.ora_div(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN b = 0 THEN ora_compat.ora_fail('ORA-01476: divisor is equal to zero') ELSE a / b END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_mod(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN b = 0 THEN a ELSE mod(a, b) END $$;

CREATE OR REPLACE FUNCTION ora_compat.ora_greatest(VARIADIC v anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT max(x) FROM unnest(v) x) END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_least(VARIADIC v anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT min(x) FROM unnest(v) x) END $$;

CREATE OR REPLACE FUNCTION ora_compat.ora_count_distinct_final(v anycompatiblearray) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT count(DISTINCT x) FROM unnest(v) x $$;
DROP AGGREGATE IF EXISTS ora_compat.count_distinct(anycompatible);
CREATE AGGREGATE ora_compat.count_distinct(anycompatible) (
  SFUNC = array_append, STYPE = anycompatiblearray, FINALFUNC = ora_compat.ora_count_distinct_final, INITCOND = '{}');

-- Text functions: positions from 1 (0 counts as 1, negative from the end), '' is NULL.
CREATE OR REPLACE FUNCTION ora_compat.ora_substr(s text, p numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT nullif(CASE WHEN p >= 0 THEN substr(s, greatest(trunc(p)::int, 1))
                      WHEN -trunc(p) <= length(s) THEN right(s, (-trunc(p))::int) END, '') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_substr(s text, p numeric, l numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN l >= 1 THEN nullif(substr(ora_compat.ora_substr(s, p), 1, trunc(l)::int), '') END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_substr(s numeric, p numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_substr(ora_compat.ora_text(s), p) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_substr(s numeric, p numeric, l numeric) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_substr(ora_compat.ora_text(s), p, l) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_instr(s text, sub text, p numeric DEFAULT 1, n numeric DEFAULT 1) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  at int := greatest(p::int, 1);
  found int;
  seen int := 0;
BEGIN
  IF s IS NULL OR sub IS NULL OR p IS NULL OR n IS NULL THEN RETURN NULL; END IF;
  LOOP
    found := strpos(substr(s, at), sub);
    IF found = 0 THEN RETURN 0; END IF;
    seen := seen + 1;
    IF seen >= n THEN RETURN at + found - 1; END IF;
    at := at + found;
  END LOOP;
END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_trim(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(btrim(s), '') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_ltrim(s text, chars text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT nullif(ltrim(s, chars), '') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_rtrim(s text, chars text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT nullif(rtrim(s, chars), '') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_replace(s text, f text, t text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN f IS NULL THEN s ELSE nullif(replace(s, f, coalesce(t, '')), '') END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_lpad(s text, n numeric, pad text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN n >= 1 THEN nullif(lpad(s, trunc(n)::int, pad), '') END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_lpad(s numeric, n numeric, pad text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_lpad(ora_compat.ora_text(s), n, pad) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_rpad(s text, n numeric, pad text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN n >= 1 THEN nullif(rpad(s, trunc(n)::int, pad), '') END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_rpad(s numeric, n numeric, pad text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT ora_compat.ora_rpad(ora_compat.ora_text(s), n, pad) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_initcap(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(initcap(s), '') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_chr(n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT chr(n::int) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_length(s text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(length(s), 0) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_length(s numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT length(ora_compat.ora_text(s)) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_translate(s text, f text, t text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT nullif(translate(s, f, t), '') $$;

-- Numbers and dates cut or rounded.
CREATE OR REPLACE FUNCTION ora_compat.ora_trunc(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(v) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_trunc(v numeric, d numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT trunc(v, d::int) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_trunc(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT date_trunc('day', v) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_trunc(v timestamp, fmt text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE upper(fmt)
    WHEN 'YYYY' THEN date_trunc('year', v) WHEN 'YEAR' THEN date_trunc('year', v) WHEN 'YY' THEN date_trunc('year', v)
    WHEN 'Y' THEN date_trunc('year', v) WHEN 'Q' THEN date_trunc('quarter', v)
    WHEN 'MM' THEN date_trunc('month', v) WHEN 'MON' THEN date_trunc('month', v) WHEN 'MONTH' THEN date_trunc('month', v)
    WHEN 'HH' THEN date_trunc('hour', v) WHEN 'HH24' THEN date_trunc('hour', v) WHEN 'MI' THEN date_trunc('minute', v)
    ELSE date_trunc('day', v) END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_round(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT round(v) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_round(v numeric, d numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT round(v, d::int) $$;

-- Conversions, with the formats of Oracle (which PostgreSQL's to_char mostly shares).
CREATE OR REPLACE FUNCTION ora_compat.ora_to_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT ora_compat.ora_text(v) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_char(v timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT ora_compat.ora_text(v) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_char(v timestamp, fmt text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT nullif(to_char(v, fmt), '') $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_char(v numeric, fmt text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT nullif(to_char(v, fmt), '') $$;
-- NLS_NUMERIC_CHARACTERS='dg': the decimal and group characters of D and G.
CREATE OR REPLACE FUNCTION ora_compat.ora_to_char(v numeric, fmt text, nls text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT translate(to_char(v, fmt), '.,',
                    coalesce(substring(nls FROM '(?i)NLS_NUMERIC_CHARACTERS\s*=\s*''(..)'''), '.,')) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_date(s text) RETURNS timestamp LANGUAGE sql STABLE AS
$$ SELECT nullif(btrim(s), '')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_date(s text, fmt text) RETURNS timestamp LANGUAGE sql STABLE AS
$$ SELECT to_timestamp(nullif(btrim(s), ''), fmt)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_date(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_date(v timestamp, fmt text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_number(s text) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT nullif(btrim(s), '')::numeric $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_to_number(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_add_months(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN date_trunc('day', d) = date_trunc('month', d) OPERATOR(pg_catalog.+) interval '1 month' OPERATOR(pg_catalog.-) interval '1 day'
               THEN date_trunc('month', d) OPERATOR(pg_catalog.+) (trunc(n)::int + 1) * interval '1 month'
                    OPERATOR(pg_catalog.-) interval '1 day' OPERATOR(pg_catalog.+) (d OPERATOR(pg_catalog.-) date_trunc('day', d))
               ELSE d OPERATOR(pg_catalog.+) trunc(n)::int * interval '1 month' END $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_last_day(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT date_trunc('month', d) OPERATOR(pg_catalog.+) interval '1 month' OPERATOR(pg_catalog.-) interval '1 day'
          OPERATOR(pg_catalog.+) (d OPERATOR(pg_catalog.-) date_trunc('day', d)) $$;
CREATE OR REPLACE FUNCTION ora_compat.ora_months_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
          + CASE WHEN extract(day FROM a) = extract(day FROM b)
                   OR (a = ora_compat.ora_last_day(a) AND b = ora_compat.ora_last_day(b)) THEN 0
                 ELSE (extract(day FROM a) - extract(day FROM b)) / 31 END $$;

)SQL";

// Owns one libpq result for the length of a scope, so the early returns and the throw below need
// no cleanup of their own. It is filled by brace initialisation straight from PQexec. Keep each
// instance where it is made: a copy would hold the same pointer, and both destructors would clear
// it. The driver has a Result of its own; both sit in unnamed namespaces, so the two types don't
// clash.
struct Result {
    // Null when libpq could not even allocate a result. PQresultStatus reads a null result as a
    // fatal error, so the status checks below cover that case without a test of their own.
    PGresult* r;
    // PQclear accepts null. Text got from PQgetvalue or PQresultErrorMessage lives inside the
    // result and dies here, which is why the functions below turn it into a number or a QString
    // before they leave.
    ~Result() { PQclear(r); }
};

// Reads the version from the comment stored on the schema itself, so no version table is needed,
// and a schema and its number are created and rolled back together. 0 stands for "nothing usable
// installed", so kVersion must stay above 0. This function never throws: a failed query also gives
// 0, and the caller goes on to the install, where run reports what is wrong.
int installedVersion(PGconn* conn)
{
    // The catalog is asked instead of a table in the schema, since the query must also work where
    // the schema doesn't exist yet: it then returns no row rather than an error. The name is
    // compared as plain text, so it has to be in lower case, as the server stores an unquoted
    // name.
    Result r{PQexec(conn, "SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = 'ora_compat'")};
    // The order matters: the row count is tested before the value is read. No row means there is
    // no such schema; a null means the schema exists but carries no comment, as when it was
    // created by hand. Both count as version 0 and lead to an install.
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) != 1 || PQgetisnull(r.r, 0, 0))
        return 0;
    // Cuts the 11 characters of "ora_compat " and reads the rest: "ora_compat 1" leaves "1" and
    // gives 1. Text that is shorter or doesn't end in a number makes toInt return 0, so a foreign
    // comment leads to an install. The prefix must match the one ensureCompatSchema writes, or
    // every connection would install again.
    return QByteArray(PQgetvalue(r.r, 0, 0)).mid(QByteArray("ora_compat ").size()).toInt();
}

// Sends one or more statements in a single call and turns a failure into a DatabaseError carrying
// the server's reason. On failure it also ends the open transaction, so callers must not send a
// ROLLBACK themselves or expect to carry on in the same transaction.
void run(PGconn* conn, const QByteArray& sql)
{
    // With several statements in the text, PQexec stops at the first that fails and returns only
    // the last result it got. One status check is therefore enough for the whole script.
    Result r{PQexec(conn, sql.constData())};
    // Both statuses are successes, depending on the last statement: the text that takes the lock
    // ends in a SELECT and gives tuples, while those ending in COMMIT give a plain command result.
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK && PQresultStatus(r.r) != PGRES_TUPLES_OK) {
        // A copy of the message, needed because the result is cleared as the exception leaves this
        // function.
        const QString why = QString::fromUtf8(PQresultErrorMessage(r.r)).trimmed();
        // Leaves the failed transaction and with it gives up the advisory lock, so waiting clients
        // can go on. Its own outcome is not looked at: if the connection is gone, the first error
        // is still the one worth reporting. The variable exists so that this result is cleared
        // too.
        Result undo{PQexec(conn, "ROLLBACK")};
        // In the driver this passes through the PgConnection constructor, which closes the
        // connection and throws it on, so a session never starts without the schema.
        throw DatabaseError(QStringLiteral("Não foi possível preparar as funções Oracle do banco de dados (%1).").arg(why));
    }
}

} // namespace

// Checks, locks, checks again, then installs. Call it outside a transaction: the BEGIN below would
// not nest, and the COMMIT would end the caller's own. The driver calls it while connecting,
// before it puts ora_compat on the search path.
void ensureCompatSchema(PGconn* conn)
{
    // The usual case costs one catalog query and takes no lock. Anything but an exact match goes
    // on to the install.
    if (installedVersion(conn) == kVersion)
        return;
    // Only one client installs; the others wait and find it done.
    run(conn, "BEGIN; SELECT pg_advisory_xact_lock(74736561)");
    // The first answer may be stale after the wait. Say clients A and B both read 0: A gets the
    // lock, installs and commits; B then gets the lock, reads 1 here and has nothing left to do.
    if (installedVersion(conn) == kVersion) {
        // Nothing was changed, but the transaction must still end: the lock is held until it does,
        // and the connection would otherwise be handed back with a transaction open.
        run(conn, "COMMIT");
        return;
    }
    // The version comment comes after the script and before the COMMIT, so the number becomes
    // visible only together with the complete schema; a script that fails halfway leaves the
    // earlier version and its number in place. With kVersion 1 the comment reads 'ora_compat 1'.
    // The final COMMIT closes the transaction begun with the lock and releases it.
    run(conn, QByteArray(kSchemaSql) + "\nCOMMENT ON SCHEMA ora_compat IS 'ora_compat " + QByteArray::number(kVersion) + "';\nCOMMIT;");
}

} // namespace db::postgres
