/*
 * Runs Oracle text against a private SQLite file so tests can check what translated statements
 * really do. A query goes from scalar to rows, is translated there, and reaches run, which
 * prepares, binds, steps and finalizes it. runBlock sends the steps of a translated block through
 * the same run, inside a savepoint. exec skips translation and serves set-up, fixtures and
 * savepoints. All of them share one connection, and the user name and pinned time are kept in
 * state looked up by its handle.
 */
#include "OracleTestDb.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <sqlite3.h>
#include <stdexcept>

OracleTestDb::OracleTestDb()
{
    const QByteArray path = dir_.filePath(QStringLiteral("oracle.db")).toUtf8();
    if (sqlite3_open(path.constData(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open test database");
    db::sqlite::registerOracleFunctions(db_);
    db::sqlite::state(db_).user = QStringLiteral("JOAO");
    // SQLite's LIKE ignores ASCII case by default, while Oracle's does not. DUAL holds exactly one
    // row, so a translated SELECT from it yields one row.
    exec("PRAGMA case_sensitive_like = ON;"
         "CREATE TABLE DUAL(DUMMY TEXT); INSERT INTO DUAL VALUES ('X');"
         "CREATE TABLE ORACLE_SEQUENCES(NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1);");
}

OracleTestDb::~OracleTestDb()
{
    // The state is looked up by handle, so it goes while the handle is still open. dir_ is
    // destroyed after this body, when the file is already closed.
    db::sqlite::dropState(db_);
    sqlite3_close(db_);
}

void OracleTestDb::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite owns err, so the text is copied before it is freed.
        std::string msg = err ? err : "exec failed";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

void OracleTestDb::pinNow(double dayNumber) { db::sqlite::state(db_).pinnedNow = dayNumber; }

std::vector<QVariantList> OracleTestDb::run(const db::oracle::Translation& t, const QVariantMap& binds)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = t.sql.toUtf8();
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::string msg = std::string(sqlite3_errmsg(db_)) + " in: " + sql.toStdString();
        sqlite3_finalize(st);
        throw std::runtime_error(msg);
    }
    // Keys are folded to upper case to match parameterNames. Of two keys differing only in case,
    // the later in map order wins.
    QVariantMap upper;
    for (auto it = binds.begin(); it != binds.end(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    for (int i = 0; i < t.parameterNames.size(); ++i) {
        const QVariant v = upper.value(t.parameterNames[i]);
        // A name without a value binds NULL instead of failing. An empty string does too, because
        // Oracle treats it as NULL.
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, v.toDouble());
        else {
            const QByteArray s = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since s dies before the first step.
            sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    std::vector<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: row << QVariant(); break;
            default: row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            }
        }
        out.push_back(row);
    }
    if (rc != SQLITE_DONE) {
        // Read before finalizing, which may replace the connection's message.
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        throw std::runtime_error(msg);
    }
    sqlite3_finalize(st);
    return out;
}

std::vector<QVariantList> OracleTestDb::rows(const QString& oracleSql, const QVariantMap& binds)
{
    return run(*db::oracle::translateForSqlite(oracleSql), binds);
}

QVariant OracleTestDb::scalar(const QString& oracleSql, const QVariantMap& binds)
{
    const auto r = rows(oracleSql, binds);
    if (r.size() != 1 || r[0].size() != 1)
        throw std::runtime_error("expected one value from: " + oracleSql.toStdString());
    return r[0][0];
}

void OracleTestDb::runBlock(const QString& oracleBlock, const QVariantMap& binds)
{
    // Translated before the savepoint opens, so a refused block leaves no transaction behind.
    const auto block = db::oracle::translateBlockForSqlite(oracleBlock);
    exec("SAVEPOINT block");
    try {
        for (const auto& step : block->steps) {
            if (step.kind == db::oracle::BlockStep::Commit) {
                // Releasing the outermost savepoint commits. With steps A, COMMIT, B, a failure in
                // B undoes B and keeps A.
                exec("RELEASE block; SAVEPOINT block");
                continue;
            }
            run(step.statement, binds);
        }
        exec("RELEASE block");
    } catch (...) {
        // ROLLBACK TO leaves the savepoint on the stack, so it must also be released.
        exec("ROLLBACK TO block; RELEASE block");
        throw;
    }
}
