// Sending through a real SMTP server: STARTTLS with a certificate made by the test, login, MIME with
// UTF-8 texts and binary attachments; and the ways a send fails, each within the time-out and without
// the password in the error.
#include "SmtpPeer.h"
#include "platform/mail/Mail.h"

#include <QElapsedTimer>
#include <QFile>
#include "tests/framework/Printers.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace smtptest;

namespace {

const QString kUser = QStringLiteral("compras@alfa.com.br");
const QString kPassword = QStringLiteral("s3nh@-Secreta!");

// Runs a local SMTP server that accepts one login and uses a certificate made for the test.
class SecureServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The certificate files must exist before the server starts, because it is given their
        // paths.
        ASSERT_TRUE(cert_.make(dir_.path()));
        ASSERT_TRUE(peer_.start({cert_.cert, cert_.key, kUser, kPassword, {}, 0}));
        // The test certificate doubles as the trusted CA file, so the certificate check stays on
        // and still succeeds.
        options_.caFile = cert_.cert;
        options_.connectTimeoutSeconds = 5;
        options_.timeoutSeconds = 5;
    }

    mail::Server server(const QString& password = kPassword) const
    {
        // The port is asked from the running peer at each call, so the server must have been
        // started.
        return {QStringLiteral("localhost"), peer_.port(), true, true, kUser, password};
    }

    QTemporaryDir dir_;
    TestCertificate cert_;
    SmtpPeer peer_;
    mail::Options options_;
};

// Returns 768 bytes, the values 0 to 255 three times over. They include NUL, CR and LF, which a
// transfer treating the data as text would damage.
QByteArray everyByte()
{
    QByteArray b;
    for (int i = 0; i < 3 * 256; ++i)
        b.append(char(i % 256));
    return b;
}

TEST_F(SecureServer, messageArrivesWithItsAttachmentsByteForByte)
{
    mail::Message m;
    m.from = kUser;
    // One list entry holds two addresses separated by a semicolon; the server must see two
    // separate recipients.
    m.to = {QStringLiteral("vendas@fornecedor.com.br; financeiro@fornecedor.com.br")};
    m.subject = QStringLiteral("Pendências de entrega — ordens atrasadas e abertas, confirmação até sexta-feira ✓");
    m.body = QStringLiteral("Prezado Fornecedor\n\nSegue o arquivo PENDENCIAS.PDF com as ordens que estão pendentes.\nAção: responder.");
    const QByteArray pdf = "%PDF-1.4\n\xE2\xE3\xCF\xD3\n" + everyByte();
    // The 70000 equal bytes contain no line break, far beyond the 998 characters SMTP allows in a
    // line, so the content arrives intact only if it is encoded.
    const QByteArray sheet = QByteArray(70000, 'x') + everyByte();
    m.attachments = {{QStringLiteral("PENDENCIAS.PDF"), pdf}, {QStringLiteral("itens.bin"), sheet}};

    const mail::SendResult r = mail::send(server(), m, options_);
    ASSERT_TRUE(r.sent) << r.error.toStdString();
    const auto got = peer_.messages();
    ASSERT_EQ(got.size(), 1);
    const Received& g = got.first();
    EXPECT_TRUE(g.tls);
    EXPECT_TRUE(g.authenticated);
    EXPECT_EQ(g.mailFrom, kUser);
    EXPECT_EQ(g.rcptTos, (QStringList{"vendas@fornecedor.com.br", "financeiro@fornecedor.com.br"}));
    EXPECT_EQ(g.subject, m.subject);
    // Mail travels with CRLF line ends, so these are turned back and outer white space is dropped
    // before comparing.
    EXPECT_EQ(QString(g.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(), m.body);
    ASSERT_EQ(g.attachments.size(), 2);
    EXPECT_EQ(g.attachments[0].name, QStringLiteral("PENDENCIAS.PDF"));
    EXPECT_EQ(g.attachments[0].type, QStringLiteral("application/pdf"));
    EXPECT_EQ(g.attachments[0].content, pdf);
    EXPECT_EQ(g.attachments[1].name, QStringLiteral("itens.bin"));
    EXPECT_EQ(g.attachments[1].content, sheet);
    EXPECT_FALSE(g.raw.contains(kPassword.toUtf8()));
}

// A line break inside the subject would end that header and let the rest of the text pass as a Bcc
// header with another recipient.
TEST_F(SecureServer, typedLineBreaksCannotAddHeaders)
{
    mail::Message m;
    m.from = kUser;
    m.to = {QStringLiteral("vendas@fornecedor.com.br")};
    m.subject = QStringLiteral("Assunto\r\nBcc: intruso@fora.com");
    m.body = QStringLiteral("texto");
    ASSERT_TRUE(mail::send(server(), m, options_).sent);
    const auto got = peer_.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().rcptTos, QStringList{"vendas@fornecedor.com.br"});
    // Only a Bcc at the start of a line is a header, so the words may still occur within the
    // subject.
    EXPECT_FALSE(got.first().raw.contains("\r\nBcc:"));
}

// Runs a table of failing set-ups, each with the part of the error text it must show. For each one
// the result, the text, the absence of the password and the elapsed time are checked.
TEST_F(SecureServer, failuresAreClearTimelyAndNeverShowThePassword)
{
    SilentServer silent;
    const int closed = closedPort();
    struct Case {
        const char* name;
        mail::Server server;
        mail::Options options;
        const char* expected;
    };
    // The check stays on but the test certificate is no longer trusted, so the send has to fail at
    // the certificate.
    mail::Options noCa = options_;
    noCa.caFile.clear();
    mail::Options shortWait = options_;
    shortWait.timeoutSeconds = 2;
    // The limit that ran out is the one named, once: here the wait for the greeting.
    mail::Options shortConnect = options_;
    // With 1 s for connecting and 60 s for the rest, the expected text names 1 s: waiting for the
    // greeting counts as part of connecting.
    shortConnect.connectTimeoutSeconds = 1;
    shortConnect.timeoutSeconds = 60;
    const Case cases[] = {
        {"wrong password", server(QStringLiteral("errada-") + kPassword), options_, "recusou o usuário ou a senha"},
        {"certificate not trusted", server(), noCa, "certificado"},
        {"closed port", {QStringLiteral("127.0.0.1"), closed, true, true, kUser, kPassword}, options_,
         "Não foi possível conectar"},
        {"server never answers", {QStringLiteral("127.0.0.1"), silent.port(), true, true, kUser, kPassword}, shortWait,
         "não respondeu a tempo (limite de 2 s)."},
        {"server never greets", {QStringLiteral("127.0.0.1"), silent.port(), true, true, kUser, kPassword}, shortConnect,
         "não respondeu a tempo (limite de 1 s)."},
        {"no server configured", {QString(), 25, true, true, kUser, kPassword}, options_, "não está configurado"},
    };
    mail::Message m;
    m.from = kUser;
    m.to = {QStringLiteral("vendas@fornecedor.com.br")};
    m.subject = QStringLiteral("Teste");
    m.body = QStringLiteral("Teste");
    for (const Case& c : cases) {
        QElapsedTimer t;
        t.start();
        const mail::SendResult r = mail::send(c.server, m, c.options);
        EXPECT_FALSE(r.sent) << c.name;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.expected))) << c.name << ": " << r.error.toStdString();
        EXPECT_FALSE(r.error.contains(kPassword)) << c.name << ": " << r.error.toStdString();
        // Applies to the two time-out cases, whose expected texts end with a full stop.
        if (QByteArray(c.expected).endsWith('.')) {   // said whole, with nothing after it
            EXPECT_TRUE(r.error.endsWith(QString::fromUtf8(c.expected))) << c.name << ": " << r.error.toStdString();
        }
        // Well above the limits of 1, 2 and 5 s, but far below the 60 s of the last time-out case,
        // so waiting for the wrong limit is noticed.
        EXPECT_LT(t.elapsed(), 10000) << c.name;
    }
    EXPECT_TRUE(peer_.messages().isEmpty());
}

// Uses the same empty CA file that fails in the table above; the sole difference is
// verifyCertificate, so that setting alone makes the send succeed.
TEST_F(SecureServer, certificateCheckIsOffOnlyWhenTheSettingSaysSo)
{
    mail::Options off = options_;
    off.caFile.clear();
    off.verifyCertificate = false;
    mail::Message m;
    m.from = kUser;
    m.to = {QStringLiteral("vendas@fornecedor.com.br")};
    m.subject = QStringLiteral("Sem verificação");
    m.body = QStringLiteral("ok");
    EXPECT_TRUE(mail::send(server(), m, off).sent);
    EXPECT_EQ(peer_.messages().size(), 1);
}

TEST_F(SecureServer, enviarReadsTheFilesAndAnswersOneOnlyWhenAccepted)
{
    // Enviar takes no options argument, so the CA file and time limits must be set for the whole
    // process.
    mail::setOptions(options_);
    const QString file = dir_.filePath(QStringLiteral("PENDENCIAS.PDF"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(everyByte());
    f.close();
    // 31 characters plus 300 give 331, more than the 255 that are expected to arrive.
    const QString longSubject = QStringLiteral("Referente a Entregas Pendentes ") + QString(300, QLatin1Char('z'));
    QString error;
    // Password and attachment list vary between the calls; the rest stays fixed. The password is
    // passed twice, once for each of the two logins in the argument list.
    const auto enviar = [&](const QString& senha, const QStringList& anexos) {
        return mail::Enviar(QStringLiteral("localhost"), 110, kUser, senha, QStringLiteral("localhost"), peer_.port(), kUser,
                            senha, kUser, QString(), QStringLiteral("vendas@fornecedor.com.br"), longSubject, anexos,
                            QStringLiteral("Prezado Fornecedor\n\nSegue."), 1, 1, QString(), 0, 1, &error);
    };
    EXPECT_EQ(enviar(kPassword, {file}), 1) << error.toStdString();
    EXPECT_EQ(enviar(QStringLiteral("outra"), {file}), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("senha")));
    // A missing file stops the whole send and is named in the error; the mail does not go out
    // without it.
    EXPECT_EQ(enviar(kPassword, {dir_.filePath(QStringLiteral("sumiu.pdf"))}), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("sumiu.pdf")));

    const auto got = peer_.messages();
    // Three calls but one message: the wrong password and the missing file delivered nothing.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().subject, longSubject.left(255));
    ASSERT_EQ(got.first().attachments.size(), 1);
    EXPECT_EQ(got.first().attachments.first().name, QStringLiteral("PENDENCIAS.PDF"));
    EXPECT_EQ(got.first().attachments.first().content, everyByte());
    // Puts the process-wide defaults back so that later tests do not inherit this certificate
    // path.
    mail::setOptions(mail::Options{});
}

} // namespace
