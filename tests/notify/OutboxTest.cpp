// The sending service against a real SMTP server: queued notifications go out with their attachments and
// are marked sent; a failure is recorded and retried; two senders at once send each notification once.
#include "NotifyFixture.h"
#include "SmtpPeer.h"
#include "notify/data/Outbox.h"
#include "platform/mail/Cipher.h"
#include "platform/mail/Options.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace notifytest;
using namespace smtptest;

namespace {

// Serves as the server's login, as the company's sender address and as the sender of each queued
// notification.
const QString kUser = QStringLiteral("compras@empresa.com.br");
const QString kPassword = QStringLiteral("segredo-do-comprador");

// Each test starts with both companies pointing at one running server that requires STARTTLS and a
// login, and breaks or limits that setup as it needs.
class Outbox : public NotifyFixture {
protected:
    // The order matters: the base class creates the folder that receives the certificate, the
    // server needs the certificate, and the companies need the server's port. The options, with
    // their key file, are in place before the first mail::Encrypt.
    void SetUp() override
    {
        NotifyFixture::SetUp();
        ASSERT_TRUE(cert_.make(dir_.path()));
        // Values follow the order of Config: certificate, key, user, password, no refused
        // recipient, any free port.
        ASSERT_TRUE(peer_.start({cert_.cert, cert_.key, kUser, kPassword, {}, 0}));
        options_.caFile = cert_.cert;
        options_.keyFile = dir_.filePath(QStringLiteral("chave/mail.key"));
        options_.connectTimeoutSeconds = 5;
        options_.timeoutSeconds = 10;
        mail::setOptions(options_);
        configureCompany(1, peer_.port(), mail::Encrypt(kPassword));
        configureCompany(2, peer_.port(), mail::Encrypt(kPassword));
    }
    void TearDown() override
    {
        // Puts the default options back, so that paths into this test's folder do not carry over
        // to the next test.
        mail::setOptions(mail::Options{});
        NotifyFixture::TearDown();
    }

    // Overwrites the company's whole SMTP setup, so a test can call it again to break or mend a
    // server. The host is 'localhost' to match the certificate, and storedPassword must already be
    // encrypted. Values are pasted into the SQL, so none may contain a quote.
    void configureCompany(int company, int port, const QString& storedPassword)
    {
        exec(QStringLiteral("UPDATE ORVIK_FIS__EMPRESA SET E_MAIL_COMPRADOR = '%1', SMTP = 'localhost', PORTA = %2,"
                            " POSSUI_CONEXAO_SEGURA_SSL = 1, UTILIZA_AUTENTICACAO_SERVIDOR = 1, GRAVAR_SENHA_AUTENTICACAO = 1,"
                            " SENHA_AUTENTICACAO = '%3' WHERE CODIGO_EMPRESA = %4")
                 .arg(kUser)
                 .arg(port)
                 .arg(storedPassword)
                 .arg(company));
    }

    // A queued notification with attachments given as name and content.
    void queue(int id, int company, const QString& to, const QList<QPair<QString, QByteArray>>& files = {})
    {
        // The first arg() replaces all three %1, so id 1 gets the subject "Notificação 1" and the
        // message "Mensagem ção 1". Passing kUser and to in one call keeps a percent sign in the
        // first from being taken as a marker for the second. ENVIADO 0 leaves the row waiting to
        // be sent.
        exec(QStringLiteral("INSERT INTO ORVIK__NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, TIPO,"
                            " REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, CODIGO_EMPRESA)"
                            " VALUES (%1, 2, 45823, 'E', '%2', '%3', 'Notificação %1', 'Mensagem ção %1', 0, %4)")
                 .arg(id)
                 .arg(kUser, to)
                 .arg(company));
        // Derives attachment ids from the notification: id 1 gives 101, 102 and id 2 gives 201,
        // 202, so they stay distinct up to 100 files each. The content goes in as a hex blob
        // literal, which carries bytes of any value.
        int attachment = id * 100;
        for (const auto& [name, content] : files)
            exec(QStringLiteral("INSERT INTO ORVIK__NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
                                " VALUES (%1, %2, X'%3', '%4')")
                     .arg(++attachment)
                     .arg(id)
                     .arg(QString::fromLatin1(content.toHex()), name));
    }

    // One text per notification: "1|0|1||" is id 1, not sent, one attempt, no send date, no
    // reservation. The date is reduced to 'data' because its value changes from run to run.
    QStringList state() const
    {
        return rows("SELECT ID_NOTIFICACAO, ENVIADO, TENTATIVAS_ENVIO, CASE WHEN DATA_ENVIO IS NULL THEN '' ELSE 'data' END,"
                    " RESERVA_ENVIO FROM ORVIK__NOTIFICACAO ORDER BY ID_NOTIFICACAO");
    }

    TestCertificate cert_;
    SmtpPeer peer_;
    mail::Options options_;
};

// Three runs over the same queue: all fail, all succeed after the settings are mended, and the
// last finds nothing to do.
TEST_F(Outbox, sendsMarksAndRetriesWhatFailed)
{
    // 9 bytes of header and 5000 bytes of 0xA7, which is not valid UTF-8, so the attachment
    // arrives intact only if it is handled as binary.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(5000, '\xA7');
    queue(1, 1, QStringLiteral("vendas@alfa.com.br;compras2@alfa.com.br"),
          {{QStringLiteral("PENDENCIAS.PDF"), pdf}, {QStringLiteral("lista.txt"), "ítens"}});
    queue(2, 2, QStringLiteral("fin@beta.com.br"));
    configureCompany(2, closedPort(), mail::Encrypt(kPassword));   // company 2's server is down
    queue(3, 2, QStringLiteral("gama@gama.com.br"));
    // Company 1 has no remembered password: notification 1 cannot go either.
    exec("UPDATE ORVIK_FIS__EMPRESA SET SENHA_AUTENTICACAO = NULL WHERE CODIGO_EMPRESA = 1");
    QStringList progress;
    notify::OutboxRun run;
    run.progress = [&](const QString& l) { progress << l; };
    notify::OutboxResult r = notify::sendQueued(run);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.failed, 3);
    EXPECT_TRUE(peer_.messages().isEmpty());
    // Notification 1 counts an attempt although its failure is a missing password, not a refused
    // connection. The empty last column shows that the reservation is given up after a failure,
    // which leaves the row free for the next run.
    EXPECT_EQ(state(), (QStringList{"1|0|1||", "2|0|1||", "3|0|1||"}));
    const QStringList errors = rows("SELECT ERRO_ENVIO FROM ORVIK__NOTIFICACAO ORDER BY ID_NOTIFICACAO");
    EXPECT_TRUE(errors[0].contains(QStringLiteral("não tem a senha lembrada"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("Não foi possível conectar"))) << errors[1].toStdString();
    // The password must appear neither in the errors stored in the database nor in the progress
    // lines.
    for (const QString& e : errors + progress)
        EXPECT_FALSE(e.contains(kPassword)) << e.toStdString();
    ASSERT_EQ(progress.size(), 3);
    EXPECT_TRUE(progress[0].startsWith(QStringLiteral("notificação 1: não enviada: "))) << progress[0].toStdString();

    // The servers are mended: the next run delivers everything once and clears the failures.
    configureCompany(1, peer_.port(), mail::Encrypt(kPassword));
    configureCompany(2, peer_.port(), mail::Encrypt(kPassword));
    r = notify::sendQueued(run);
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(r.failed, 0);
    // The attempt counter goes on from the failed run, so a success on the second try reads 2.
    EXPECT_EQ(state(), (QStringList{"1|1|2|data|", "2|1|2|data|", "3|1|2|data|"}));
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK__NOTIFICACAO WHERE ERRO_ENVIO IS NOT NULL"), QStringLiteral("0"));
    const auto got = peer_.messages();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].subject, QStringLiteral("Notificação 1"));
    // The semicolon list becomes two recipients of one message, so three notifications still make
    // three messages.
    EXPECT_EQ(got[0].rcptTos, (QStringList{"vendas@alfa.com.br", "compras2@alfa.com.br"}));
    EXPECT_TRUE(got[0].tls && got[0].authenticated);
    ASSERT_EQ(got[0].attachments.size(), 2);
    EXPECT_EQ(got[0].attachments[0].name, QStringLiteral("PENDENCIAS.PDF"));
    EXPECT_EQ(got[0].attachments[0].content, pdf);
    EXPECT_EQ(got[0].attachments[1].content, QByteArray("ítens"));

    // Nothing is left to send.
    EXPECT_EQ(notify::sendQueued(run).sent, 0);
    EXPECT_EQ(peer_.messages().size(), 3);
}

TEST_F(Outbox, onlyTheUsersCompaniesAndAtMostTheLimit)
{
    // Ids 1 to 3 belong to company 1 and id 4 to company 2, which LIMITADO may not use.
    for (int id = 1; id <= 4; ++id)
        queue(id, id <= 3 ? 1 : 2, QStringLiteral("destino%1@alfa.com.br").arg(id));
    open(QStringLiteral("LIMITADO"));
    notify::OutboxRun run;
    run.limit = 2;
    EXPECT_EQ(notify::sendQueued(run).sent, 2);
    // A limit of 0 means no limit: after the two sent above, only notification 3 is left for this
    // user. Notification 4 keeps 0 attempts, so it was passed over, not tried and failed.
    run.limit = 0;
    EXPECT_EQ(notify::sendQueued(run).sent, 1);
    EXPECT_EQ(state(), (QStringList{"1|1|1|data|", "2|1|1|data|", "3|1|1|data|", "4|0|0||"}));
}

#ifdef FOLLOWUP_CLI
TEST_F(Outbox, twoSendersAtOnceSendEachNotificationOnce)
{
    const int count = 24;
    for (int id = 1; id <= count; ++id)
        queue(id, 1, QStringLiteral("destino%1@alfa.com.br").arg(id), {{QStringLiteral("a%1.txt").arg(id), QByteArray(200, 'a')}});
    db_->close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The children do not share the options set in this process, so the paths travel in the
    // environment. The key file has to be the one in force when SetUp encrypted the passwords.
    env.insert(QStringLiteral("FOLLOWUP_MAIL_CA_FILE"), options_.caFile);
    env.insert(QStringLiteral("FOLLOWUP_MAIL_KEY_FILE"), options_.keyFile);
    QProcess a, b;
    // Both are started before either is waited for, so that their runs can overlap.
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(FOLLOWUP_CLI), {"notifications", "--send", "--db", databaseName(), "--user", "COMPRADOR"});
    }
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        // The streamed text is evaluated only when the check fails, so on success stderr is still
        // unread for the count below.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const QString errA = QString::fromUtf8(a.readAllStandardError()), errB = QString::fromUtf8(b.readAllStandardError());
    // How the 24 sends are shared between the two processes is left open; only the sum is fixed.
    EXPECT_EQ(errA.count(QStringLiteral(": enviada a ")) + errB.count(QStringLiteral(": enviada a ")), count);

    QStringList subjects;
    for (const Received& m : peer_.messages())
        subjects << m.subject;
    // Arrival order is not fixed, so both lists are sorted as text, where "Notificação 10" comes
    // before "Notificação 2". A message sent twice would show as an extra entry.
    subjects.sort();
    QStringList expected;
    for (int id = 1; id <= count; ++id)
        expected << QStringLiteral("Notificação %1").arg(id);
    expected.sort();
    EXPECT_EQ(subjects, expected);
    // One attempt on each row shows that neither sender tried a notification the other had taken.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK__NOTIFICACAO WHERE ENVIADO = 1 AND TENTATIVAS_ENVIO = 1 AND RESERVA_ENVIO IS NULL"),
              QString::number(count));

    QProcess list;
    list.start(QStringLiteral(FOLLOWUP_CLI), {"notifications", "--db", databaseName(), "--user", "COMPRADOR", "--format", "csv"});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // A header and one line for each notification.
    ASSERT_EQ(lines.size(), count + 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ID,EMPRESA,CRIACAO")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",ENVIADA,")));
}
#endif

} // namespace
