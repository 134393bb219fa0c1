// The follow-up figures of the command-line tool on both engines, from the same demo database: the
// overview, a supplier's detail, an order's items and the report's rows as csv, byte for byte. Both engines
// keep measures at their scale and add them in decimal, and the listings print numbers at the scale they
// show and end their order with the row's key. The detail's ID is the row's address (Oracle's ROWID),
// which every engine writes its own way; it only has to be there.
#include "tests/postgres/DemoOnServer.h"
#include <QProcess>
#include <gtest/gtest.h>
#include <cmath>
#include <thread>
#include <vector>

namespace {

class PgFollowUpFigures : public pgtest::DemoOnServer<PgFollowUpFigures> {
public:
    static constexpr int kSeed = 11;
    static inline const QString kPassword = QStringLiteral("senha-dos-compradores");

protected:
    // The command's exit code and standard error.
    static std::pair<int, QString> attempt(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), kPassword);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI), args);
        if (!p.waitForFinished(120000))
            return {-1, QStringLiteral("timeout")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    // The command's standard output; the server's buyers log in with their password from the environment.
    static QString run(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), kPassword);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI), args);
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << args.join(u' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Both engines' output of one command; --db is added per engine.
    static void expectSameFigures(const QStringList& args, const QString& outFile = {})
    {
        auto output = [&](const QString& database, const QString& suffix) {
            QStringList a = args;
            a << QStringLiteral("--db") << database;
            if (outFile.isEmpty())
                return run(a);
            const QString path = dir->filePath(outFile + suffix);
            run(a << QStringLiteral("--out") << path);
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return QString::fromUtf8(f.readAll());
        };
        const QStringList fromFile = output(file(), QStringLiteral(".file")).split(u'\n');
        const QStringList fromServer = output(pgtest::withoutUser(server->url()), QStringLiteral(".server")).split(u'\n');
        SCOPED_TRACE(args.join(u' ').toStdString());
        ASSERT_GT(fromFile.size(), 2);
        ASSERT_EQ(fromServer.size(), fromFile.size());
        const int address = int(fromFile[0].split(u',').indexOf(QStringLiteral("ID")));
        // The row address is the first column where there is one; "(page,item)" on the server.
        auto withoutAddress = [&](QString line) {
            if (address == 0)
                line = line.mid(line.startsWith(u'"') ? line.indexOf(QLatin1String("\","), 1) + 2 : line.indexOf(u',') + 1);
            return line;
        };
        ASSERT_TRUE(address <= 0);
        ASSERT_EQ(fromServer[0], fromFile[0]);
        int differing = 0;
        for (int line = 1; line < fromFile.size(); ++line) {
            const QString fileLine = withoutAddress(fromFile[line]), serverLine = withoutAddress(fromServer[line]);
            if (fileLine != serverLine && ++differing <= 5)
                ADD_FAILURE() << "line " << line << "\n  file:   " << fileLine.toStdString() << "\n  server: "
                              << serverLine.toStdString();
        }
        EXPECT_EQ(differing, 0);
    }
};

// Every demo user sees on the server what he sees on the file: his companies decide, through the server's
// own rights function and its row policies.
TEST_F(PgFollowUpFigures, OverviewOfEveryDemoUser)
{
    for (const char* user : {"COMPRADOR", "ESTAGIARIO", "GERENTE", "COMPRADOR_SUL", "CONSULTA"})
        expectSameFigures({QStringLiteral("overview"), QStringLiteral("--user"), QString::fromLatin1(user), QStringLiteral("--format"),
                           QStringLiteral("csv")});
}

TEST_F(PgFollowUpFigures, DetailOfSuppliers)
{
    // Supplier 5 has orders of company 2 too, which COMPRADOR_SUL may use.
    for (const auto& [user, supplier] : {std::pair{"COMPRADOR", "1"}, {"COMPRADOR", "5"}, {"COMPRADOR_SUL", "5"}})
        expectSameFigures({QStringLiteral("detail"), QStringLiteral("--user"), QString::fromLatin1(user), QStringLiteral("--supplier"),
                           QString::fromLatin1(supplier), QStringLiteral("--from"), QStringLiteral("01/01/2023"),
                           QStringLiteral("--to"), QStringLiteral("15/06/2025"), QStringLiteral("--format"), QStringLiteral("csv")});
}

TEST_F(PgFollowUpFigures, ItemsOfOrders)
{
    // The first orders of the showcase supplier and of a supplier with many orders, as the detail lists them.
    for (const char* supplier : {"1", "5"}) {
        const QStringList detail = run({QStringLiteral("detail"), QStringLiteral("--db"), file(), QStringLiteral("--user"),
                                        QStringLiteral("COMPRADOR"), QStringLiteral("--supplier"), QString::fromLatin1(supplier),
                                        QStringLiteral("--from"), QStringLiteral("01/01/2023"), QStringLiteral("--to"),
                                        QStringLiteral("15/06/2025"), QStringLiteral("--format"), QStringLiteral("csv")})
                                       .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GT(detail.size(), 1);
        const QStringList header = detail[0].split(u',');
        const int year = int(header.indexOf(QStringLiteral("ANO_ORDEM_COMPRA")));
        const int number = int(header.indexOf(QStringLiteral("NUMERO_ORDEM_COMPRA")));
        ASSERT_GE(year, 0);
        for (int row = 1; row < std::min<int>(int(detail.size()), 4); ++row) {
            const QStringList cells = detail[row].split(u',');
            expectSameFigures({QStringLiteral("detail"), QStringLiteral("--user"), QStringLiteral("COMPRADOR"), QStringLiteral("--supplier"),
                               QString::fromLatin1(supplier), QStringLiteral("--items"),
                               cells.value(year) + u'/' + cells.value(number), QStringLiteral("--format"), QStringLiteral("csv")});
        }
    }
}

TEST_F(PgFollowUpFigures, ReportRows)
{
    for (const char* layout : {"synthetic", "analytic"})
        expectSameFigures({QStringLiteral("report"), QStringLiteral("--user"), QStringLiteral("COMPRADOR"), QStringLiteral("--layout"),
                           QString::fromLatin1(layout), QStringLiteral("--format"), QStringLiteral("csv")},
                          QStringLiteral("pendentes-%1.csv").arg(QString::fromLatin1(layout)));
}

// Several buyers' processes add deliveries to one item at once: each waits for the other's write, the
// item's deliveries never exceed its ordered quantity, and the ones that would are refused with the rule's
// message, nothing else.
TEST_F(PgFollowUpFigures, DeliveriesAddedAtOnceNeverExceedTheItem)
{
    PGconn* pg = PQconnectdb(server->url().toUtf8().constData());
    ASSERT_EQ(PQstatus(pg), CONNECTION_OK);
    PGresult* r = PQexec(pg, "SELECT i.id_item_compra, i.quantidade::int, o.ano_ordem_compra, o.numero_ordem_compra"
                             "  FROM orvik_mat.item_compra i JOIN orvik_mat.ordem_compra o"
                             "    ON o.ano_ordem_compra = i.ano_ordem_compra AND o.numero_ordem_compra = i.numero_ordem_compra"
                             " WHERE o.data_baixa IS NULL AND i.quantidade BETWEEN 3 AND 6 AND i.quantidade = trunc(i.quantidade)"
                             "   AND NOT EXISTS (SELECT 1 FROM orvik_mat.item_compra_entrega_futura e WHERE e.id_item_compra = i.id_item_compra)"
                             " ORDER BY i.id_item_compra LIMIT 1");
    ASSERT_EQ(PQntuples(r), 1) << PQresultErrorMessage(r);
    const QString item = QString::fromUtf8(PQgetvalue(r, 0, 0));
    const int ordered = QByteArray(PQgetvalue(r, 0, 1)).toInt();
    const QString order = QStringLiteral("%1/%2").arg(QString::fromUtf8(PQgetvalue(r, 0, 2)), QString::fromUtf8(PQgetvalue(r, 0, 3)));
    PQclear(r);

    const int writers = ordered + 3;
    std::vector<std::pair<int, QString>> results(static_cast<size_t>(writers), {0, QString()});
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            results[size_t(w)] = attempt({QStringLiteral("deliveries"), QStringLiteral("--db"), pgtest::withoutUser(server->url()),
                                          QStringLiteral("--user"), QStringLiteral("COMPRADOR"), QStringLiteral("--order"), order,
                                          QStringLiteral("--add"), QStringLiteral("--item"), item, QStringLiteral("--quantity"),
                                          QStringLiteral("1"), QStringLiteral("--date"), QStringLiteral("20/07/2025")});
        });
    for (auto& t : threads)
        t.join();
    int added = 0;
    for (const auto& [code, err] : results) {
        if (code == 0)
            ++added;
        else
            EXPECT_TRUE(err.contains(QStringLiteral("não pode ultrapassar a quantidade"))) << err.toStdString();
    }
    EXPECT_EQ(added, ordered);
    r = PQexec(pg, QStringLiteral("SELECT count(*), sum(quantidade) FROM orvik_mat.item_compra_entrega_futura WHERE id_item_compra = %1")
                       .arg(item).toUtf8().constData());
    EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 0)).toInt(), ordered);
    EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 1)).toDouble(), double(ordered));
    PQclear(r);
    PQfinish(pg);
}

} // namespace
