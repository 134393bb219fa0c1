#pragma once
// The ERP's general tables that the server-side objects read and write: the session hand-over, users and
// their rights, error texts, role passwords, accounting periods and the accounting inconsistencies.
#include <QString>

struct sqlite3;

namespace erpdb {

// Creates the tables, views and triggers of the server-side objects (idempotent) and seeds the error
// texts. Call it after the business tables exist: the on-line accounting trigger is put on
// ORVIK_MAT.ORDEM_COMPRA only when that table is already there. Throws db::DatabaseError.
void createServerTables(sqlite3* db);

// Stores the password of a database role (e.g. "ORVIK_USER") as a salted, iterated SHA-256 hash in
// ORVIK.PAPEL_SENHA; ORVIK.SET_ROLE checks against it. The value is the deployment's: the module sends the
// setting FOLLOWUP_ROLE_PASSWORD (host/session/Settings.h), so whoever builds a database stores the hash of that
// same value. Nothing here holds a built-in password. Throws db::DatabaseError.
void setRolePassword(sqlite3* db, const QString& role, const QString& password);

// The stored form of a password: "sha256$<iterations>$<salt hex>$<hash hex>".
QString hashRolePassword(const QString& password);
// Whether a password matches a stored hash (constant-time comparison).
bool verifyRolePassword(const QString& password, const QString& stored);

} // namespace erpdb
