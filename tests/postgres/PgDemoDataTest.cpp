// The demo database on the server holds what the file holds: every table, row for row and value for value
// (dates to the millisecond, as the data access layer reads them; numbers as doubles), the sequences where the file left them, and a database
// that already holds the ERP is refused untouched.
#include "erpdb/ServerCopy.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "tests/postgres/DemoOnServer.h"
#include <gtest/gtest.h>
#include <cmath>
#include <sqlite3.h>

namespace {

QString number(double v) { return QString::number(v, 'g', 15); }

// Every row of a file's table, values as text, dates as day numbers, in one order both engines agree on.
QStringList fileRows(sqlite3* db, const QString& table, const QStringList& columns, const QStringList& kinds)
{
    QStringList order;
    for (const QString& c : columns)
        order << QStringLiteral("\"%1\"").arg(c);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %1").arg(order.join(u','), table).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    QStringList rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL: cells << QStringLiteral("NULL"); break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                cells << (kinds[c] == QLatin1String("date") ? QString::number(std::llround(sqlite3_column_double(s, c) * 86400000.0))
                                                            : number(sqlite3_column_double(s, c)));
                break;
            case SQLITE_BLOB:
                cells << QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)).toHex());
                break;
            default: cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
            }
        }
        rows << cells.join(u'|');
    }
    sqlite3_finalize(s);
    return rows;
}

QStringList serverRows(PGconn* pg, const QString& table, const QStringList& columns, const QStringList& kinds)
{
    QStringList selected, order;
    for (int i = 0; i < columns.size(); ++i) {
        const QString c = columns[i].toLower();
        if (kinds[i] == QLatin1String("date"))
            selected << QStringLiteral("round(extract(epoch FROM %1) * 1000) + 25569::numeric * 86400000").arg(c);
        else if (kinds[i] == QLatin1String("blob"))
            selected << QStringLiteral("encode(%1, 'hex')").arg(c);
        else
            selected << c;
        order << c + QStringLiteral(" NULLS FIRST");
    }
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(selected.join(u','), erpdb::serverName(table), order.join(u',')).toUtf8();
    PGresult* r = PQexec(pg, sql.constData());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    QStringList rows;
    for (int row = 0; row < PQntuples(r); ++row) {
        QStringList cells;
        for (int c = 0; c < PQnfields(r); ++c) {
            if (PQgetisnull(r, row, c))
                cells << QStringLiteral("NULL");
            else if (kinds[c] == QLatin1String("number"))
                cells << number(QByteArray(PQgetvalue(r, row, c)).toDouble());
            else
                cells << QString::fromUtf8(PQgetvalue(r, row, c));
        }
        rows << cells.join(u'|');
    }
    PQclear(r);
    return rows;
}

// One demo file (seed 7) and its copy on the server, shared by the cases below.
class PgDemoData : public pgtest::DemoOnServer<PgDemoData> {
public:
    static constexpr int kSeed = 7;
    static inline const QString kPassword;
};

TEST_F(PgDemoData, TheServerHoldsWhatTheFileHolds)
{
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open_v2(PgDemoData::file().toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    PGconn* pg = PQconnectdb(server->url().toUtf8().constData());
    ASSERT_EQ(PQstatus(pg), CONNECTION_OK);

    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                             "AND name NOT IN ('DUAL', 'ORACLE_SEQUENCES')", -1, &tables, nullptr);
    int compared = 0;
    qint64 rowsCompared = 0;
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
        SCOPED_TRACE(table.toStdString());
        QStringList columns, kinds;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(file, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8().constData(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW) {
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2))).toUpper();
            kinds << (type.contains(QLatin1String("DATE")) ? QStringLiteral("date")
                      : type.contains(QLatin1String("BLOB")) ? QStringLiteral("blob")
                      : type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) ? QStringLiteral("number")
                                                                                                    : QStringLiteral("text"));
        }
        sqlite3_finalize(info);
        const QStringList expected = fileRows(file, table, columns, kinds);
        const QStringList actual = serverRows(pg, table, columns, kinds);
        ASSERT_EQ(actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            ASSERT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "row " << i;
        ++compared;
        rowsCompared += expected.size();
    }
    sqlite3_finalize(tables);
    EXPECT_GT(compared, 40);
    EXPECT_GT(rowsCompared, 10000);

    // The next value of every sequence follows the last the file handed out.
    sqlite3_stmt* seq = nullptr;
    sqlite3_prepare_v2(file, "SELECT NAME, LAST_VALUE + INCREMENT_BY FROM ORACLE_SEQUENCES", -1, &seq, nullptr);
    while (sqlite3_step(seq) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(seq, 0)));
        PGresult* r = PQexec(pg, QStringLiteral("SELECT nextval('%1')").arg(name).toUtf8().constData());
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 0)).toLongLong(), sqlite3_column_int64(seq, 1)) << name.toStdString();
        PQclear(r);
    }
    sqlite3_finalize(seq);

    // Every foreign key of the file is a constraint on the server.
    sqlite3_stmt* keys = nullptr;
    sqlite3_prepare_v2(file, "SELECT COUNT(DISTINCT m.name || '/' || f.id) FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
                             "WHERE m.type = 'table'", -1, &keys, nullptr);
    ASSERT_EQ(sqlite3_step(keys), SQLITE_ROW);
    const qint64 fileKeys = sqlite3_column_int64(keys, 0);
    sqlite3_finalize(keys);
    PGresult* r = PQexec(pg, "SELECT COUNT(*) FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace "
                             "WHERE c.contype = 'f' AND n.nspname LIKE 'orvik%'");
    EXPECT_GT(fileKeys, 50);
    EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 0)).toLongLong(), fileKeys);
    PQclear(r);
    PQfinish(pg);
    sqlite3_close(file);

    // Loading again is refused, and nothing is added.
    try {
        erpdb::copyToServer(PgDemoData::file(), server->url());
        ADD_FAILURE() << "a second load was accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("já contém o ERP"))) << e.what();
    }
}

// The same writes on the file and on its copy: the server refuses what the file refuses (a missing
// parent, a parent still referenced, through one-column and two-column keys), lets a two-column key
// with one NULL pass as the file does, and deletes dependent rows where the key cascades.
TEST_F(PgDemoData, ForeignKeysRefuseWhatTheFileRefuses)
{
    struct Case {
        const char* write;
        bool refused;
        const char* check;   // read after the write, in the same transaction
    };
    const Case cases[] = {
        {"INSERT INTO ORVIK_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (999, SYSDATE, 1)", true, nullptr},
        {"INSERT INTO ORVIK_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL) "
         "SELECT 99999999, 1900, MIN(NUMERO_ORDEM_COMPRA), MIN(CODIGO_MATERIAL) FROM ORVIK_MAT.ITEM_COMPRA",
         true, nullptr},
        {"DELETE ORVIK_MAT.ORDEM_COMPRA WHERE (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) IN "
         "(SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA = 1)",
         true, nullptr},
        {"UPDATE ORVIK_MAT.ITEM_COMPRA SET CODIGO_MATERIAL = -5 WHERE ID_ITEM_COMPRA = 1", true, nullptr},
        {"UPDATE ORVIK_MAT.ORDEM_COMPRA SET ANO_PROCESSO = 1900, NUMERO_PROCESSO = NULL", false,
         "SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_PROCESSO = 1900"},
        {"DELETE ORVIK_MAT.ITEM_COMPRA I WHERE EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA F WHERE F.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA) "
         "AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT.LOTE_VALIDADE L WHERE L.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA) "
         "AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA_CUSTO C WHERE C.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA) "
         "AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_NOTA_ENTRADA N WHERE N.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)",
         false, "SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA"},
        {"DELETE ORVIK.USUARIO WHERE USUARIO = 'ESTAGIARIO'", false, "SELECT COUNT(*) FROM ORVIK.USUARIO_EMPRESA WHERE USUARIO = 'ESTAGIARIO'"},
    };
    auto run = [](db::Connection& c, const Case& k) -> std::string {
        c.startTransaction();
        std::string out;
        try {
            auto w = c.prepare(QString::fromUtf8(k.write));
            w->step();
            out = "changed " + std::to_string(w->rowsAffected());
            if (k.check) {
                auto q = c.prepare(QString::fromUtf8(k.check));
                q->step();
                out += ", then " + q->value(0, db::FieldType::Integer).toString().toStdString();
            }
        } catch (const db::DatabaseError& e) {
            // Only the key may refuse: any other failure would hide what is being compared.
            out = e.message().contains(QLatin1String("foreign key"), Qt::CaseInsensitive) ? "refused" : "failed: " + e.message().toStdString();
        }
        c.rollback();
        return out;
    };
    auto onFile = db::findDriver(QStringLiteral("SQLITE"))->open({QStringLiteral("SERVER NAME=") + PgDemoData::file()});
    auto onServer = db::findDriver(QStringLiteral("POSTGRESQL"))->open({QStringLiteral("SERVER NAME=") + server->url()});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.write);
        const std::string fileOutcome = run(*onFile, k);
        EXPECT_EQ(fileOutcome == "refused", k.refused) << fileOutcome;
        EXPECT_NE(fileOutcome.rfind("changed 0", 0), 0u) << "the case changes nothing";
        EXPECT_EQ(run(*onServer, k), fileOutcome);
    }
}

} // namespace
