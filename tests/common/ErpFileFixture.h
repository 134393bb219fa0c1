#pragma once
// Base of the fixtures that build a small ERP database file and open it through the access layer as
// "Data_Base" with the clock pinned at 15/06/2025 12:00:00. A fixture calls createFile() from its SetUp
// with the rows it needs; exec(), text() and rows() reach the file behind the access layer's back.
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Database.h"
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace testsupport {

class ErpFileFixture : public ::testing::Test {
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
        open(QStringLiteral("COMPRADOR"));
    }

    void TearDown() override
    {
        if (db_)
            db_->close();
        db_.reset();
    }

    void open(const QString& user)
    {
        if (db_)
            db_->close();
        db_.reset();
        db_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        db_->setParams({QStringLiteral("SERVER NAME=") + path_, QStringLiteral("USER NAME=") + user,
                        QStringLiteral("PINNED CLOCK=15/06/2025 12:00:00")});
        db_->open();
    }

    // Runs SQL on the file behind the access layer's back (fixture changes and checks).
    void exec(const QString& sql) const
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        rawExec(raw, sql);
        sqlite3_close(raw);
    }

    // Rows of a statement straight from the file, columns joined by "|", NULL as "".
    QStringList rows(const QString& sql) const
    {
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

    static void rawExec(sqlite3* raw, const QString& sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
    }

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<db::Database> db_;
};

} // namespace testsupport
