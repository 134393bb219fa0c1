// The pending-orders e-mail from the detail, driven through its widgets against a real SMTP server: the PDF
// the supplier receives, the password dialog's paths, the retries, the notification path, and the session's
// own key list.
#include "FollowUpFixture.h"
#include "PdfText.h"
#include "tests/common/PinnedClock.h"
#include "tests/framework/Printers.h"
#include "SmtpPeer.h"
#include "tests/common/ModalDriver.h"
#include "followup/data/FollowUpStatements.h"
#include "followup/data/PendingMail.h"
#include "followup/screens/U_AutenticaSenha.h"
#include "followup/screens/U_Configuracao_Mail.h"
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/screens/U_Follow_Up.h"
#include "framework/NumEdit.h"
#include "notify/data/Outbox.h"
#include "notify/screens/U_Notify.h"
#include "platform/mail/Cipher.h"
#include "platform/mail/Options.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

using namespace followuptest;
using namespace smtptest;
using testsupport::ModalDriver;

namespace {

// Stored as both companies' E_MAIL_COMPRADOR, given to the secure peer as its user, expected as
// the sender and in the password dialog. The fixture's SQL and the command line's notification
// check spell the same address out, so a change here must reach those too.
const QString kBuyer = QStringLiteral("compras@alfa.com.br");
// The password the secure peer is configured with. Tests look for it as plain text in the stored
// column, where it must not appear, and expect mail::Decrypt to bring it back.
const QString kPassword = QStringLiteral("senha-certa-123");

// Builds a ModalDriver step for the text dialog. It confirms without editing, so whatever subject
// and body the dialog came up with are the ones that go out.
std::function<void(QWidget*)> acceptMailTexts()
{
    return [](QWidget* w) {
        // The cast gives null when some other dialog came up. ASSERT_NE then leaves just this
        // lambda: the click is skipped, but the test function itself goes on.
        auto* cfg = qobject_cast<TF_Configuracao_Mail*>(w);
        ASSERT_NE(cfg, nullptr);
        EXPECT_EQ(cfg->windowTitle(), QStringLiteral("Configuração do E-Mail Ref. Pendências do Fornecedor"));
        QTest::mouseClick(cfg->B_OK, Qt::LeftButton);
    };
}

// The password dialog: checks what it shows, types a new password when given one, confirms.
std::function<void(QWidget*)> confirmPassword(const QString& expectedShown, bool expectRemember, const QString& typed = {})
{
    // Captured by value because the step runs later, inside the click that opens the dialog, when
    // the arguments of confirmPassword no longer exist.
    return [=](QWidget* w) {
        auto* dlg = qobject_cast<TF_AutenticaSenha*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->edtEmail->text(), kBuyer);
        EXPECT_EQ(dlg->edtSenha->text(), expectedShown);
        EXPECT_EQ(dlg->cbGravaSenha->isChecked(), expectRemember);
        // With nothing typed the shown password is sent as it stands, which is how a test makes
        // several attempts with the same stale password.
        if (!typed.isEmpty()) {
            // keyClicks inserts at the cursor, so a prefilled password must go first or the new
            // one would be joined to it.
            dlg->edtSenha->clear();
            QTest::keyClicks(dlg->edtSenha, typed);
        }
        QTest::mouseClick(dlg->B_Confirma, Qt::LeftButton);
    };
}

class PendingMail : public FollowUpFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the exec below works on the database it sets up.
        FollowUpFixture::SetUp();
        // Supplier 105 gets an address and entity 50, and the sequence is moved to 1 to match the
        // e-mail row inserted by hand with that id. Order numbers become the id plus 9000, so
        // order 11 is 9011. UTILIZA_NOTIFY_FOLLOW_UP starts at 0, which selects the direct send;
        // the notification tests set it to 1. Text 7 holds the tags those tests see replaced.
        exec(QStringLiteral(R"SQL(
            UPDATE ORVIK_MAT__ORDEM_COMPRA SET NUMERO_ORDEM = CAST(NUMERO_ORDEM_COMPRA + 9000 AS TEXT);
            INSERT INTO ORVIK_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (50, 105, 'Epsilon');
            INSERT INTO ORVIK_VEN__ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 50, 'CP', 'vendas@epsilon.com.br');
            UPDATE ORACLE_SEQUENCES SET LAST_VALUE = 1 WHERE NAME = 'ORVIK_VEN.SQ_ENTIDADE_EMAIL';
            UPDATE ORVIK_MAT__FORNECEDOR SET E_MAIL = 'vendas@epsilon.com.br', ID_ENTIDADE = 50 WHERE CODIGO_FORNECEDOR = 105;
            INSERT INTO ORVIK__PROCESSO_NOTIFICACAO VALUES (2, 'Compras', 'compras@alfa.com.br');
            INSERT INTO ORVIK__AUTO_TEXTO VALUES (7, 2, 'Pendências <RAZAO_SOCIAL_EMPRESA>',
                'Prezado <RAZAO_SOCIAL_FORNECEDOR>, anexo <LISTA_ANEXO> (ordem <NUMERO_ORDEM_COMPRA>, <E_MAIL_COMPRADOR>).');
            INSERT INTO ORVIK_MAT__PARAMETRO_MATERIAIS (CODIGO_EMPRESA, UTILIZA_NOTIFY_FOLLOW_UP, ID_AUTO_TEXTO_FOLLOW_UP) VALUES (1, 0, 7);
        )SQL"));
        ASSERT_TRUE(cert_.make(dir_.path()));
        mail::Options o;
        // The peer's own certificate serves as the authority file, so a client can verify a
        // certificate that no public authority signed.
        o.caFile = cert_.cert;
        // Encrypt and Decrypt in the tests must work with the same key as the command line, so
        // SendPendingCli::command passes this same path to its child process.
        o.keyFile = dir_.filePath(QStringLiteral("chave/mail.key"));
        o.connectTimeoutSeconds = 5;
        o.timeoutSeconds = 10;
        // These options belong to the whole process, so TearDown puts the defaults back before
        // another test runs.
        mail::setOptions(o);
        // A temporary folder of this test alone, so the check that nothing is left behind sees only ours.
        oldTmp_ = qgetenv("TMPDIR");
        // The folder must exist before TMPDIR names it, because QDir::tempPath and whatever
        // creates temporary files will then point there.
        QDir(dir_.path()).mkdir(QStringLiteral("tmp"));
        qputenv("TMPDIR", dir_.filePath(QStringLiteral("tmp")).toLocal8Bit());
        // Taken after TMPDIR has changed, so that the later comparisons look at the same folder as
        // this first listing.
        tempBefore_ = pendingFolders();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the form is deleted, so nothing can reach a freed
        // form through it. The detail goes before the overview it was constructed on. Tests that
        // open no form leave both pointers null, and deleting null does nothing.
        F_Detalhe_Follow_up = nullptr;
        delete detail;
        overview.reset();
        mail::setOptions(mail::Options{});
        if (oldTmp_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp_);
        FollowUpFixture::TearDown();
    }

    // Must come before configureCompany, which writes the peer's port into the company rows. A
    // failed start ends this helper alone, not the calling test.
    void startServer(bool secure)
    {
        // Left at its defaults for the plain server: no certificate and no credentials.
        SmtpPeer::Config c;
        // Filled by position: certificate, key, user, password. A change in the order of the
        // Config members would have to be followed here.
        if (secure)
            c = {cert_.cert, cert_.key, kBuyer, kPassword, {}, 0};
        ASSERT_TRUE(peer_.start(c));
    }
    // Gives companies 1 and 2 the same mail settings, so an order of either one leads to the same
    // server and sender. A null stored becomes SQL NULL, while an empty but non-null string would
    // become ''. The password is substituted last, so a percent sign in it cannot be taken for one
    // of the place markers.
    void configureCompany(bool secure, bool authenticate, bool remember, const QString& stored)
    {
        exec(QStringLiteral("UPDATE ORVIK_FIS__EMPRESA SET E_MAIL_COMPRADOR = '%1', SMTP = 'localhost', PORTA = %2, POP3 = 110,"
                            " POSSUI_CONEXAO_SEGURA_SSL = %3, UTILIZA_AUTENTICACAO_SERVIDOR = %4, GRAVAR_SENHA_AUTENTICACAO = %5,"
                            " SENHA_AUTENTICACAO = %6 WHERE CODIGO_EMPRESA IN (1, 2)")
                 .arg(kBuyer)
                 .arg(peer_.port())
                 .arg(secure ? 1 : 0)
                 .arg(authenticate ? 1 : 0)
                 .arg(remember ? 1 : 0)
                 .arg(stored.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + stored + QLatin1Char('\'')));
    }

    // The overview on supplier 105 and its detail, with the written-off orders shown.
    void openDetail()
    {
        // The supplier is searched in the overview first, because the detail is constructed on
        // that form and opened through it.
        overview = std::make_unique<TF_Follow_Up>();
        overview->Edit1->setText(QStringLiteral("105"));
        overview->b_executaClick();
        detail = new TF_Detalhe_Follow_up(*overview);
        // The global is set as soon as the form exists and before OpenFornecedor, so code that
        // goes through it finds this instance. TearDown clears it.
        F_Detalhe_Follow_up = detail;
        overview->OpenFornecedor(*detail, true);
        detail->ckBaixados->setChecked(true);   // reloads the list with the written-off orders
        detail->show();
    }
    // Finds the row by order number in the query itself, or -1 when the list does not hold the
    // order. The row is valid until the list is reloaded or sorted again.
    int rowOf(int number)
    {
        db::Query& q = detail->Q_Fornecedor;
        const int n = q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index();
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.valueAt(r, n).toInt() == number)
                return r;
        return -1;
    }
    // Space on an order's mark, as the buyer does it.
    void mark(std::initializer_list<int> numbers)
    {
        ui::TableView* v = detail->cxGrid3DBTableView1;
        // rowOf searches the query, while the index used below must exist in the view's model,
        // which loads its rows in portions. Without loading the rest, an order far down the list
        // would be found but could not be made current.
        while (v->model()->canFetchMore({}))   // as scrolling the grid would
            v->model()->fetchMore({});
        for (int number : numbers) {
            // A number that is not listed stops the marking here. The remaining numbers stay
            // unmarked and the calling test continues, with this failure recorded.
            const int row = rowOf(number);
            ASSERT_GE(row, 0) << number;
            // The key goes to the view's current cell, so focus and current row are set before
            // each Space.
            v->setFocus();
            v->setCurrentIndex(v->model()->index(row, 0));
            QTest::keyClick(v, Qt::Key_Space);
        }
    }
    // Reads the marks back from the SEL column of the query, not from the view. Sorting makes the
    // result independent of the list's order, so it compares directly with a list such as 11, 13,
    // 15.
    QList<int> marked()
    {
        db::Query& q = detail->Q_Fornecedor;
        QList<int> out;
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.valueAt(r, q.fieldByName(QStringLiteral("SEL")).index()).toInt() == 1)
                out << q.valueAt(r, q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index()).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    static QStringList pendingFolders()
    {
        // tempPath is asked on each call, so the result follows the TMPDIR that SetUp has set.
        // Child processes inherit that variable, and their folders show up here as well.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("pendencias-*")}, QDir::Dirs);
    }
    // Supplies the fixture's folder as the second argument. The namespace qualification is needed:
    // inside the class the plain name would find this one-argument member and hide the free
    // function.
    QString pdfText(const QByteArray& pdf) const { return followuptest::pdfText(pdf, dir_.path()); }

    TestCertificate cert_;
    SmtpPeer peer_;
    // The pendencias-* folders present before the test acts. A test that ends with the same list
    // has left none behind.
    QStringList tempBefore_;
    // A null value means TMPDIR was not set at all, which differs from set but empty. TearDown
    // uses the difference to choose between removing the variable and restoring it.
    QByteArray oldTmp_;
    std::unique_ptr<TF_Follow_Up> overview;
    // Owned by this fixture although it is a plain pointer: TearDown deletes it explicitly so that
    // it goes before the overview.
    TF_Detalhe_Follow_up* detail = nullptr;
};

TEST_F(PendingMail, theSupplierReceivesThePdfOfTheMarkedPendingOrders)
{
    startServer(false);
    // Remembering is on and a password is stored although the server asks for none. That gives the
    // end of the test something to see cleared.
    configureCompany(false, false, true, mail::Encrypt(QStringLiteral("antiga")));
    openDetail();
    mark({11, 13, 15});   // overdue, written off (shown, never sent), open in another index
    // Both the message script and the dialog driver must be in place before the click, since the
    // click runs the dialogs and the send before it returns. The answers are used in order: first
    // the question, then the closing notice.
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::OK).answer(ui::Button::OK);
    // There is one step, because a company without authentication is not asked for a password.
    ModalDriver driver({acceptMailTexts()});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);

    EXPECT_EQ(messages.texts(), (QStringList{"Deseja enviar e-mail das pendências ao fornecedor ?",
                                             "Enviado e-mail das Ordens de Compra VENCIDAS e ABERTAS ao fornecedor Epsilon !"}));
    const auto got = peer_.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].rcptTos, QStringList{"vendas@epsilon.com.br"});
    EXPECT_EQ(got[0].mailFrom, kBuyer);
    EXPECT_EQ(got[0].subject, QStringLiteral("Referente a Entregas Pendentes"));
    EXPECT_TRUE(got[0].body.contains(QStringLiteral("Segue E-Mail com o arquivo PENDENCIAS.PDF anexado")));
    // An ASSERT, since the checks that follow index the first attachment.
    ASSERT_EQ(got[0].attachments.size(), 1);
    EXPECT_EQ(got[0].attachments[0].name, QStringLiteral("PENDENCIAS.PDF"));
    const QString report = pdfText(got[0].attachments[0].content);
    EXPECT_TRUE(report.contains(QStringLiteral("Relação de Entregas Pendentes"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("2025/11")));
    EXPECT_TRUE(report.contains(QStringLiteral("2025/15")));
    EXPECT_FALSE(report.contains(QStringLiteral("2025/13"))) << "a written-off order never enters";
    EXPECT_FALSE(report.contains(QStringLiteral("2025/10"))) << "an unmarked order never enters";
    EXPECT_TRUE(report.contains(QStringLiteral("Parafuso")));
    // The last "Total:" starts the closing summary, and simplified() evens out the spacing left by
    // the text extraction. Three orders were marked and the written-off 13 dropped out, so 11 and
    // 15 remain: two orders, two items, two pending. If the word were missing, the whole text
    // would be compared and the check would fail.
    QString summary = report.mid(report.lastIndexOf(QStringLiteral("Total:"))).simplified();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Total: O.C.: 2 Itens Comprados: 2 Itens Pendentes: 2"))) << summary.toStdString();

    // No authentication: the remembered password is cleared. The marks and the box stay as the buyer left them,
    // and no file is left behind.
    EXPECT_EQ(text("SELECT GRAVAR_SENHA_AUTENTICACAO || '|' || IFNULL(SENHA_AUTENTICACAO, '') FROM ORVIK_FIS__EMPRESA"
                   " WHERE CODIGO_EMPRESA = 1"),
              QStringLiteral("0|"));
    EXPECT_EQ(marked(), (QList<int>{11, 13, 15}));
    EXPECT_TRUE(detail->ckBaixados->isChecked());
    EXPECT_EQ(pendingFolders(), tempBefore_);
    // Together with the comparison above this means the folder ends with no pendencias-* entry at
    // all, not merely with the same ones.
    EXPECT_TRUE(tempBefore_.isEmpty());
}

TEST_F(PendingMail, threeFailedPasswordsThenANewOneThatIsStoredEnciphered)
{
    startServer(true);
    // The stored password deciphers correctly but is not the one the server accepts. Encrypt has
    // to run after SetUp, which has named the key file by then.
    configureCompany(true, true, true, mail::Encrypt(QStringLiteral("senha-velha")));
    openDetail();
    mark({11});
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::OK);
    // Four password steps: the first three resend the stale password as shown, the fourth replaces
    // it. The old one is expected in the field again each time, so a failed attempt neither
    // empties it nor changes the remember box.
    ModalDriver driver({acceptMailTexts(), confirmPassword("senha-velha", true), confirmPassword("senha-velha", true),
                        confirmPassword("senha-velha", true), confirmPassword("senha-velha", true, kPassword)});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    // No step may be left over: fewer dialogs than expected would otherwise pass unnoticed.
    EXPECT_EQ(driver.left(), 0);
    const QStringList shown = messages.texts();
    ASSERT_EQ(shown.size(), 5);
    // Entry 0 is the opening question, 1 to 3 are the failed attempts and 4 is the success. The
    // error text must not reveal the password that was tried.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(shown[i].startsWith(QStringLiteral("Problema no envio do E-mail ..."))) << shown[i].toStdString();
        EXPECT_FALSE(shown[i].contains(QStringLiteral("senha-velha")));
    }
    EXPECT_EQ(shown[4], QStringLiteral("Enviado e-mail das Ordens de Compra VENCIDAS e ABERTAS ao fornecedor Epsilon !"));
    ASSERT_EQ(peer_.messages().size(), 1);
    EXPECT_TRUE(peer_.messages()[0].authenticated);
    // Checked both ways: the column must not contain the plain text, and deciphering it must give
    // the new password rather than the old one.
    const QString stored = text("SELECT SENHA_AUTENTICACAO FROM ORVIK_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1");
    EXPECT_FALSE(stored.contains(kPassword));
    EXPECT_EQ(mail::Decrypt(stored), kPassword);
    EXPECT_EQ(text("SELECT GRAVAR_SENHA_AUTENTICACAO FROM ORVIK_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1"), QStringLiteral("1"));

    // The next send offers the remembered password, unchecking "Lembrar Senha" clears it after the send.
    messages.clear();
    // The first send's texts were cleared above, and this one needs its own answers for the
    // question and the notice.
    messages.answer(ui::Button::OK).answer(ui::Button::OK);
    ModalDriver again({acceptMailTexts(), [](QWidget* w) {
                           auto* dlg = qobject_cast<TF_AutenticaSenha*>(w);
                           ASSERT_NE(dlg, nullptr);
                           // The field now shows the password typed in the first send, so it was
                           // read from the database and deciphered.
                           EXPECT_EQ(dlg->edtSenha->text(), kPassword);
                           // The box comes up checked because the first send stored the flag as 1,
                           // so one Space unchecks it. After the send both flag and password are
                           // cleared, giving "0|".
                           QTest::keyClick(dlg->cbGravaSenha, Qt::Key_Space);
                           QTest::mouseClick(dlg->B_Confirma, Qt::LeftButton);
                       }});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(peer_.messages().size(), 2);
    EXPECT_EQ(text("SELECT GRAVAR_SENHA_AUTENTICACAO || '|' || IFNULL(SENHA_AUTENTICACAO, '') FROM ORVIK_FIS__EMPRESA"
                   " WHERE CODIGO_EMPRESA = 1"),
              QStringLiteral("0|"));
}

TEST_F(PendingMail, fourFailuresSendNothingStoreNothingAndLeaveNoFile)
{
    startServer(true);
    // Kept in a variable because the column must still hold exactly this text after the failures.
    const QString old = mail::Encrypt(QStringLiteral("senha-velha"));
    // Remembering is off although a password is stored. The dialog must then come up empty and
    // unchecked, which the steps below expect on each attempt.
    configureCompany(true, true, false, old);
    openDetail();
    mark({10});
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::OK);
    ModalDriver driver({acceptMailTexts(), confirmPassword({}, false, "errada1"), confirmPassword({}, false, "errada2"),
                        confirmPassword({}, false, "errada3"), confirmPassword({}, false, "errada4")});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(driver.left(), 0);
    // One question and four failure notices make the five texts; no success notice and no fifth
    // attempt follow.
    EXPECT_EQ(messages.texts().size(), 5);
    EXPECT_EQ(messages.texts().filter(QStringLiteral("Problema no envio do E-mail ...")).size(), 4);
    EXPECT_TRUE(peer_.messages().isEmpty());
    EXPECT_EQ(text("SELECT SENHA_AUTENTICACAO FROM ORVIK_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1"), old);
    EXPECT_EQ(pendingFolders(), tempBefore_);
}

TEST_F(PendingMail, aBlankPasswordOrACancelStopsBeforeSending)
{
    startServer(true);
    // A null password is written as SQL NULL, so the dialog starts with an empty field.
    configureCompany(true, true, false, QString());
    openDetail();
    mark({10});
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::OK);
    // Spaces alone count as no password: confirming gives a message and leaves the dialog open.
    // The step then leaves through B_Sair, so a single step covers both the refusal and the
    // cancel.
    ModalDriver driver({acceptMailTexts(), [](QWidget* w) {
                           auto* dlg = qobject_cast<TF_AutenticaSenha*>(w);
                           ASSERT_NE(dlg, nullptr);
                           QTest::keyClicks(dlg->edtSenha, QStringLiteral("   "));
                           QTest::mouseClick(dlg->B_Confirma, Qt::LeftButton);   // refused, stays open
                           EXPECT_TRUE(dlg->isVisible());
                           QTest::mouseClick(dlg->B_Sair, Qt::LeftButton);
                       }});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    // No "Problema no envio" text appears, so giving up in the dialog is not treated as a failed
    // attempt and brings no further password dialog.
    EXPECT_EQ(messages.texts(), (QStringList{"Deseja enviar e-mail das pendências ao fornecedor ?", "Informe a senha e confirme!"}));
    EXPECT_TRUE(peer_.messages().isEmpty());
    EXPECT_EQ(pendingFolders(), tempBefore_);
}

// A server that never answers: the detail stays alive while the send waits, with the busy cursor and a
// status with "Cancelar"; a click there ends the send at once, without a failure message or a retry.
TEST_F(PendingMail, aSendWaitingForTheServerShowsItsStatusAndCancels)
{
    SilentServer silent;
    // The normal peer runs as well: configureCompany takes its port, and at the end it shows that
    // nothing was delivered to it.
    startServer(false);
    configureCompany(false, false, false, QString());
    // Replaces the port just configured, in each company row, so the send connects to the silent
    // server instead.
    exec(QStringLiteral("UPDATE ORVIK_FIS__EMPRESA SET PORTA = %1").arg(silent.port()));
    mail::Options o = mail::options();
    // Raised to 60 seconds so that no timeout can end the send within the 30 seconds allowed
    // below. An early end can then come from the cancel alone.
    o.connectTimeoutSeconds = o.timeoutSeconds = 60;
    mail::setOptions(o);
    openDetail();
    mark({11});
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::OK);
    bool statusShown = false, busy = false;
    QTimer cancel;
    cancel.setInterval(50);
    // The click on SpeedButton2 does not return while the send waits, so the cancel has to come
    // from a timer served by the event loop during that wait. The captured locals outlive the
    // click, so holding them by reference is valid.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        // Looked up again on each tick, because the button exists just while a send is running.
        // Until it is visible the tick does nothing and the next one tries again 50 ms later.
        auto* button = detail->findChild<QPushButton*>(QStringLiteral("BackgroundWorkCancel"));
        if (!button || !button->isVisible())
            return;
        // Stopped before the click, so a further tick cannot press the button again while the
        // cancel is being handled.
        cancel.stop();
        statusShown = true;
        // overrideCursor is null when no cursor is set, so it is tested before its shape is read.
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(button, Qt::LeftButton);
    });
    cancel.start();
    ModalDriver driver({acceptMailTexts()});
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(statusShown);
    EXPECT_TRUE(busy);
    // Both the busy cursor and the status must be gone, or the form would look occupied after the
    // cancel.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(detail->findChild<QWidget*>(QStringLiteral("BackgroundWorkStatus")), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{"Deseja enviar e-mail das pendências ao fornecedor ?"});
    EXPECT_TRUE(peer_.messages().isEmpty());
    EXPECT_EQ(pendingFolders(), tempBefore_);
}

TEST_F(PendingMail, noMarkOrNoAddressSaysSoAndSendsNothing)
{
    startServer(false);
    configureCompany(false, false, false, QString());
    // Done before the forms open, so they load the supplier already without an address.
    exec("UPDATE ORVIK_MAT__FORNECEDOR SET E_MAIL = NULL WHERE CODIGO_FORNECEDOR = 105");
    openDetail();
    ui::ScriptedMessages messages;
    // The first click has no order marked, the second has one but no address. Both end with a
    // message before the send question, so neither an answer nor a dialog step is prepared.
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    mark({11});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), (QStringList{"Atenção! É necessario informar uma ordem de compra.",
                                             "Fornecedor Epsilon, não possui e-mail, ele não receberá a ordem de compra!"}));
    EXPECT_TRUE(peer_.messages().isEmpty());
}

TEST_F(PendingMail, notificationPathQueuesThePdfWithTheTagsAndTheOutboxDeliversIt)
{
    startServer(false);
    configureCompany(false, false, false, QString());
    // Switches company 1 to the notification path and gives it the name that the subject's tag
    // must turn into.
    exec("UPDATE ORVIK_MAT__PARAMETRO_MATERIAIS SET UTILIZA_NOTIFY_FOLLOW_UP = 1 WHERE CODIGO_EMPRESA = 1;"
         "UPDATE ORVIK_FIS__EMPRESA SET RAZAO_SOCIAL = 'Alfa Compras' WHERE CODIGO_EMPRESA = 1;");
    openDetail();
    mark({10, 11});
    ui::ScriptedMessages messages;
    // This path asks its own question, answered with Yes, in place of the direct send's OK.
    messages.answer(ui::Button::Yes).answer(ui::Button::OK);
    // The composer still shows the subject with its raw tag. The values are put in when the
    // notification is queued, as the stored row further down shows.
    ModalDriver driver({[](QWidget* w) {
        auto* n = qobject_cast<TF_Notify*>(w);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->edtAssunto->text(), QStringLiteral("Pendências <RAZAO_SOCIAL_EMPRESA>"));
        EXPECT_EQ(n->listaAnexos.count(), 1);
        QTest::mouseClick(n->btnEnviar, Qt::LeftButton);
    }});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), (QStringList{"Deseja Enviar as Notificações?", "Notificações Geradas com Sucesso!"}));

    // The tags take the values of the list's last row.
    db::Query& list = detail->Q_Fornecedor;
    // The expected order number comes from the last listed row, whether or not it is one of the
    // marked ones.
    list.last();
    const QString lastOrder = list.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString();
    EXPECT_EQ(text("SELECT DESTINATARIO || '|' || ASSUNTO || '|' || MENSAGEM FROM ORVIK__NOTIFICACAO"),
              QStringLiteral("vendas@epsilon.com.br|Pendências Alfa Compras|Prezado Epsilon, anexo PENDENCIAS.PDF (ordem %1, %2).")
                  .arg(lastOrder, kBuyer));
    // The attachment is recognised by its first four bytes, the PDF signature. value(0) gives an
    // empty text when there is no row, so the comparison fails instead of reading out of range.
    EXPECT_EQ(rows("SELECT NOME_ARQUIVO, SUBSTR(ANEXO, 1, 4) FROM ORVIK__NOTIFICACAO_ANEXO").value(0), QStringLiteral("PENDENCIAS.PDF|%PDF"));
    EXPECT_EQ(pendingFolders(), tempBefore_);

    // The click just queued. The single message counted below comes from this call, so a send made
    // during the click would show up as a second one.
    EXPECT_EQ(notify::sendQueued({}).sent, 1);
    const auto got = peer_.messages();
    ASSERT_EQ(got.size(), 1);
    ASSERT_EQ(got[0].attachments.size(), 1);
    const QString pdf = pdfText(got[0].attachments[0].content);
    EXPECT_TRUE(pdf.contains(QStringLiteral("2025/10")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("2025/11")));
}

// A company whose server asks for a password and has none stored: the composer's send asks it once and
// remembers it enciphered, so the outbox can deliver what was queued.
TEST_F(PendingMail, theComposersSendAsksTheOutboxPasswordOnce)
{
    startServer(true);
    configureCompany(true, true, false, QString());
    exec("UPDATE ORVIK_MAT__PARAMETRO_MATERIAIS SET UTILIZA_NOTIFY_FOLLOW_UP = 1 WHERE CODIGO_EMPRESA = 1");
    openDetail();
    mark({10});
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes).answer(ui::Button::OK);
    // The composer step posts its click and returns, and the driver can then take the password
    // dialog as its second step. The dialog is expected empty but with the remember box checked,
    // although the company has remembering off.
    ModalDriver driver({[](QWidget* w) {
                            auto* n = qobject_cast<TF_Notify*>(w);
                            ASSERT_NE(n, nullptr);
                            // Clicked once this step is over, so the driver sees the dialog the click opens.
                            QTimer::singleShot(0, n->btnEnviar, [n] { QTest::mouseClick(n->btnEnviar, Qt::LeftButton); });
                        },
                        confirmPassword({}, true, kPassword)});
    QTest::mouseClick(detail->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(driver.left(), 0);
    const QString stored = text("SELECT SENHA_AUTENTICACAO FROM ORVIK_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1");
    EXPECT_FALSE(stored.contains(kPassword));
    EXPECT_EQ(mail::Decrypt(stored), kPassword);
    // No dialog is scripted here, so the outbox has to authenticate with the password just stored.
    EXPECT_EQ(notify::sendQueued({}).sent, 1);
    ASSERT_EQ(peer_.messages().size(), 1);
    EXPECT_TRUE(peer_.messages()[0].authenticated);
}

TEST_F(PendingMail, eachConnectionHasItsOwnKeyList)
{
    // A second connection under its own name. Each db::Query below is tied to a connection by that
    // name.
    db::Database other(QStringLiteral("Outra"));
    other.setParams(connectionParams(QStringLiteral("COMPRADOR"), false));
    other.open();
    // Empties key 5 on the given connection and then inserts one row per document, so repeated
    // fills do not add up.
    const auto fill = [](const QString& database, const QStringList& docs) {
        db::Query del(database);
        del.setSql(QStringLiteral("DELETE ORVIK.CLAUSULA_IN WHERE CHAVE = 5"));
        del.execSql();
        for (const QString& d : docs) {
            db::Query ins(database);
            ins.setSql(QStringLiteral("INSERT INTO ORVIK.CLAUSULA_IN (CHAVE, CARACTER) VALUES (5, :D)"));
            ins.paramByName(QStringLiteral("D")).setAsString(d);
            ins.execSql();
        }
    };
    const auto read = [](const QString& database) {
        db::Query q(database);
        q.setSql(QStringLiteral("SELECT CARACTER FROM ORVIK.CLAUSULA_IN WHERE CHAVE = 5 ORDER BY 1"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    };
    // Both lists use key 5 and are filled before either is read. If the connections shared them,
    // the second fill's delete would remove 9010 and 9011, and the first read would give 9015.
    fill(QStringLiteral("Data_Base"), {"9010", "9011"});
    fill(QStringLiteral("Outra"), {"9015"});
    EXPECT_EQ(read(QStringLiteral("Data_Base")), (QStringList{"9010", "9011"}));
    EXPECT_EQ(read(QStringLiteral("Outra")), QStringList{"9015"});
    other.close();
}

// The same send from the command line: no dialogs, the password remembered or piped in, one line per outcome.
class SendPendingCli : public PendingMail {
protected:
    PinnedClock clock{kToday};   // the command's day is the fixture's
    struct Result {
        // Stays -1 for a process that crashed, a value that none of the expected exit codes uses.
        int exitCode = -1;
        QString out, err;
    };
    void SetUp() override
    {
        PendingMail::SetUp();
        // A user who may not use all companies and is linked to company 2 alone, so orders and
        // settings of company 1 are refused to it.
        exec(QStringLiteral("INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('SO_BETA', 0);"
                            "INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('SO_BETA', 2);"));
        // Closed by hand first: the new object of the same name is built before the assignment
        // destroys the old one, so for a moment both exist.
        db_->close();
        db_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        db_->setParams(connectionParams(QStringLiteral("COMPRADOR")));
        db_->open();
    }
    // Adds the options to a fixed send-pending call for supplier 105. The input reaches the
    // command's standard input.
    Result run(const QStringList& options, const QString& user = QStringLiteral("COMPRADOR"), const QByteArray& input = {})
    {
        return command(QStringList{"send-pending", "--db", databaseName(), "--user", user, "--supplier", "105"} + options,
                       input);
    }
    Result command(const QStringList& arguments, const QByteArray& input)
    {
        QProcess p;
        // Starts from the current environment, which carries the TMPDIR set by SetUp. Temporary
        // folders of the child therefore land where pendingFolders looks.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // mail::setOptions affects this process alone, so the child gets the certificate, the key
        // file and the timeout through its environment.
        env.insert(QStringLiteral("FOLLOWUP_MAIL_CA_FILE"), cert_.cert);
        env.insert(QStringLiteral("FOLLOWUP_MAIL_KEY_FILE"), dir_.filePath(QStringLiteral("chave/mail.key")));
        env.insert(QStringLiteral("FOLLOWUP_MAIL_CONNECT_TIMEOUT"), QStringLiteral("5"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI), arguments);
        p.write(input);
        // Closing the channel gives the command an end of input. Without it, a command reading
        // standard input could wait until the time limit.
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Remember flag and stored password as one text: "0|" when nothing is remembered, "1|"
    // followed by the enciphered password otherwise. IFNULL keeps a NULL password from turning the
    // whole text into NULL.
    QString storedPasswordState()
    {
        return text("SELECT GRAVAR_SENHA_AUTENTICACAO || '|' || IFNULL(SENHA_AUTENTICACAO, '') FROM ORVIK_FIS__EMPRESA"
                    " WHERE CODIGO_EMPRESA = 1");
    }
};

TEST_F(SendPendingCli, deliversThePdfOfExactlyTheChosenOrders)
{
    startServer(false);
    configureCompany(false, false, true, mail::Encrypt(QStringLiteral("antiga")));
    QFile message(dir_.filePath(QStringLiteral("mensagem.txt")));
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write("Bom dia,\nseguem as pendências.\n");
    // Closed before the command runs, so that the buffered text is on disk when the child opens
    // the file.
    message.close();
    // The first case names 2025/11 twice, yet listed holds two orders: a repeated order must enter
    // once. The size of listed is also the order count expected in the summary.
    const struct {
        QStringList options;
        QStringList listed, absent;
        QString subject, body, confirmation;
    } cases[] = {
        {{"--orders", "2025/11,2025/15,2025/11"}, {"2025/11", "2025/15"}, {"2025/10", "2025/12", "2025/13", "2025/16"},
         "Referente a Entregas Pendentes", "Segue E-Mail com o arquivo PENDENCIAS.PDF anexado",
         "Enviado e-mail das Ordens de Compra VENCIDAS e ABERTAS ao fornecedor Epsilon !"},
        // The overdue orders the detail lists: 2025/16 is overdue too, but emitted before the last year.
        {{"--all-overdue", "--subject", "Atrasos", "--message-file", message.fileName()}, {"2025/11"},
         {"2025/10", "2025/12", "2025/15", "2025/16"}, "Atrasos", "seguem as pendências.",
         "Enviado e-mail das Ordens de Compra VENCIDAS ao fornecedor Epsilon !"},
    };
    // The peer keeps the messages of earlier cases, so the expected count grows by one per case
    // and the newest message is the one examined.
    int delivered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const Result r = run(c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Standard output must be exactly the confirmation and one line end.
        EXPECT_EQ(r.out, c.confirmation + QLatin1Char('\n'));
        const auto got = peer_.messages();
        ASSERT_EQ(got.size(), ++delivered);
        const Received& m = got.last();
        EXPECT_EQ(m.rcptTos, QStringList{"vendas@epsilon.com.br"});
        EXPECT_EQ(m.mailFrom, kBuyer);
        EXPECT_EQ(m.subject, c.subject);
        EXPECT_TRUE(m.body.contains(c.body)) << m.body.toStdString();
        ASSERT_EQ(m.attachments.size(), 1);
        EXPECT_EQ(m.attachments[0].name, QStringLiteral("PENDENCIAS.PDF"));
        const QString report = pdfText(m.attachments[0].content);
        EXPECT_TRUE(report.contains(QStringLiteral("Relação de Entregas Pendentes")));
        for (const QString& order : c.listed)
            EXPECT_TRUE(report.contains(order)) << order.toStdString();
        for (const QString& order : c.absent)
            EXPECT_FALSE(report.contains(order)) << order.toStdString();
        const QString summary = report.mid(report.lastIndexOf(QStringLiteral("Total:"))).simplified();
        // For the first case this expects "Total: O.C.: 2" although three orders were given,
        // because the duplicate is not counted.
        EXPECT_TRUE(summary.startsWith(QStringLiteral("Total: O.C.: %1").arg(c.listed.size()))) << summary.toStdString();
    }
    // No authentication: the remembered password is cleared; nothing is left in the temporary folder.
    EXPECT_EQ(storedPasswordState(), QStringLiteral("0|"));
    EXPECT_EQ(pendingFolders(), tempBefore_);
}

TEST_F(SendPendingCli, pdfOutWritesOnlyTheReport)
{
    startServer(false);
    const QString stored = mail::Encrypt(QStringLiteral("antiga"));
    // Remembering is on with a password stored and no authentication, the state that a real send
    // clears. Writing the PDF must leave it alone.
    configureCompany(false, false, true, stored);
    const QString out = dir_.filePath(QStringLiteral("pendencias.pdf"));
    const Result r = run({"--orders", "2025/10,2025/12", "--pdf-out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString report = pdfText(f.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("2025/10")));
    EXPECT_TRUE(report.contains(QStringLiteral("2025/12")));
    EXPECT_FALSE(report.contains(QStringLiteral("2025/11")));
    EXPECT_TRUE(peer_.messages().isEmpty());
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK__NOTIFICACAO"), QStringLiteral("0"));
    // Flag and enciphered text are compared whole, so even enciphering the same password anew with
    // a different result would fail.
    EXPECT_EQ(storedPasswordState(), QStringLiteral("1|") + stored);
    EXPECT_EQ(pendingFolders(), tempBefore_);
}

TEST_F(SendPendingCli, authenticatesWithTheRememberedOrThePipedPassword)
{
    startServer(true);
    // Remembered and not piped: the stored password is used and kept. Piped with remembering off:
    // it serves this send and is not stored.
    const struct {
        bool remember;
        QString stored;
        QByteArray input;
        bool storedAfter;
    } cases[] = {
        {true, mail::Encrypt(kPassword), {}, true},
        {false, QString(), kPassword.toUtf8() + "\n", false},
        // A newly piped password replaces the remembered one, enciphered.
        {true, mail::Encrypt(QStringLiteral("senha-velha")), kPassword.toUtf8() + "\n", true},
    };
    int delivered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.isEmpty() ? "remembered" : "piped");
        // Written anew for each case, so the password state left by the previous one has no
        // influence.
        configureCompany(true, true, c.remember, c.stored);
        QStringList options{"--orders", "2025/11"};
        if (!c.input.isEmpty())
            options << "--password-stdin";
        const Result r = run(options, QStringLiteral("COMPRADOR"), c.input);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // A failed attempt writes a line to standard error, so an empty one means the first
        // attempt succeeded.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        ASSERT_EQ(peer_.messages().size(), ++delivered);
        EXPECT_TRUE(peer_.messages().last().authenticated);
        EXPECT_TRUE(peer_.messages().last().tls);
        const QString state = storedPasswordState();
        EXPECT_FALSE(state.contains(kPassword));
        if (c.storedAfter) {
            ASSERT_TRUE(state.startsWith(QStringLiteral("1|")));
            // mid(2) drops the "1|" in front of the enciphered text. The ASSERT above makes sure
            // that prefix is there.
            EXPECT_EQ(mail::Decrypt(state.mid(2)), kPassword);
        } else {
            EXPECT_EQ(state, QStringLiteral("0|"));
        }
    }
}

// A company whose server asks for a password gets it remembered from the command line, read from standard
// input and stored enciphered, so the outbox can send; a company the user may not use is refused.
TEST_F(SendPendingCli, mailPasswordRemembersTheCompanysPasswordEnciphered)
{
    // No server is started: the command stores the password without sending anything.
    configureCompany(true, true, false, QString());
    const auto mailPassword = [&](const char* user, const QByteArray& input) {
        return command({"mail-password", "--db", databaseName(), "--user", user, "--company", "1"}, input);
    };
    // The refused user goes first, while the state is still "0|", so a password stored in spite of
    // the refusal would show.
    EXPECT_NE(mailPassword("SO_BETA", "outra\n").exitCode, 0);
    EXPECT_EQ(storedPasswordState(), QStringLiteral("0|"));
    const Result r = mailPassword("COMPRADOR", kPassword.toUtf8() + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(kPassword));
    const QString state = storedPasswordState();
    ASSERT_TRUE(state.startsWith(QStringLiteral("1|"))) << state.toStdString();
    EXPECT_FALSE(state.contains(kPassword));
    EXPECT_EQ(mail::Decrypt(state.mid(2)), kPassword);
}

TEST_F(SendPendingCli, fourFailedAttemptsExitNonZeroStoreNothingAndLeaveNoFile)
{
    startServer(true);
    const QString old = mail::Encrypt(QStringLiteral("senha-velha"));
    configureCompany(true, true, true, old);
    // There is no one to ask for another password, so the remembered one, which the server
    // rejects, is tried on each of the four attempts.
    const Result r = run({"--orders", "2025/11"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    // Empty parts are skipped because the last line end would otherwise count as a fifth line.
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.err.toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("Problema no envio do E-mail ..."))) << line.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("senha-velha")));
    EXPECT_TRUE(peer_.messages().isEmpty());
    // After a failure the company keeps its flag and its old enciphered password exactly as they
    // were.
    EXPECT_EQ(storedPasswordState(), QStringLiteral("1|") + old);
    EXPECT_EQ(pendingFolders(), tempBefore_);
}

TEST_F(SendPendingCli, notificationPathQueuesOneNotificationWithThePdf)
{
    startServer(false);
    configureCompany(false, false, false, QString());
    // Both companies are put on the notification path with the same text but different names, so
    // the subject shows which company the last listed row belongs to.
    exec("UPDATE ORVIK_MAT__PARAMETRO_MATERIAIS SET UTILIZA_NOTIFY_FOLLOW_UP = 1;"
         "INSERT INTO ORVIK_MAT__PARAMETRO_MATERIAIS (CODIGO_EMPRESA, UTILIZA_NOTIFY_FOLLOW_UP, ID_AUTO_TEXTO_FOLLOW_UP) VALUES (2, 1, 7);"
         "UPDATE ORVIK_FIS__EMPRESA SET RAZAO_SOCIAL = 'Alfa Compras' WHERE CODIGO_EMPRESA = 1;"
         "UPDATE ORVIK_FIS__EMPRESA SET RAZAO_SOCIAL = 'Beta Compras' WHERE CODIGO_EMPRESA = 2;");
    const Result r = run({"--orders", "2025/10,2025/11"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Notificações Geradas com Sucesso!"))) << r.out.toStdString();
    // One line end means one outcome line, even though two orders were chosen.
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(peer_.messages().isEmpty()) << "queued, not sent";

    // The tags take the values of the detail list's last row, as the screen does.
    db::Query list;
    // The test builds the detail's list itself: prepare, bind the filter, then open. Its window
    // must match the command's, from 365 days before the fixture's day up to that day, or the last
    // row could be a different order.
    followup::prepareSupplierOrders(list);
    followup::DetailFilter filter;
    filter.supplier = 105;
    filter.to = kToday;
    filter.from = filter.to.addDays(-365);
    followup::bindSupplierOrders(list, filter);
    list.open();
    list.last();
    const QString company = list.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() == 1 ? "Alfa Compras" : "Beta Compras";
    // The rows are joined before comparing, so a second notification would add a line and fail the
    // check. One is expected for the two orders.
    EXPECT_EQ(rows("SELECT REMETENTE || '|' || DESTINATARIO || '|' || ASSUNTO || '|' || MENSAGEM FROM ORVIK__NOTIFICACAO")
                  .join(QLatin1Char('\n')).toStdString(),
              (QStringLiteral("compras@alfa.com.br|vendas@epsilon.com.br|Pendências %1|Prezado Epsilon, anexo "
                                         "PENDENCIAS.PDF (ordem %2, %3).")
                   .arg(company, list.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), kBuyer))
                  .toStdString());
    EXPECT_EQ(rows("SELECT NOME_ARQUIVO, SUBSTR(ANEXO, 1, 4) FROM ORVIK__NOTIFICACAO_ANEXO").value(0), QStringLiteral("PENDENCIAS.PDF|%PDF"));
    EXPECT_EQ(pendingFolders(), tempBefore_);

    // The outbox delivers the PDF of the two orders.
    EXPECT_EQ(notify::sendQueued({}).sent, 1);
    ASSERT_EQ(peer_.messages().size(), 1);
    // value(0) gives an empty attachment when there is none, so the text checks fail instead of an
    // index running out of range.
    const QString pdf = pdfText(peer_.messages()[0].attachments.value(0).content);
    EXPECT_TRUE(pdf.contains(QStringLiteral("2025/10")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("2025/11")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("2025/15")));
}

TEST_F(SendPendingCli, refusalsSendNothingAndSaySoInOneLine)
{
    startServer(false);
    configureCompany(false, false, false, QString());
    // The fields after the options are the user, SQL to run beforehand, a part of the expected
    // message and the exit code. Refusals that depend on the data end with 1, arguments that
    // cannot be used end with 2. In the second case the message names just 2025/11, and the whole
    // command is refused rather than sending 2025/12 alone.
    const struct {
        QStringList options;
        QString user, before, says;
        int exitCode;
    } cases[] = {
        {{"--orders", "2025/11"}, "SO_BETA", {}, "Ordem de compra 2025/11 não encontrada ou de empresa não permitida ao usuário.", 1},
        {{"--orders", "2025/12,2025/11"}, "SO_BETA", {}, "Ordem de compra 2025/11 não encontrada", 1},
        {{"--orders", "2025/99"}, "COMPRADOR", {}, "Ordem de compra 2025/99 não encontrada", 1},
        {{"--orders", "2025/1"}, "COMPRADOR", {}, "a ordem de compra 2025/1 não é do fornecedor 105", 1},
        {{"--orders", "2025/13"}, "COMPRADOR", {}, "a ordem de compra 2025/13 não tem entrega pendente", 1},
        {{"--orders", "2025/11"}, "COMPRADOR", "UPDATE ORVIK_MAT__FORNECEDOR SET E_MAIL = NULL WHERE CODIGO_FORNECEDOR = 105",
         "Fornecedor Epsilon, não possui e-mail, ele não receberá a ordem de compra!", 1},
        {{"--orders", ","}, "COMPRADOR", {}, "Atenção! É necessario informar uma ordem de compra.", 2},
        {{"--orders", "2025/11", "--all-overdue"}, "COMPRADOR", {}, "informe --orders", 2},
        {{"--orders", "2025-11"}, "COMPRADOR", {}, "a ordem deve ser ANO/NÚMERO", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        if (!c.before.isEmpty())
            exec(c.before);
        const Result r = run(c.options, c.user);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // A single line end means the refusal is reported once and is not retried like a failed
        // send.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // Checked once after the loop, which covers the nine cases together: nothing sent, queued or
    // left on disk.
    EXPECT_TRUE(peer_.messages().isEmpty());
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK__NOTIFICACAO"), QStringLiteral("0"));
    EXPECT_EQ(pendingFolders(), tempBefore_);
}

} // namespace
