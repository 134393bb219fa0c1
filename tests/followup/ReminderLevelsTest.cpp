// The reminder levels register: the checks every path shares, the command line under each user's rights,
// and the screen reached from the overview and driven by keys.
#include "ReminderFixture.h"

#include "followup/data/ReminderLevels.h"
#include "followup/screens/U_Follow_Up.h"
#include "followup/screens/U_Nivel_Lembrete.h"
#include "followup/screens/U_Nivel_Lembrete_Detalhe.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace followuptest;

namespace {

// Fills in a subject and a message so that a level built here breaks no rule but the one its test
// case is about.
followup::ReminderLevel level(double company, int number, int days, const QString& copies = {})
{
    followup::ReminderLevel l;
    l.company = company;
    l.level = number;
    l.days = days;
    l.copyTo = copies;
    l.subject = QStringLiteral("Assunto");
    l.message = QStringLiteral("Mensagem");
    return l;
}

class ReminderLevels : public ReminderFixture {};

// Days must grow strictly from one level to the next: with level 3 at 7 days, a level 4 at 7 is
// refused and one at 14 accepted, and level 2 may move to 6 but not to 7. Numbers leave no gap, so
// level 5 has to wait for level 4. In a list of copies the message names the address that failed,
// not the whole list.
TEST_F(ReminderLevels, aLevelIsRefusedWhenItBreaksTheSteps)
{
    // Company 1 has levels 1 (-3), 2 (+1), 3 (+7).
    const struct {
        followup::ReminderLevel level;
        // True asks for a level that must not exist yet, false for a change to one that must.
        bool isNew;
        const char* refusal;   // empty: accepted
    } cases[] = {
        {level(1, 4, 14, "gerente@alfa.com.br; diretoria@alfa.com.br"), true, ""},
        {level(1, 4, 7), true, "O nível 4 deve vir depois do nível 3: mais de 7 dias."},
        {level(1, 5, 20), true, "Cadastre antes o nível 4 da empresa 1."},
        {level(1, 3, 1), true, "O nível 3 já existe na empresa 1."},
        {level(1, 2, 7), false, "O nível 2 deve vir antes do nível 3: menos de 7 dias."},
        {level(1, 2, 6), false, ""},
        {level(3, 2, 1), false, "O nível 2 não existe na empresa 3."},
        {level(3, 1, -366), true, "Os dias devem estar entre -365 e 365 (negativos: antes da previsão de entrega)."},
        {level(3, 10, 1), true, "O nível deve ser de 1 a 9."},
        {level(3, 1, 1, "gerente@alfa.com.br;gerente@alfa"), true, "E-mail de cópia inválido: gerente@alfa"},
        {level(3, 1, 1, "gerênte@alfa.com.br"), true, "E-mail de cópia inválido: gerênte@alfa.com.br"},
        {level(9, 1, 1), true, "Empresa 9 não encontrada ou não permitida ao usuário."},
    };
    // The check stores nothing: level 4 is accepted in the first case, yet level 5 is still
    // refused for want of it. The cases therefore don't depend on their order.
    for (const auto& c : cases)
        EXPECT_EQ(followup::checkReminderLevel(c.level, c.isNew), QString::fromUtf8(c.refusal))
            << c.level.company << "/" << c.level.level;
    auto blank = level(3, 1, 1);
    // Blanks alone count as an empty subject.
    blank.subject = QStringLiteral("  ");
    EXPECT_EQ(followup::checkReminderLevel(blank, true), QStringLiteral("Informe o assunto do lembrete."));
    // Just the highest level of a company may go, which keeps the numbering without gaps.
    EXPECT_EQ(followup::checkReminderLevelRemoval(1, 2), QStringLiteral("Exclua antes o nível 3 da empresa 1."));
    EXPECT_EQ(followup::checkReminderLevelRemoval(1, 3), QString());

    // Company 1 exists but isn't among this user's companies. The answer has the same wording as
    // for the unknown company 9, so it doesn't tell the two apart.
    open(QStringLiteral("SO_BETA"));
    EXPECT_EQ(followup::checkReminderLevel(level(1, 4, 14), true), QStringLiteral("Empresa 1 não encontrada ou não permitida ao usuário."));
}

struct Cli {
    int exitCode = -1;
    QString out, err;
};

TEST_F(ReminderLevels, theCommandKeepsLevelsWithTheSameChecksAndRights)
{
    // The fixture lets go of its connection before the child processes open the same database.
    db_->close();
    QFile message(dir_.filePath(QStringLiteral("mensagem.txt")));
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write("Último aviso:\n<LISTA_PENDENCIAS>\n");
    // Closing writes the buffered bytes out, which has to happen before a child reads the file.
    message.close();
    const auto run = [&](const QString& user, const QStringList& options) {
        QProcess p;
        p.start(QStringLiteral(FOLLOWUP_CLI),
                QStringList{"reminder-levels", "--db", databaseName(), "--user", user} + options);
        p.waitForFinished(60000);
        return Cli{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError())};
    };
    // Used unchanged by two cases, first refused for SO_BETA and then stored for COMPRADOR, so the
    // user is all that differs.
    const QStringList add{"--company", "1", "--level", "4", "--days", "15", "--copy-buyer", "1", "--copy",
                          "diretoria@alfa.com.br", "--subject", "Último aviso", "--message-file", message.fileName()};
    const struct {
        const char* user;
        QStringList options;
        int exitCode;
        const char* says;
    } cases[] = {
        {"ESTAGIARIO", {"--company", "1", "--level", "3", "--days", "9"}, 1, "O usuário não tem permissão para alterar níveis de lembrete."},
        {"SO_BETA", add, 1, "Empresa 1 não encontrada ou não permitida ao usuário."},
        {"COMPRADOR", {"--company", "1", "--level", "5", "--days", "30", "--subject", "X"}, 1, "Informe a mensagem do lembrete."},
        {"COMPRADOR", {"--company", "1", "--level", "5", "--days", "30", "--subject", "X", "--message-file", message.fileName()}, 1,
         "Cadastre antes o nível 4 da empresa 1."},
        {"COMPRADOR", add, 0, "Nível 4 da empresa 1 gravado"},
        {"COMPRADOR", {"--company", "1", "--level", "3", "--remove"}, 1, "Exclua antes o nível 4 da empresa 1."},
        {"COMPRADOR", {"--company", "1", "--level", "3", "--days", "10"}, 0, "Nível 3 da empresa 1 gravado"},
        {"COMPRADOR", {"--company", "1", "--interval", "5"}, 0, "Empresa 1: 5 dia(s) entre os níveis de um item"},
        {"COMPRADOR", {"--company", "1", "--level", "3", "--message-file", "/nao/existe.txt"}, 2, "não foi possível ler"},
    };
    // The order of the cases matters, because each accepted one leaves its change for the next.
    // Level 5 is refused while level 4 is missing; once level 4 is stored at 15 days, level 3
    // can't be removed but may move to 10. A refusal by the checks ends with 1, an unreadable
    // message file with 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const Cli r = run(QString::fromLatin1(c.user), c.options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE((c.exitCode ? r.err : r.out).contains(QString::fromUtf8(c.says))) << (r.out + r.err).toStdString();
    }
    const Cli list = run(QStringLiteral("COMPRADOR"), {"--company", "1", "--format", "csv"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.startsWith(QStringLiteral("CODIGO_EMPRESA,NOME_EMPRESA,NIVEL,DIAS,COPIA_COMPRADOR,EMAIL_COPIA,ASSUNTO,"
                                                   "MENSAGEM,INTERVALO\n1,Alfa,1,-3,0,,")))
        << list.out.toStdString();
    // The change gave nothing but --days, so the copies and the subject must be the seeded ones.
    EXPECT_TRUE(list.out.contains(QStringLiteral("\n1,Alfa,3,10,1,gerente@alfa.com.br,Segundo aviso,")));
    // The message contains line breaks, so its CSV field is quoted, and its final line break is
    // kept. The 5 at the end is the interval set by the earlier case.
    EXPECT_TRUE(list.out.endsWith(QStringLiteral("\n1,Alfa,4,15,1,diretoria@alfa.com.br,Último aviso,\"Último aviso:\n"
                                                 "<LISTA_PENDENCIAS>\n\",5\n")))
        << list.out.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT MENSAGEM FROM ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP WHERE NIVEL = 4")),
              QStringLiteral("Último aviso:\n<LISTA_PENDENCIAS>\n"));
    EXPECT_EQ(run(QStringLiteral("COMPRADOR"), {"--company", "1", "--level", "4", "--remove"}).exitCode, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP WHERE CODIGO_EMPRESA = 1")),
              QStringLiteral("3"));
}

// Key events depend on focus, which needs an active window. The assertion returns from this helper
// alone, so a caller carries on after a failure.
void activate(QWidget* w)
{
    QApplication::setActiveWindow(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Runs body on the first modal window of type T once it is active; closes it if body left it open.
template <class T>
void whenModal(std::function<void(T&)> body)
{
    // Has to be armed before the action that opens the dialog: a modal dialog runs its own event
    // loop, and this timer, firing inside it, is what gets control back to the test.
    auto* timer = new QTimer(qApp);
    // Shared because the handler outlives this function and a lambda can't change what it captured
    // by value. The limit of 500 ticks of 10 ms gives the dialog about 5 seconds.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, body] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 500)
            return;
        // Stopped before body runs, since body may process events itself, for instance while a
        // second dialog is open, and another tick would start it again.
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << T::staticMetaObject.className() << " did not open";
            return;
        }
        activate(dialog);
        body(*dialog);
        if (QPointer<T>(dialog) && dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

// Ends with Tab so that the field's exit check runs as it would for a user. A refused value leaves
// the focus where it was, which callers test.
void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    // Selecting the old text makes the typed text replace it, so a corrected value can be typed
    // straight over a refused one.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    QTest::keyClicks(w, text);
    QTest::keyClick(w, Qt::Key_Tab);
}

TEST_F(ReminderLevels, theRegisterFromTheOverviewAddsALevelAndRefusesWhatTheChecksRefuse)
{
    TF_Follow_Up overview;
    overview.show();
    activate(&overview);
    // Created before any dialog opens, so that the refusals raised along the way end up in
    // texts().
    ui::ScriptedMessages messages;
    QStringList shown;
    bool done = false;
    whenModal<TF_Nivel_Lembrete>([&](TF_Nivel_Lembrete& reg) {
        EXPECT_EQ(reg.Q_Nivel_Lembrete.recordCount(), 4);
        // Armed while the register is open but ahead of the Insert key that brings up the editor.
        // Until then the active modal window is the register, which the cast to the editor's type
        // turns down.
        whenModal<TF_Nivel_Lembrete_Detalhe>([&](TF_Nivel_Lembrete_Detalhe& ed) {
            // The next level of the company of the row the user stood on, a week after its last one.
            EXPECT_EQ(ed.edtNivel->text(), QStringLiteral("4"));
            EXPECT_EQ(ed.edtDias->text(), QStringLiteral("14"));
            EXPECT_EQ(ed.edtIntervalo->text(), QStringLiteral("3"));
            typeInto(ed.edtDias, QStringLiteral("400"));
            EXPECT_TRUE(ed.edtDias->hasFocus());
            typeInto(ed.edtDias, QStringLiteral("15"));
            // The list is split at the semicolon, and its first part, gerente@alfa, is the one the
            // message reports.
            typeInto(ed.edtEmailCopia, QStringLiteral("gerente@alfa;com"));
            EXPECT_TRUE(ed.edtEmailCopia->hasFocus());
            typeInto(ed.edtEmailCopia, QStringLiteral("diretoria@alfa.com.br"));
            typeInto(ed.edtAssunto, QStringLiteral("Último aviso"));
            ed.meMensagem->setFocus();
            QTest::keyClicks(ed.meMensagem, QStringLiteral("Ainda pendente"));
            typeInto(ed.edtIntervalo, QStringLiteral("4"));
            QTest::keyClick(&ed, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(ed.isVisible());
        });
        reg.DBGrid1->setFocus();
        QTest::keyClick(reg.DBGrid1, Qt::Key_Insert);
        // Back on the register, on the new level; deleting a level below the last is refused.
        activate(&reg);
        EXPECT_EQ(reg.Q_Nivel_Lembrete.fieldByName(QStringLiteral("NIVEL")).asInteger(), 4);
        // Failing here leaves the lambda with done still false. whenModal then closes the register
        // and the check after the wait loop fails the test.
        ASSERT_TRUE(reg.Q_Nivel_Lembrete.locate({QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("NIVEL")}, {1, 2}));
        reg.DBGrid1->setFocus();
        QTest::keyClick(reg.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        shown = messages.texts();
        done = true;
    });
    // The mnemonic clicks the button a moment later, as a click shows on screen.
    QTest::keyClick(&overview, Qt::Key_M, Qt::AltModifier);
    // The dialogs run inside these waits. The limit of 200 times 50 ms is about 10 seconds, longer
    // than whenModal's own, so a dialog that doesn't open is reported by name first.
    for (int i = 0; i < 200 && !done; ++i)
        QTest::qWait(50);
    ASSERT_TRUE(done);
    EXPECT_EQ(shown, (QStringList{"Os dias devem estar entre -365 e 365 (negativos: antes da previsão de entrega).",
                                  "E-mail de cópia inválido: gerente@alfa", "Exclua antes o nível 3 da empresa 1."}));
    EXPECT_EQ(rows(QStringLiteral("SELECT NIVEL || '|' || DIAS || '|' || COPIA_COMPRADOR || '|' || EMAIL_COPIA || '|' || ASSUNTO"
                                  " || '|' || MENSAGEM FROM ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP WHERE CODIGO_EMPRESA = 1 AND NIVEL = 4")),
              QStringList{"4|15|0|diretoria@alfa.com.br|Último aviso|Ainda pendente"});
    // The interval belongs to the company, not to the level. Company 1 has no parameter row in the
    // seed, so saving has to create one.
    EXPECT_EQ(text(QStringLiteral("SELECT DIAS_INTERVALO_LEMBRETE FROM ORVIK_MAT__PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1")),
              QStringLiteral("4"));
}

} // namespace
