/*
 * Builds a temporary SQLite database for each test and opens it through the access layer as a
 * chosen user. SetUp writes the schema and rows over a raw connection, then login connects the
 * database, an editable query with cached updates, its update statements and a data source. Tests
 * change data through these objects and check it with stored or names, which read the file over a
 * connection of their own. login can be called again to carry on as another user over the same
 * data.
 */
#pragma once
// A small ERP database for the record editors: the material families register, a buyer with every right
// and a trainee who may not update or delete, reached as "Data_Base".
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

class EditorDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        erpdb::install();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("editors.db"));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        erpdb::createSchema(raw);
        // NO_UPDATE and NO_DELETE are set for the trainee alone. LOG_COMMIT starts empty, for
        // tests that need to record something.
        raw_exec(raw, "INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('COMPRADOR', 1);"
                      "INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS, NO_UPDATE, NO_DELETE) VALUES ('ESTAGIARIO', 1, 1, 1);"
                      "INSERT INTO ORVIK_MAT__FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Fixacao'), (2, 'Tecidos'), (3, 'Aviamentos');"
                      "CREATE TABLE LOG_COMMIT (TEXTO TEXT);");
        // The raw connection is closed before login opens the file, so it cannot hold a lock
        // against the access layer.
        sqlite3_close(raw);
        login(QStringLiteral("COMPRADOR"));
    }
    void TearDown() override
    {
        // The query is closed before the database it reads from. The database may be null when
        // SetUp stopped at one of its assertions.
        families.close();
        if (database)
            database->close();
        database.reset();
    }

    void login(const QString& user)
    {
        families.close();
        if (database)
            database->close();
        // The old object must be gone before make_unique runs, otherwise two databases named
        // "Data_Base" would exist at once during the assignment.
        database.reset();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user});
        database->open();
        families.name = QStringLiteral("Q_Familia");
        families.setSql(QStringLiteral("SELECT CODIGO_FAMILIA, NOME FROM ORVIK_MAT.FAMILIA\n/* Clausula WHERE */\n"
                                       "/* Clausula ORDER BY */\nORDER BY CODIGO_FAMILIA"));
        families.cachedUpdates = true;
        // The UPDATE sets NOME alone, so a changed CODIGO_FAMILIA is not written by it. The row is
        // found through the :OLD_ parameter, not the edited value.
        update.modifySql = {QStringLiteral("UPDATE ORVIK_MAT.FAMILIA SET NOME = :NOME WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA")};
        update.insertSql = {QStringLiteral("INSERT INTO ORVIK_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (:CODIGO_FAMILIA, :NOME)")};
        update.deleteSql = {QStringLiteral("DELETE FROM ORVIK_MAT.FAMILIA WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA")};
        families.setUpdateObject(&update);
        source.setDataSet(&families);
        families.open();
    }

    // Read straight from the file, behind the access layer's back.
    QString stored(const char* sql) const
    {
        // A separate connection sees only committed data, so edits still cached or in an open
        // transaction do not appear. The first column of each row is joined with '|', as in
        // "Fixacao|Tecidos|Aviamentos".
        sqlite3* raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        sqlite3_stmt* st = nullptr;
        QString out;
        // ADD_FAILURE is used because ASSERT cannot return from a function that gives a value. The
        // cleanup below still runs, and finalizing a null statement does nothing.
        if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(raw);
        else
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (!out.isEmpty())
                    out += QLatin1Char('|');
                out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return out;
    }
    QString names() const { return stored("SELECT NOME FROM ORVIK_MAT__FAMILIA ORDER BY CODIGO_FAMILIA"); }

    static void raw_exec(sqlite3* raw, const char* sql)
    {
        // A failed ASSERT here leaves only this helper, so SetUp goes on after it with the failure
        // recorded.
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }

    // Declared first and so destroyed last, after the database and query that use the file inside
    // it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
    db::UpdateSql update;
    db::Query families;
    db::DataSource source;
};
