#pragma once
// The ERP database's server-side objects (functions, package procedures) as SQL functions of each SQLite
// connection. A function ORVIK_FIN.VALOR_INDICE_FUTURO is registered as ORVIK_FIN__VALOR_INDICE_FUTURO, a
// package member ORVIK.PKG_ORVIK.GET_EMPRESA as ORVIK__PKG_ORVIK__GET_EMPRESA; procedures are functions
// returning NULL, so "BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(:e); END;" runs as SELECT ORVIK__PKG_ORVIK__SET_EMPRESA(?1).
// Application errors come back as the statement's error text "ORA-20nnn: text".
//
// Objects a caller may need beyond those the ERP's screens name:
//   ORVIK.SET_ROLE(role, password)                 enables a role, e.g. ORVIK_USER, checking its password
//                                                  against the hash stored in ORVIK.PAPEL_SENHA; a wrong
//                                                  password fails with ORA-01979, an unknown role with ORA-01919.
//                                                  The after-connect step runs "BEGIN ORVIK.SET_ROLE('ORVIK_USER', :senha); END;".
//   ORVIK.PKG_ORVIK.VERIFICA_PERMISSAO(action, screen)  1 when the session user may perform the action
//                                                  (e.g. 'delete') on the screen (e.g. 'F_Compra_Direta_Altera'), else 0.
//   ORVIK.PKG_ORVIK.ROLE_ATIVO(role)               1 when the session enabled the role with SET_ROLE.
//
// Session state (current company, enabled roles, pending accounting inconsistencies, the objects' prepared
// statements) lives in db::sqlite::state(db).values under keys starting with "erpdb.". The driver drops it
// before closing; code that prepares a raw connection itself calls db::sqlite::dropState(db) before
// sqlite3_close.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace erpdb {

// Registers, once per process, the connection hook below with the SQLite driver and the objects' names
// with the Oracle translator (so calls written without parentheses are recognised).
void install();

// What the hook does on every new connection: checks the file's schema (erpdb::checkSchema, which builds
// it in an empty file) and that the session user (db::sqlite::state(db).user) exists and is active, then
// registers the objects and creates the session's private tables. The connection that finds the file
// empty skips the user check: there is no user register yet. Without mayCreate an empty file is refused
// untouched instead (the hook allows it only to connections opened with CREATE=TRUE).
// Throws db::DatabaseError, e.g. "Usuário desconhecido: X", refusing the connection.
void prepareConnection(sqlite3* db, bool mayCreate = true);

// Only the function registration and the session's private tables (the hand-over table
// ORVIK.ORVIK_SESSION and ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO, both per connection like Oracle's
// global temporary tables, so one user's rows are never seen or deleted by another).
void registerServerObjects(sqlite3* db);

// "OWNER.PKG.NAME" of every registered object.
QStringList serverObjectNames();

} // namespace erpdb
