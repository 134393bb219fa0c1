#pragma once
// Base of the fixtures that build a small ERP database file and open it through the access layer as
// "Data_Base" with the clock pinned at 15/06/2025 12:00:00. A fixture calls createFile() from its SetUp
// with the rows it needs; exec(), text() and rows() reach the database behind the access layer's back.
//
// When FOLLOWUP_TEST_SERVER_URL_FILE names the URL file of the run's PostgreSQL server, the same fixture
// copies its file into a fresh database of that server and opens "Data_Base" there, with the same users
// and clock; exec(), text() and rows() then run on the server and read back what the file would show.
// A test that needs something the server lacks says so with SKIP_ON_SERVER.
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Database.h"
#include "tests/common/ServerMirror.h"
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace testsupport {

class ErpFileFixture : public ::testing::Test {
public:
    // Whether this run puts the fixtures' databases on the PostgreSQL server.
    static bool onServer() { return qEnvironmentVariableIsSet("FOLLOWUP_TEST_SERVER_URL_FILE"); }

protected:
    // Creates the schema, runs the fixture's rows (and sets the role password when asked) and opens the
    // file as COMPRADOR.
    void createFile(const QString& data, bool withRolePassword = true)
    {
        erpdb::install();
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("erp.db"));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        erpdb::createSchema(raw);
        rawExec(raw, data);
        if (withRolePassword)
            erpdb::setRolePassword(raw, QStringLiteral("ORVIK_USER"), QStringLiteral("SENHA29DEMO"));
        sqlite3_close(raw);
        if (onServer()) {
            qputenv("FOLLOWUP_TEST_PG_URL_FILE", qgetenv("FOLLOWUP_TEST_SERVER_URL_FILE"));
            server_ = std::make_unique<ServerMirror>();
            if (!server_->create(path_)) {
                server_.reset();
                GTEST_SKIP() << "no PostgreSQL server in this run (server programs not installed)";
            }
            // Commands the test starts log in with the same password.
            qputenv("PGPASSWORD", ServerMirror::userPassword().toUtf8());
        }
        open(QStringLiteral("COMPRADOR"));
    }

    void TearDown() override
    {
        if (db_)
            db_->close();
        db_.reset();
        server_.reset();
    }

    void open(const QString& user)
    {
        if (db_)
            db_->close();
        db_.reset();
        db_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        db_->setParams(connectionParams(user));
        db_->open();
    }

    // The parameters of a connection of `user` to the fixture's database, on whichever engine holds it.
    QStringList connectionParams(const QString& user, bool pinnedClock = true) const
    {
        QStringList params{QStringLiteral("SERVER NAME=") + databaseName(), QStringLiteral("USER NAME=") + user};
        if (pinnedClock)
            params << QStringLiteral("PINNED CLOCK=15/06/2025 12:00:00");
        if (server_)
            params << QStringLiteral("PASSWORD=") + ServerMirror::userPassword();
        return params;
    }

    // The file's path, or the server database's URL.
    QString databaseName() const { return server_ ? server_->url() : path_; }

    // Runs SQL on the file behind the access layer's back (fixture changes and checks).
    void exec(const QString& sql) const
    {
        if (server_)
            return server_->exec(sql);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        rawExec(raw, sql);
        sqlite3_close(raw);
    }

    // Rows of a statement straight from the file, columns joined by "|", NULL as "".
    QStringList rows(const QString& sql) const
    {
        if (server_)
            return server_->rows(sql);
        sqlite3* raw = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &raw);
        sqlite3_stmt* st = nullptr;
        QStringList out;
        if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(raw) << "\n" << sql.toStdString();
        else
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cols;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    cols << (sqlite3_column_type(st, i) == SQLITE_NULL
                                 ? QString()
                                 : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                out << cols.join(QLatin1Char('|'));
            }
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return out;
    }

    // The first column of the first row, read straight from the file ("" for NULL or no row).
    QString text(const QString& sql) const
    {
        if (server_)
            return server_->text(sql);
        sqlite3* raw = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &raw);
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(raw) << "\n" << sql.toStdString();
        else if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return out;
    }

    // The bytes of the first column of the first row.
    QByteArray blob(const QString& sql) const
    {
        if (server_)
            return server_->blob(sql);
        sqlite3* raw = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &raw);
        sqlite3_stmt* st = nullptr;
        QByteArray out;
        if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return out;
    }

    // The first row's columns joined by `separator`, printed as rows() prints them.
    QString firstRow(const QString& sql, QChar separator) const
    {
        if (server_)
            return server_->firstRow(sql).join(separator);
        const QStringList all = rows(sql);
        return all.isEmpty() ? QString() : all.first().split(u'|').join(separator);
    }

    // Every row of every table, sorted per table: equal dumps mean nothing was written.
    QString dump() const
    {
        QStringList tables = server_ ? server_->tables() : QStringList();
        if (!server_)
            for (const QString& t : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
                tables << QLatin1Char('"') + t + QLatin1Char('"');
        QString out;
        for (const QString& t : tables) {
            QStringList all = rows(QStringLiteral("SELECT * FROM %1").arg(t));
            all.sort();
            out += t + QLatin1Char('\n') + all.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        return out;
    }

    static void rawExec(sqlite3* raw, const QString& sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
    }

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<ServerMirror> server_;
};

} // namespace testsupport

// Skips a test that cannot run on the server yet, naming what the server lacks.
#define SKIP_ON_SERVER(why)                                                                        \
    do {                                                                                           \
        if (testsupport::ErpFileFixture::onServer())                                               \
            GTEST_SKIP() << "on the PostgreSQL server: " << why;                                   \
    } while (0)
