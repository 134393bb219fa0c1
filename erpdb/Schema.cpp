// Creating, checking and upgrading the ERP schema.
#include "erpdb/Schema.h"

#include "erpdb/SchemaParts.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Errors.h"

#include <QString>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace erpdb {
namespace schema {

// Accepts several statements in one string and stops at the first that fails. The message is
// copied into a QString before sqlite3_free, since SQLite allocated it and the throw would
// otherwise leak it.
void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw db::DatabaseError(message, rc);
    }
}

namespace {

// Owns a prepared statement for one scope, so it is finalized even when a step throws.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db));
    }
    ~Stmt() { sqlite3_finalize(s); }
    // True means a row is ready to read and false means the statement has finished; anything else
    // throws, so callers may ignore the result of a write.
    bool step()
    {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s))), rc);
        return false;
    }
    // Copies the text, because SQLite's buffer is valid only until the next step. NULL comes back
    // as an empty string; where the difference matters the column type has to be checked, as
    // columnsOf does for defaults.
    std::string text(int i) const
    {
        const auto* t = sqlite3_column_text(s, i);
        return t ? reinterpret_cast<const char*>(t) : std::string();
    }
};

int pragmaInt(sqlite3* db, const char* pragma)
{
    Stmt st(db, std::string("PRAGMA ") + pragma);
    return st.step() ? sqlite3_column_int(st.s, 0) : 0;
}

int userObjectCount(sqlite3* db)
{
    Stmt st(db, "SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    st.step();
    return sqlite3_column_int(st.s, 0);
}

// One transaction around a schema change; nests as a savepoint inside the caller's transaction.
class SchemaTransaction {
public:
    // Outside a transaction a savepoint opens one itself, so the same code works whether or not
    // the caller has begun one.
    explicit SchemaTransaction(sqlite3* db) : db_(db) { exec(db_, "SAVEPOINT erpdb_schema"); }
    ~SchemaTransaction()
    {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE after
        // it. It calls sqlite3_exec directly because the throwing exec could end the program if
        // used while another exception unwinds.
        if (!done_)
            sqlite3_exec(db_, "ROLLBACK TO erpdb_schema; RELEASE erpdb_schema", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        exec(db_, "RELEASE erpdb_schema");
        // Set only after the release succeeded, so a failed release is still rolled back.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

struct Column {
    std::string type;
    bool notNull = false;
    std::string defaultValue; // SQL text, empty when none
    bool hasDefault = false;
};

std::map<std::string, Column> columnsOf(sqlite3* db, const std::string& table)
{
    std::map<std::string, Column> cols;
    Stmt st(db, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1)");
    sqlite3_bind_text(st.s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (st.step()) {
        Column c;
        c.type = st.text(1);
        c.notNull = sqlite3_column_int(st.s, 2) != 0;
        c.hasDefault = sqlite3_column_type(st.s, 3) != SQLITE_NULL;
        c.defaultValue = st.text(3);
        cols[st.text(0)] = c;
    }
    return cols;
}

// Adds to an older file the columns the current tables have and it lacks. Changes are additive by rule;
// a change that is not (a renamed or retyped column) gets its own step keyed by version.
void addMissingColumns(sqlite3* db)
{
    // The comparison target is a memory database built from tablesSql() alone, so only those
    // tables are compared. The guard has to outlive every use of ref.
    const ReferenceDatabase guard = referenceDatabase();
    sqlite3* ref = guard.get();

    std::set<std::string> tables;
    {
        Stmt st(ref, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        while (st.step())
            tables.insert(st.text(0));
    }
    for (const auto& table : tables) {
        const auto want = columnsOf(ref, table);
        const auto have = columnsOf(db, table);
        for (const auto& [name, col] : want) {
            if (have.count(name))
                continue;
            std::string sql = "ALTER TABLE \"" + table + "\" ADD COLUMN \"" + name + "\" " + col.type;
            if (col.hasDefault)
                sql += " DEFAULT " + col.defaultValue;
            // SQLite refuses to add a NOT NULL column without a default, so such a column is added
            // as nullable. With type INTEGER and default 0 the statement ends in "INTEGER DEFAULT
            // 0 NOT NULL".
            if (col.notNull && col.hasDefault)
                sql += " NOT NULL";
            exec(db, sql.c_str());
        }
    }
}

// Steps for changes that adding tables, columns and indexes cannot express, keyed by the version they
// lead to. None so far.
void runVersionSteps(sqlite3* /*db*/, int /*fromVersion*/) {}

// Runs on new files and again on upgraded ones, so each step has to tolerate what already exists.
// Sequence rows are seeded before syncSequences, which only updates rows, and the version is
// stamped last, once everything it vouches for is in place.
void buildAll(sqlite3* db)
{
    exec(db, tablesSql());
    roundToScales(db);
    createScaleTriggers(db);
    createServerTables(db);
    exec(db, indexesSql());
    exec(db, triggersSql());
    exec(db, viewsSql());
    seedFixedRows(db);
    syncSequences(db);
    stampVersion(db);
}

} // namespace

ReferenceDatabase referenceDatabase()
{
    sqlite3* ref = nullptr;
    if (sqlite3_open(":memory:", &ref) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(ref);
        throw db::DatabaseError(QStringLiteral("Não foi possível abrir o banco de referência do esquema."));
    }
    // Takes ownership before the tables are created, so a failure in exec closes the database.
    ReferenceDatabase guard(ref, sqlite3_close);
    exec(ref, tablesSql());
    return guard;
}

// Can be repeated: DUAL gets a row only while empty, and OR IGNORE leaves the counter of a
// sequence already registered as it is.
void seedFixedRows(sqlite3* db)
{
    exec(db, "INSERT INTO DUAL (DUMMY) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL)");
    Stmt st(db, "INSERT OR IGNORE INTO ORACLE_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES (?1, 0, 1)");
    for (const auto& seq : sequences()) {
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(st.s);
        sqlite3_bind_text(st.s, 1, seq.name, -1, SQLITE_STATIC);
        st.step();
    }
}

// Raises each counter to the highest id in its table and never lowers it: with LAST_VALUE 50, a
// highest id of 42 leaves 50 and one of 60 gives 60. COALESCE covers the empty table, since MAX
// with a NULL argument would make the counter NULL. Sequences without a table keep their value.
void syncSequences(sqlite3* db)
{
    for (const auto& seq : sequences()) {
        if (!seq.table)
            continue;
        const std::string sql = std::string("UPDATE ORACLE_SEQUENCES SET LAST_VALUE = MAX(LAST_VALUE, "
                                            "(SELECT COALESCE(MAX(") + seq.column + "), 0) FROM " + seq.table +
                                ")) WHERE NAME = ?1";
        Stmt st(db, sql);
        sqlite3_bind_text(st.s, 1, seq.name, -1, SQLITE_STATIC);
        st.step();
    }
}

void stampVersion(sqlite3* db)
{
    exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    Stmt st(db, "INSERT OR REPLACE INTO ERPDB_META (NOME, VALOR) VALUES (?1, ?2)");
    const std::pair<const char*, std::string> rows[] = {
        {"APLICACAO", "ORVIK"},
        {"VERSAO_ESQUEMA", std::to_string(kSchemaVersion)},
    };
    for (const auto& [name, value] : rows) {
        sqlite3_reset(st.s);
        sqlite3_bind_text(st.s, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(st.s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        st.step();
    }
}

} // namespace schema

// All or nothing: an exception in buildAll leaves the file as it was before the call.
void createSchema(sqlite3* db)
{
    schema::SchemaTransaction tx(db);
    schema::buildAll(db);
    tx.commit();
}

int schemaVersion(sqlite3* db)
{
    return schema::pragmaInt(db, "user_version");
}

// Decides by the two numbers in the file header whether to create, refuse, accept or upgrade. Both
// refusals come before the first write, so a refused file stays unchanged.
void checkSchema(sqlite3* db)
{
    const int appId = schema::pragmaInt(db, "application_id");
    const int version = schema::pragmaInt(db, "user_version");
    // The object count separates a new file from another program's database that never set these
    // numbers; the latter falls through to the identification error.
    if (appId == 0 && version == 0 && schema::userObjectCount(db) == 0) {
        createSchema(db);
        return;
    }
    if (appId != kApplicationId)
        throw db::DatabaseError(QStringLiteral("O arquivo %1 não é um banco de dados do ORVIK "
                                               "(identificação %2); ele não foi alterado.")
                                    .arg(QString::fromUtf8(sqlite3_db_filename(db, "main")),
                                         QString::number(static_cast<quint32>(appId), 16)));
    if (version > kSchemaVersion)
        throw db::DatabaseError(QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova que a "
                                               "versão %2 deste programa. Atualize o programa.")
                                    .arg(version)
                                    .arg(kSchemaVersion));
    if (version == kSchemaVersion)
        return;

    // Missing tables and columns come before buildAll, whose indexes, triggers and views may name
    // them. If a step throws, the whole upgrade rolls back with its version stamp, and the next
    // check starts again from the old version.
    schema::SchemaTransaction tx(db);
    schema::runVersionSteps(db, version);
    schema::exec(db, schema::tablesSql()); // tables the older file lacks
    schema::addMissingColumns(db);
    schema::buildAll(db);
    tx.commit();
}

} // namespace erpdb
