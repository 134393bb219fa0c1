#pragma once
// The purchase order screens' server objects on a PostgreSQL server (stock, unit conversion, accounts
// without children, distribution by rate table), for a database whose tables ServerCopy has just made.
// Runs inside the caller's transaction; throws db::DatabaseError.

struct pg_conn;

namespace erpdb {

void installPurchaseObjects(pg_conn* conn);

} // namespace erpdb
