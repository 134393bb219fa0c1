#pragma once
// The table of server-side objects each source file contributes (internal to erpdb).
#include <QVariant>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace erpdb::detail {

// An object's body: the connection and its arguments in, the SQL result out (null QVariant = NULL).
// Throwing ObjectError (or any std::exception) fails the statement with that text.
using ObjectBody = QVariant (*)(sqlite3* db, sqlite3_value** args);

struct ObjectDef {
    const char* name;   // "OWNER.PKG.NAME" as the ERP writes it, upper case
    int args;
    ObjectBody body;
    bool pure = false;     // result depends only on the arguments
    bool inSchema = false; // called from a view or trigger, so allowed there even with an untrusted schema
};

std::vector<ObjectDef> sessionObjects();     // ServerObjectsSession.cpp
std::vector<ObjectDef> materialObjects();    // ServerObjectsMaterials.cpp
std::vector<ObjectDef> errorObjects();       // ServerObjectsErrors.cpp
std::vector<ObjectDef> accountingObjects();  // ServerObjectsAccounting.cpp

// Creates the per-connection private tables the accounting objects and the host hand-over use.
void createSessionTables(sqlite3* db);

} // namespace erpdb::detail
