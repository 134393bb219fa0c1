#pragma once
// A window to drive widgets in, and a fresh SQLite database file reached as "Data_Base".
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

// Shows a top-level window and makes it the active one, so focus moves behave as on a desktop.
inline void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ui.db"));
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("CREATE=TRUE"),
                             QStringLiteral("USER NAME=tester")});
        database->open();
    }
    void TearDown() override { database.reset(); }

    void exec(const QString& sql, const QVariantMap& binds = {}) { database->execute(sql, binds); }

    // Bulk rows straight through the engine.
    void rawExec(const char* sql)
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
        const std::string msg = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(h);
        ASSERT_EQ(rc, SQLITE_OK) << msg;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
};
