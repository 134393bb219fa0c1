#pragma once
// The ERP's server-side objects on a PostgreSQL server (see ServerObjectsPostgres.cpp), for a database
// whose tables ServerCopy has just made. Both run inside the caller's transaction and throw
// db::DatabaseError.
#include <QString>

struct pg_conn;

namespace erpdb {

void installServerObjects(pg_conn* conn);

// The write-off's objects: entry-note validation, the on-line accounting trigger and its inconsistencies
// (ServerObjectsPostgresAccounting.cpp); called by installServerObjects.
void installAccountingObjects(pg_conn* conn);

// A login role per active user of ORVIK.USUARIO (its name in lower case) in the group ORVIK_USUARIOS,
// with the given password when it is not empty; the server keeps only its hash.
void createUserRoles(pg_conn* conn, const QString& password);

} // namespace erpdb
