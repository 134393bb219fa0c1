#pragma once
// The Oracle built-ins on PostgreSQL: the schema ORA_COMPAT with Oracle's functions (by names of their
// own, see the PostgreSQL dialect), the date arithmetic operators and the DUAL table.
struct pg_conn;

namespace db::postgres {

// Creates or updates the schema when the database lacks it or holds an older version. Several clients
// connecting at once take turns (an advisory lock); a role without the right to create it gets an error
// saying so.
void ensureCompatSchema(pg_conn* conn);

} // namespace db::postgres
