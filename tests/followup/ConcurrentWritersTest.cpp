// Several users writing orders off and reopening them at the same time, each in a process of its own, while
// another reads the overview: every command succeeds (writers wait for each other instead of failing) and
// every order ends in the state its last command left. On the file and on the server alike.
#include "FollowUpFixture.h"
#include <QProcess>
#include <atomic>
#include <thread>
#include <vector>

using namespace followuptest;

namespace {

// Runs followup-cli once; the failure's message when it fails, empty when it succeeds.
QString runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FOLLOWUP_CLI), args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("timeout: ") + args.join(QLatin1Char(' '));
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return QString::fromUtf8(p.readAllStandardError()).trimmed() + QStringLiteral(" (") + args.join(QLatin1Char(' ')) + QLatin1Char(')');
}

class ConcurrentWriters : public FollowUpFixture {};

TEST_F(ConcurrentWriters, writeOffsAndReopensQueueWhileTheOverviewReads)
{
    // Each writer owns one pending order with two entry notes whose divergences come from the order, so a
    // write-off re-validates and closes notes (a block that reads, then writes) before writing the order.
    const QList<int> orders = {1, 6, 11, 12};
    QString sql;
    int seq = 0;
    for (int order : orders) {
        for (int n = 0; n < 2; ++n) {
            ++seq;
            sql += QStringLiteral("INSERT INTO ORVIK_MAT__NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                                  " NUMERO_NOTA, SITUACAO) VALUES (%1, 1, 100, %1, 'A');"
                                  "INSERT INTO ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, ORIGEM)"
                                  " VALUES (%1, %1, 'OC');"
                                  "INSERT INTO ORVIK_MAT__ORDEM_COMPRA_ENTREGUE VALUES (2025, %2, %1);")
                       .arg(seq)
                       .arg(order);
        }
    }
    exec(sql);
    db_->close();

    const int rounds = 6;   // write-off and reopen per round, per writer
    std::vector<QStringList> failures(orders.size() + 1);
    std::atomic<int> writersLeft{int(orders.size())};
    std::atomic<int> reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < orders.size(); ++w) {
        threads.emplace_back([&, w] {
            const QString order = QStringLiteral("2025/%1").arg(orders[w]);
            for (int i = 0; i < rounds; ++i) {
                for (const QStringList& args :
                     {QStringList{"write-off", "--db", databaseName(), "--user", "COMPRADOR", "--order", order, "--justification", "rodada"},
                      QStringList{"reopen", "--db", databaseName(), "--user", "COMPRADOR", "--order", order}}) {
                    const QString failure = runCli(args);
                    if (!failure.isEmpty())
                        failures[w] << failure;
                }
            }
            --writersLeft;
        });
    }
    threads.emplace_back([&] {
        while (writersLeft > 0) {
            const QString failure = runCli({"overview", "--db", databaseName(), "--user", "COMPRADOR", "--format", "csv"});
            if (!failure.isEmpty())
                failures.back() << failure;
            ++reads;
        }
    });
    for (std::thread& t : threads)
        t.join();

    QStringList all;
    for (const QStringList& f : failures)
        all << f;
    EXPECT_TRUE(all.isEmpty()) << all.size() << " of " << orders.size() * rounds * 2 + reads << " commands failed:\n"
                               << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(reads.load(), 0);
    // Every order was reopened last; its notes were closed by its first write-off and stay closed.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE DATA_BAIXA IS NOT NULL"), QStringLiteral("2"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__NOTA_ENTRADA WHERE SITUACAO = 'F' AND USUARIO_BAIXA_DIVERGENCIA = 'COMPRADOR'"
                   " AND JUSTIFICATIVA_BAIXA_DIVERGEN = 'RODADA' AND DATA_VALIDACAO IS NOT NULL"),
              QString::number(seq));
    if (!onServer()) {
        EXPECT_EQ(text("PRAGMA integrity_check"), QStringLiteral("ok"));
    }
}

} // namespace
