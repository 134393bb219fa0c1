/*
 * SetUp opens a connection on a new file for each test and TearDown drops it, so no rows pass from
 * one test to the next. Statements given to exec take that connection, while rawExec opens a
 * second SQLite handle on the same path and closes it before returning.
 */
#pragma once
// A fresh database file in a temporary folder, reached as "Data_Base".
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.db"));
        db = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        db->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("CREATE=TRUE"),
                       QStringLiteral("USER NAME=tester")});
        db->open();
    }
    void TearDown() override { db.reset(); }

    void exec(const QString& sql, const QVariantMap& binds = {}) { db->execute(sql, binds); }

    // Bulk test data straight through the engine, independent of the Oracle dialect layer.
    void rawExec(const char* sql)
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
        // The message is copied before sqlite3_free releases it, and the handle is closed before
        // the check, because a failing ASSERT_EQ returns from the function at once.
        const std::string msg = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(h);
        ASSERT_EQ(rc, SQLITE_OK) << msg;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> db;
};
