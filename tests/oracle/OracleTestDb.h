#pragma once
// A real SQLite file with the Oracle built-ins registered, running translated statements through the raw
// C API: what the driver does, without the rest of the data access layer.
#include "platform/db/oracle/Translator.h"
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <vector>

struct sqlite3;

class OracleTestDb {
public:
    OracleTestDb();
    ~OracleTestDb();
    OracleTestDb(const OracleTestDb&) = delete;
    OracleTestDb& operator=(const OracleTestDb&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const char* sqliteSql);   // plain SQLite text, for fixtures
    // Translates, binds by name (case-insensitive) and returns every row; throws std::runtime_error
    // with SQLite's message on failure.
    std::vector<QVariantList> rows(const QString& oracleSql, const QVariantMap& binds = {});
    QVariant scalar(const QString& oracleSql, const QVariantMap& binds = {});
    // Runs a PL/SQL block step by step; COMMIT steps commit. A failing step rolls back what the block did
    // since its last COMMIT and rethrows.
    void runBlock(const QString& oracleBlock, const QVariantMap& binds = {});
    void pinNow(double dayNumber);

private:
    std::vector<QVariantList> run(const db::oracle::Translation& t, const QVariantMap& binds);
    QTemporaryDir dir_;
    sqlite3* db_ = nullptr;
};
