/*
 * Gives each test a new database file with companies and users, and sessions that behave like the
 * application's. A plain connection creates and fills the file and is closed again; connect then
 * opens sessions, sets the user in the per-connection state and runs prepareConnection. SQL goes
 * through execOn for scripts or valueOn for one statement with bound values, and exec, value and
 * errorOf are shortcuts for these on db_, a session of COMPRADOR.
 */
#pragma once
// A fresh ERP database file per test, opened with the raw SQLite API and prepared as the driver's
// connection hook prepares every connection.
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "platform/db/Errors.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <initializer_list>
#include <string>

class ObjectsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("erp.db")).toStdString();
        // Opened without the hook, because the hook checks the user against a register that is
        // filled further down. It is not in opened_, so SetUp closes it itself.
        sqlite3* setup = open();
        erpdb::createSchema(setup);
        execOn(setup, R"SQL(
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz'), (2, 'Filial'), (3, 'Outra');
            INSERT INTO ORVIK__USUARIO (USUARIO, ATIVO, TODAS_EMPRESAS, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES
                ('COMPRADOR', 1, 1, 0, 0, 0), ('ESTAGIARIO', 1, 0, 0, 1, 1), ('EXFUNCIONARIO', 0, 1, 0, 0, 0);
            INSERT INTO ORVIK__USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('ESTAGIARIO', 2);
        )SQL");
        sqlite3_close(setup);
        db_ = connect("COMPRADOR");
    }

    void TearDown() override
    {
        for (sqlite3* db : opened_) {
            // The state is looked up by handle, so it is dropped while the handle is still valid;
            // after the close, a later connection could get the same address.
            db::sqlite::dropState(db);
            sqlite3_close(db);
        }
    }

    sqlite3* open()
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        return db;
    }

    // A session of the user, prepared by the connection hook; throws db::DatabaseError when refused.
    sqlite3* connect(const QString& user)
    {
        sqlite3* db = open();
        // Listed before the hook runs, so that TearDown also closes a session whose user is
        // refused by an exception.
        opened_.push_back(db);
        db::sqlite::state(db).user = user;
        erpdb::prepareConnection(db);
        return db;
    }

    static void execOn(sqlite3* db, const char* sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        // A failed ASSERT returns from this function alone; the calling test is marked as failed
        // but runs on.
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
    }
    void exec(const char* sql) { execOn(db_, sql); }

    // The first column of the first row (null when no row); the statement's error text in *error.
    static QVariant valueOn(sqlite3* db, const std::string& sql, std::initializer_list<QVariant> binds = {},
                            std::string* error = nullptr)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            // SQL that does not compile fails the test even when the caller asked for the error
            // text; *error receives failures of the running statement.
            ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
            return {};
        }
        int i = 1;
        for (const QVariant& b : binds) {
            // Nulls are tested before the type. A double stays REAL and integers stay INTEGER, and
            // other types go in as text, copied by SQLite because the UTF-8 buffer is a temporary.
            if (b.isNull())
                sqlite3_bind_null(st, i);
            else if (b.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i, b.toDouble());
            else if (b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i, b.toLongLong());
            else
                sqlite3_bind_text(st, i, b.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            ++i;
        }
        QVariant result;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER: result = qint64(sqlite3_column_int64(st, 0)); break;
            case SQLITE_FLOAT: result = sqlite3_column_double(st, 0); break;
            case SQLITE_TEXT: result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); break;
            default: break;
            }
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            if (error)
                *error = sqlite3_errmsg(db);
            else
                ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
        } else if (error) {
            error->clear();
        }
        sqlite3_finalize(st);
        return result;
    }
    QVariant value(const std::string& sql, std::initializer_list<QVariant> binds = {})
    {
        return valueOn(db_, sql, binds);
    }
    // The error text a statement fails with ("" when it succeeds).
    std::string errorOf(const std::string& sql, std::initializer_list<QVariant> binds = {})
    {
        std::string error;
        valueOn(db_, sql, binds, &error);
        return error;
    }

    // Removes the directory when the fixture is destroyed, which is after TearDown has closed the
    // connections to the file in it.
    QTemporaryDir dir_;
    std::string path_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3*> opened_;
};
