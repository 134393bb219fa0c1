#pragma once
// The ERP database on a PostgreSQL server, made from a database file: the schemas as real schemas
// (ORVIK_MAT__ORDEM_COMPRA becomes orvik_mat.ordem_compra), the same columns with the server's types
// (DATE timestamp, REAL numeric, INTEGER bigint, TEXT varchar, CLOB text, BLOB bytea), keys, indexes,
// foreign keys with their actions,
// the sequences at the values the file had handed out, the views, and every row, bulk-loaded with COPY.
// The server's Oracle built-ins (schema ora_compat) are installed with it.
#include <QString>

#include <functional>

namespace erpdb {

// Copies the file into the database the postgresql:// URL names, in one transaction: a failure leaves the
// server as it was. A database that already holds the ERP is refused untouched. The server-side objects
// come with it, and each active user of ORVIK.USUARIO becomes a login role (userPassword, when not empty,
// is their password). Throws db::DatabaseError.
void copyToServer(const QString& databaseFile, const QString& url, const QString& userPassword = {},
                  const std::function<void(int percent, const QString& step)>& progress = {});

// The SQLite name of a table or view (OWNER__NAME) as the server's qualified name (owner.name).
QString serverName(const QString& fileName);

} // namespace erpdb
