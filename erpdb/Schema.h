#pragma once
// The ERP database's schema on SQLite: every table, view and sequence the module's statements touch.
// Naming: the Oracle table ORVIK_MAT.ORDEM_COMPRA is the table ORVIK_MAT__ORDEM_COMPRA; the sequence
// ORVIK_MAT.SQ_ITEM_COMPRA is the row 'ORVIK_MAT.SQ_ITEM_COMPRA' of ORACLE_SEQUENCES (LAST_VALUE is the
// value handed out last). Dates are REAL day numbers from 30/12/1899 in columns declared DATE.

struct sqlite3;

namespace erpdb {

// Marks a file as ours (PRAGMA application_id, "ORVK").
constexpr int kApplicationId = 0x4F52564B;
// Bumped whenever the schema changes; older files are upgraded by checkSchema.
constexpr int kSchemaVersion = 2;   // 2: measures kept at their NUMBER(p,s) scale; reminders, measures, portal

// Creates the whole schema (tables, the server-side objects' tables, indexes, views, sequences, DUAL)
// in one transaction (a savepoint when one is already open) and stamps the current version.
// Throws db::DatabaseError.
void createSchema(sqlite3* db);

// For every connection that opens a database file: an empty file gets the schema; a file of an older
// version is upgraded in one transaction; a file of a newer version or of another application is refused
// with db::DatabaseError and left untouched.
void checkSchema(sqlite3* db);

// PRAGMA user_version of the file (0 for a file that is not ours or is empty).
int schemaVersion(sqlite3* db);

} // namespace erpdb
