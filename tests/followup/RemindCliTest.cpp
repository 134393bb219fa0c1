// followup-cli remind against a real SMTP server: what it prints, a server that refuses one message, the next
// runs, and two runs at once sending each message once. On the file and on the server alike.
#include "ReminderFixture.h"
#include "SmtpPeer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <thread>

using namespace followuptest;
using namespace smtptest;

namespace {

// A child that crashes is reported as -1, a code that none of the expectations ask for, so it
// can't pass for a run that ended by itself with 0 or 1.
struct RunResult {
    int exitCode = -1;
    QString out, err;
};

// Drives the built followup-cli as a child process and judges it from outside: exit code, both
// output streams, the database and what the peer received.
class RemindCli : public ReminderFixture {
protected:
    void SetUp() override
    {
        ReminderFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here; otherwise the peer would start and the update would run on a database
        // that may not be there.
        if (HasFatalFailure() || IsSkipped())
            return;
        SmtpPeer::Config c;
        c.refuse = QStringLiteral("recusa");
        ASSERT_TRUE(peer_.start(c));
        // The port is known once the peer has started, so the start comes first and the companies
        // are pointed at it afterwards.
        mailTo(peer_.port());
        db_->close();
    }

    // Every call builds its own process and environment and changes no member, which is what lets
    // twoRunsAtOnceSendEachMessageOnce call it from two threads. The extra options go after the
    // fixed ones.
    RunResult remind(const QStringList& options = {}, const QString& user = QStringLiteral("COMPRADOR")) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLLOWUP_MAIL_CONNECT_TIMEOUT"), QStringLiteral("5"));
        // Dropped from the inherited environment so that a value set for the test process doesn't
        // reach the child; the day comes from --today.
        env.remove(QStringLiteral("FOLLOWUP_NOW"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI),
                QStringList{"remind", "--db", databaseName(), "--user", user, "--today", "15/06/2025"} + options);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Each line and level held by a message that was sent or queued, once.
    QStringList sentLines() const
    {
        // Ids up to 7 are the seeded history, so they are left out. There is no DISTINCT: a line
        // recorded by two runs would appear twice and break the comparison.
        return rows(QStringLiteral("SELECT LI.ID_ITEM_COMPRA || '/' || LI.NIVEL FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM LI"
                                   " JOIN ORVIK_MAT__LEMBRETE_FOLLOW_UP L ON L.ID_LEMBRETE_FOLLOW_UP = LI.ID_LEMBRETE_FOLLOW_UP"
                                   " WHERE L.SITUACAO IN ('E', 'F') AND L.ID_LEMBRETE_FOLLOW_UP > 7 ORDER BY 1"));
    }

    SmtpPeer peer_;
};

TEST_F(RemindCli, dryRunListsWhatWouldGoAndChangesNothing)
{
    const QString before = dump();
    const RunResult r = remind({"--dry-run"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The pending quantity is ordered minus received: 10 - 4 = 6 for item 1001 and 10 - 2 = 8 for
    // item 1008. The latter shows 05/06, the date of its first open delivery, not its order's
    // 01/06.
    EXPECT_EQ(r.out.toStdString(),
              "Empresa 1, fornecedor 200 Fornecedora A, nível 1: 4 linha(s) - e-mail para vendas@fornecedora.com.br\n"
              "  Ordem 2025/101 (documento D101) - Parafuso: pendente 6,00 UN, previsão de entrega 10/06/2025\n"
              "  Ordem 2025/105 (documento D105) - Parafuso: pendente 1,00 UN, previsão de entrega 17/06/2025\n"
              "  Ordem 2025/106 (documento D106) - Parafuso: pendente 8,00 UN, previsão de entrega 05/06/2025\n"
              "  Ordem 2025/108 (documento D108) - Parafuso: pendente 5,00 UN, previsão de entrega 01/06/2025\n"
              "Empresa 1, fornecedor 200 Fornecedora A, nível 2: 1 linha(s) - e-mail para vendas@fornecedora.com.br "
              "(cópia compras@alfa.com.br)\n"
              "  Ordem 2025/108 (documento D108) - Parafuso: pendente 2,00 UN, previsão de entrega 01/06/2025\n"
              "Empresa 1, fornecedor 200 Fornecedora A, nível 3: 1 linha(s) - e-mail para vendas@fornecedora.com.br "
              "(cópia compras@alfa.com.br;gerente@alfa.com.br)\n"
              "  Ordem 2025/108 (documento D108) - Parafuso: pendente 3,00 UN, previsão de entrega 01/06/2025\n"
              "Empresa 1, fornecedor 201 Fornecedora B, nível 1: 1 linha(s) - e-mail para recusa@fornecedorb.com.br\n"
              "  Ordem 2025/201 (documento D201) - Parafuso: pendente 4,00 UN, previsão de entrega 01/06/2025\n"
              "Empresa 2, fornecedor 202 Fornecedora C, nível 1: 1 linha(s) - fila de notificações para "
              "compras@fornecedorc.com.br (cópia gerente@beta.com.br)\n"
              "  Ordem 2025/301 (documento D301) - Parafuso: pendente 5,00 UN, previsão de entrega 10/06/2025\n"
              "5 lembrete(s) a enviar em 15/06/2025\n");
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(peer_.messages().isEmpty());

    // A user who may not change orders may list them, not send them.
    EXPECT_EQ(remind({"--dry-run"}, QStringLiteral("ESTAGIARIO")).exitCode, 0);
    // ESTAGIARIO is seeded with NO_UPDATE 1, so the same command that was accepted as a dry run
    // must now stop before anything is reserved.
    const RunResult refused = remind({}, QStringLiteral("ESTAGIARIO"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QStringLiteral("followup-cli remind: O usuário ESTAGIARIO não tem permissão para registrar lembretes.\n"));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(peer_.messages().isEmpty());
}

TEST_F(RemindCli, aRefusedMessageFailsAloneAndTheNextRunRetriesOnlyIt)
{
    RunResult r = remind();
    EXPECT_EQ(r.exitCode, 1);
    const QStringList errors = r.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Empresa 1, fornecedor 201 Fornecedora B, nível 1: 1 linha(s): "
                                                    "Problema no envio do E-mail ...")))
        << errors[0].toStdString();
    // The five messages of the dry run split into 3 + 1 + 1, and the single failure is enough for
    // exit code 1.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("3 lembrete(s) enviado(s) por e-mail, 1 na fila de notificações, 1 falha(s)\n")))
        << r.out.toStdString();
    EXPECT_EQ(peer_.messages().size(), 3);
    // Seven of the eight due lines are held. 1018 counts although it is merely queued, and 1017,
    // the line of the refused message, is missing.
    EXPECT_EQ(sentLines(), (QStringList{"1001/1", "1007/1", "1008/1", "1012/2", "1013/3", "1015/1", "1018/1"}));

    // The supplier's address is fixed: the next run sends its line, and only it.
    exec(QStringLiteral("UPDATE ORVIK_MAT__FORNECEDOR SET E_MAIL = 'vendas@fornecedorb.com.br' WHERE CODIGO_FORNECEDOR = 201"));
    r = remind();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Empresa 1, fornecedor 201 Fornecedora B, nível 1: 1 linha(s) - enviado por e-mail "
                                                "a vendas@fornecedorb.com.br (lembrete ")))
        << r.out.toStdString();
    // The peer keeps its messages across runs, so this is the 3 from the first run plus 1.
    ASSERT_EQ(peer_.messages().size(), 4);
    EXPECT_EQ(peer_.messages().last().rcptTos, QStringList{"vendas@fornecedorb.com.br"});

    r = remind();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("0 lembrete(s) enviado(s) por e-mail, 0 na fila de notificações, 0 falha(s)\n"));
    EXPECT_EQ(peer_.messages().size(), 4);
}

TEST_F(RemindCli, twoRunsAtOnceSendEachMessageOnce)
{
    // With the address corrected beforehand no message is refused, so any failure or missing line
    // below comes from the two runs meeting.
    exec(QStringLiteral("UPDATE ORVIK_MAT__FORNECEDOR SET E_MAIL = 'vendas@fornecedorb.com.br' WHERE CODIGO_FORNECEDOR = 201"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RunResult a, b;
        // remind() blocks until its child ends, so each run needs a thread of its own to overlap.
        // Each thread writes its own result, and both are joined before the results are read.
        std::thread first([&] { a = remind(); });
        std::thread second([&] { b = remind(); });
        first.join();
        second.join();
        // The run that finds a message already taken by the other must still end with 0; losing
        // that race is not a failure.
        EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
        EXPECT_EQ(b.exitCode, 0) << b.err.toStdString();
        // A total over both rounds, not a count per round: four mailed messages, with company 2's
        // queued one counted separately below.
        EXPECT_EQ(peer_.messages().size(), 4);
        EXPECT_EQ(sentLines(), (QStringList{"1001/1", "1007/1", "1008/1", "1012/2", "1013/3", "1015/1", "1017/1", "1018/1"}));
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ORVIK__NOTIFICACAO")), QStringLiteral("1"));
        // A second round later the same day finds nothing due.
    }
}

} // namespace
