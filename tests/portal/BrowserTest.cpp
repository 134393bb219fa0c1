// The whole loop as people do it: the buyer's pending-orders e-mail (followup-cli send-pending) reaches a
// real SMTP server on 127.0.0.1 with a link; headless Chromium opens that link and the supplier answers with
// mouse and keys; the detail then shows the order in bold with its waiting answer, and the buyer's
// acceptance (followup-cli proposals) moves the order's expected date to the answered one.
#include "tests/portal/PortalFixture.h"
#include "tests/portal/PortalProcess.h"

#include "tests/portal/SupplierDetail.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"

#include <QFile>
#include <QLineEdit>

using namespace portaltest;

namespace {

struct Finished {
    int exitCode = -1;
    QString out, err;
};

Finished runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOLLOWUP_NOW"), QString::fromLatin1(kFixtureNow));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(180000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

using PortalBrowser = PortalFixture;

TEST_F(PortalBrowser, theSupplierAnswersFromTheMailAndTheBuyerAcceptsInTheDetail)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
        GTEST_SKIP() << "Debian's chromium is not installed";
    smtptest::SmtpPeer smtp;
    ASSERT_TRUE(smtp.start({}));
    exec(QStringLiteral("UPDATE ORVIK_FIS__EMPRESA SET E_MAIL_COMPRADOR = 'compras@alfa.com.br', SMTP = '127.0.0.1', PORTA = %1,"
                        " POP3 = 110 WHERE CODIGO_EMPRESA = 1")
             .arg(smtp.port()));
    PortalProcess portal;
    ASSERT_TRUE(portal.start(databaseName()));

    const Finished sent = runProgram(QStringLiteral(FOLLOWUP_CLI), {"send-pending", "--db", databaseName(), "--user", "COMPRADOR",
                                                               "--supplier", "105", "--orders", "2025/11"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    ASSERT_EQ(smtp.messages().size(), 1);
    static const QRegularExpression linkText(QStringLiteral("http://127\\.0\\.0\\.1:[0-9]+/r/[A-Za-z0-9_-]{43}"));
    const QString url = linkText.match(smtp.messages().first().body).captured(0);
    ASSERT_FALSE(url.isEmpty()) << smtp.messages().first().body.toStdString();

    const QString screenshot = dir_.filePath(QStringLiteral("portal.png"));
    const Finished browser = runProgram(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral(BROWSER_DRIVER), url, screenshot, "30/06/2025", "3", "Saída na segunda-feira"});
    ASSERT_EQ(browser.exitCode, 0) << browser.err.toStdString();
    EXPECT_TRUE(browser.out.contains(QStringLiteral("Resposta registrada"))) << browser.out.toStdString();
    EXPECT_TRUE(browser.out.contains(QStringLiteral("aguardando o comprador")));
    QFile shot(screenshot);
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shot.read(8).startsWith("\x89PNG"));
    if (qEnvironmentVariableIsSet("FOLLOWUP_PORTAL_SCREENSHOT"))   // how docs/portal.png is made
        QFile::copy(screenshot, qEnvironmentVariable("FOLLOWUP_PORTAL_SCREENSHOT"));

    // The detail: the order with a waiting answer in bold, and the button that lists it.
    SupplierDetail screens(QStringLiteral("105"));
    TF_Detalhe_Follow_up* detail = screens.detail;
    EXPECT_EQ(detail->B_Propostas->text(), QStringLiteral("Propostas (1)"));
    db::Query& list = detail->Q_Fornecedor;
    const int number = list.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index();
    for (int row = 0; row < list.recordCount(); ++row)
        EXPECT_EQ(detail->cxGrid3DBTableView1->cellStyle(row, 2).bold, list.valueAt(row, number).toInt() == 11) << row;

    const QString id = text(QStringLiteral("SELECT ID_PROPOSTA_ENTREGA FROM ORVIK_MAT__PROPOSTA_ENTREGA WHERE SITUACAO = 'P'"));
    ASSERT_FALSE(id.isEmpty());
    const Finished accepted = runProgram(QStringLiteral(FOLLOWUP_CLI), {"proposals", "--db", databaseName(), "--user", "COMPRADOR", "--accept", id});
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
    screens.overview.OpenFornecedor(*screens.detail, false);
    ASSERT_TRUE(list.locate({QStringLiteral("NUMERO_ORDEM_COMPRA")}, {11}));
    EXPECT_EQ(list.fieldByName(QStringLiteral("PREVISAO_ENTREGA")).asDateTime().date(), QDate(2025, 6, 30));
    EXPECT_EQ(detail->B_Propostas->text(), QStringLiteral("Propostas"));
}
