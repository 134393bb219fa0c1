#pragma once
// The ERP's server-side objects on a PostgreSQL server (see ServerObjectsPostgres.cpp), for a database
// whose tables ServerCopy has just made. They run inside the caller's transaction and throw
// db::DatabaseError.
#include <QString>

struct pg_conn;

namespace erpdb {

void installServerObjects(pg_conn* conn);

// The write-off's objects: entry-note validation, the on-line accounting trigger and its inconsistencies
// (ServerObjectsPostgresAccounting.cpp); called by installServerObjects.
void installAccountingObjects(pg_conn* conn);

// The purchase order screens' objects: stock, unit conversion, accounts without children, distribution by
// rate table (ServerObjectsPurchasePostgres.cpp); called by installServerObjects.
void installPurchaseObjects(pg_conn* conn);

// The follow-up's objects: the record of moved expected dates (ServerObjectsFollowUpPostgres.cpp); called by
// installServerObjects.
void installFollowUpObjects(pg_conn* conn);

// The index conversion and the latest payment date of an order (ServerFunctionsInline.cpp), also written
// out in the statements the server runs once registerInlineFunctions() has told the translation; called
// by installServerObjects.
void installInlineFunctions(pg_conn* conn);
void registerInlineFunctions();

// The users' rights on the server: row policies by company, the rights trigger, the companies' view and
// the future deliveries' limit (ServerRightsPostgres.cpp); called by installServerObjects.
void installRightsObjects(pg_conn* conn);

// Runs a script of server objects; a failure throws db::DatabaseError "Não foi possível criar <what> no
// servidor: <the server's message>".
void runObjectScript(pg_conn* conn, const char* sql, const QString& what);

// A login role per active user of ORVIK.USUARIO (its name in lower case) in the group ORVIK_USUARIOS,
// with the given password when it is not empty; the server keeps only its hash.
void createUserRoles(pg_conn* conn, const QString& password);

} // namespace erpdb
