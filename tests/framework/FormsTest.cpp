// Base forms driven through real widgets: Enter navigation per line, Esc through B_Sair, close requests,
// FormularioAtivo, B_Localiza leaving the pending edit, and title-click sorting on a real query.
#include "framework/C_Consult_Form5.h"
#include "framework/C_Filter.h"
#include "framework/C_Form.h"
#include "framework/C_Form5.h"
#include "framework/SqlMarkers.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/ToolButton.h"
#include "tests/framework/Fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// A factory is stored instead of a form, so each form exists only during its own pass of the loop.
// memoNewLine says what Return does inside a memo: true means it inserts a line, false means it
// moves the focus on.
struct EnterCase {
    const char* base;
    std::function<TFormBase*()> make;
    bool memoNewLine;
};

TEST(BaseForms, EnterMovesOnAndMemosFollowTheirLine)
{
    const EnterCase cases[] = {
        {"TF_Single_Form", [] { return new TF_Single_Form; }, false},
        {"TF_Single_Form5", [] { return new TF_Single_Form5; }, true},
        {"TFilter", [] { return new TFilter; }, true},
    };
    for (const EnterCase& c : cases) {
        std::unique_ptr<TFormBase> form(c.make());
        auto* first = new QLineEdit;
        auto* memo = new QPlainTextEdit;
        auto* last = new QLineEdit;
        form->ClientLayout->addWidget(first);
        form->ClientLayout->addWidget(memo);
        form->ClientLayout->addWidget(last);
        showActive(*form);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_TRUE(memo->hasFocus()) << c.base;
        // The typed letter makes the two outcomes distinguishable: afterwards the memo holds "x\n"
        // if it kept the Return, or just "x" if the form used the key to move on to the last edit.
        QTest::keyClicks(memo, QStringLiteral("x"));
        QTest::keyClick(memo, Qt::Key_Return);
        if (c.memoNewLine) {
            EXPECT_TRUE(memo->hasFocus()) << c.base;
            EXPECT_EQ(memo->toPlainText(), "x\n") << c.base;
        } else {
            EXPECT_TRUE(last->hasFocus()) << c.base;
            EXPECT_EQ(memo->toPlainText(), "x") << c.base;
        }
        EXPECT_TRUE(form->isVisible()) << c.base << ": Enter never closes the form";
    }
}

// Counts the exit path and can refuse to close.
template <class Base>
class ExitScreen : public Base {
public:
    // exits counts calls of the exit button's handler, including those whose close is then
    // refused; closes counts only closes that went through.
    int exits = 0;
    int closes = 0;
    bool refuse = false;
    // Counting comes before the base call, so the attempt is recorded whatever the base handler
    // then does with the close request.
    void B_SairClick() override
    {
        ++exits;
        Base::B_SairClick();
    }

protected:
    void FormCloseQuery(bool& CanClose) override { CanClose = !refuse; }
    void FormClose() override { ++closes; }
};

// Runs one form through a refused Esc, an accepted Esc and a click, with the counters running on
// throughout. Each action must be queued with whenModal before exec(), because exec() does not
// return until the form closes.
template <class Base>
void escRunsTheExitButton()
{
    ExitScreen<Base> form;
    // The name has to be set before exec(), since showing the form is what copies it into
    // FormularioAtivo.
    form.setObjectName(QStringLiteral("F_Teste"));
    form.ClientLayout->addWidget(new QLineEdit);
    whenModal([&](QWidget*) {
        EXPECT_EQ(FormularioAtivo, "F_Teste");
        form.refuse = true;
        // The key goes to the focused widget, as a real key press would, and to the form itself if
        // nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
        EXPECT_EQ(form.exits, 1);
        EXPECT_TRUE(form.isVisible()) << "the close query refused";
        form.refuse = false;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    // Both Esc presses reached the button handler, but only the second closed the form, hence two
    // exits and one close.
    EXPECT_EQ(form.exits, 2);
    EXPECT_EQ(form.closes, 1);

    // A click on B_Sair takes the same path.
    whenModal([&](QWidget*) { form.B_Sair->click(); });
    // The same form is run a second time; refuse is still false from the last Esc, so one click
    // ends the loop and takes exits from 2 to 3.
    form.exec();
    EXPECT_EQ(form.exits, 3);
}

TEST(BaseForms, EscClosesThroughTheExitButtonOfEitherLine)
{
    escRunsTheExitButton<TF_Single_Form>();
    escRunsTheExitButton<TF_Single_Form5>();
}

TEST(BaseForms, FormularioAtivoIsSetOnShowAndClearedOnDestroy)
{
    // Held by pointer so that the form can be destroyed in the middle of the test and the variable
    // checked afterwards.
    auto form = std::make_unique<TF_Single_Form5>();
    form->setObjectName(QStringLiteral("F_Detalhe"));
    // Emptied first, so a name left by an earlier form cannot satisfy the check after show().
    FormularioAtivo.clear();
    form->show();
    EXPECT_EQ(FormularioAtivo, "F_Detalhe");
    form.reset();
    EXPECT_EQ(FormularioAtivo, "");
}

TEST(BaseForms, FilterEndsWithTheButtonsResult)
{
    // One dialog is run three times, which also shows that the Accepted of the first run does not
    // linger into the later ones.
    TFilter dialog;
    whenModal([&](QWidget*) { dialog.B_OK->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    whenModal([&](QWidget*) { dialog.B_Cancela->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    whenModal([&](QWidget*) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(BaseForms, LocalizaLeavesThePendingEditUnlessItsExitRefuses)
{
    TF_Consult_Form5 form;
    auto* edit = new QLineEdit;
    form.ClientLayout->addWidget(edit);
    form.ClientLayout->addWidget(new QLineEdit);
    bool refuse = true;
    int exits = 0;
    // The exit handler refuses by throwing db::Abort. It captures both variables by reference, so
    // changing refuse below alters the behaviour of the handler already installed.
    ui::setOnExit(edit, [&] {
        ++exits;
        if (refuse)
            throw db::Abort();
    });
    showActive(form);
    edit->setFocus();
    // The refused exit must stop the click quietly: the handler ran once, the focus is still in
    // the edit, and no exception comes out of click().
    form.B_Localiza->click();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(edit->hasFocus());
    refuse = false;
    form.B_Localiza->click();
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(edit->hasFocus());
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F to share one.
class BaseFormsDb : public SupplierDb {};

TEST_F(BaseFormsDb, EnterInTheLastGridColumnWrapsToTheFirst)
{
    TF_Single_Form form;
    db::Query q;
    q.setSql(QStringLiteral("SELECT codigo, razao, cidade FROM fornecedor ORDER BY codigo"));
    q.open();
    db::DataSource ds(&q);
    auto* grid = new ui::DataGrid;
    grid->setDataSource(&ds);
    form.ClientLayout->addWidget(grid);
    showActive(form);
    grid->setFocus();
    // Columns count from 0, so of the three this is the middle one. The first Return shows an
    // ordinary step from 1 to 2, the second the wrap from 2 to 0.
    grid->setSelectedIndex(1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 0);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(BaseFormsDb, CliqueTituloRewritesOnlyTheOrderByPart)
{
    TF_Consult_Form5 form;
    db::Query q;
    q.setSql(QStringLiteral("SELECT codigo, razao FROM fornecedor"));
    form.CliqueTitulo(q, QStringLiteral("razao"));
    // Kept to compare with the text after the second sort. The statement had no markers, so the
    // first sort adds them: four lines, with the ORDER BY last.
    const QStringList once = q.sql();
    EXPECT_EQ(once, (QStringList{"SELECT codigo, razao FROM fornecedor", sqlmarkers::whereMarker(),
                                 sqlmarkers::orderByMarker(), "ORDER BY \"razao\""}));
    // The query was never opened here; CliqueTitulo leaves it open on the sorted rows.
    ASSERT_TRUE(q.active());
    EXPECT_EQ(q.fieldByName("razao").asString(), "Aviamentos D'Avila");

    form.CliqueTitulo(q, QStringLiteral("codigo"));
    EXPECT_EQ(q.sql().mid(0, 3), once.mid(0, 3));
    // Still four lines: the new ORDER BY took the place of the old one and was not added after it.
    EXPECT_EQ(q.sql().size(), 4);
    EXPECT_EQ(q.sql().last(), "ORDER BY \"codigo\"");
    EXPECT_EQ(q.fieldByName("codigo").asInteger(), 1);

    // A condition after the WHERE marker stays.
    q.setSql(QStringList{"SELECT codigo, razao FROM fornecedor", sqlmarkers::whereMarker(),
                         "WHERE cidade = 'Blumenau'", sqlmarkers::orderByMarker(), "ORDER BY codigo DESC"});
    form.CliqueTitulo(q, QStringLiteral("razao"));
    EXPECT_EQ(q.sql().at(2), "WHERE cidade = 'Blumenau'");
    EXPECT_EQ(q.sql().last(), "ORDER BY \"razao\"");
    // Blumenau has two suppliers, Silva Tecidos and Casa Silva, so a count of 2 shows that the
    // condition still applies; by name, Casa Silva comes first.
    EXPECT_EQ(q.recordCount(), 2);
    q.first();
    EXPECT_EQ(q.fieldByName("razao").asString(), "Casa Silva");
}

} // namespace
