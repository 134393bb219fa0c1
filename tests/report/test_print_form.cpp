// The print-form base: guarded preview and print handlers.
#include "reports/C_Print_Form5.h"
#include "reports/U_Preview.h"
#include "host/session/Handler.h"
#include "platform/report/Report.h"
#include "platform/ui/Focus.h"
#include "platform/ui/ToolButton.h"
#include <QLineEdit>
#include <QVBoxLayout>
#include "platform/report/Viewer.h"
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks how a print form runs its preview handler: with edits written first, no second run
// started from inside the first, and the form usable again after an exception. The derived form
// records what each run saw and can click again or throw on request. The fixture installs an
// exception hook that collects messages, so a failure inside a click ends up in a list the test
// can compare. The last test opens a real preview from the base form and closes it from a queued
// callback.
class Derived : public TF_Print_Form5 {
public:
    QLineEdit* edtValor;
    QString posted;          // what the edit's exit handler wrote
    QStringList seen;        // what each run of the preview handler saw
    bool failNext = false;
    bool clickAgain = false;

    Derived()
    {
        edtValor = new QLineEdit(this);
        ClientLayout->addWidget(edtValor);
        // Stands for an edit that stores its value on exit. The click must run this before the
        // handler, otherwise the handler would see the old value.
        ui::setOnExit(edtValor, [this] { posted = edtValor->text(); });
    }
    void B_VisualizaClick(QObject* Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        EXPECT_TRUE(BotaoClicado);
        EXPECT_EQ(Sender, B_Visualiza);
        // Recorded before the second click and the throw, so a failing run counts too.
        seen << posted;
        // Relies on BotaoClicado still being set: clickAgain stays true, so a click that got
        // through would come back here and recurse.
        if (clickAgain) B_Visualiza->click();   // a second click while this one runs
        if (failNext) {
            // Cleared before throwing, so just this run fails and the next click can succeed.
            failNext = false;
            throw std::runtime_error("falhou");
        }
    }
};

struct PrintFormFixture : ::testing::Test {
    QStringList errors;
    void SetUp() override
    {
        // The handler's exception is thrown inside a button click, where the test cannot catch it,
        // so its text is gathered here.
        host::setTranslateHook([this](QObject*, std::exception_ptr e) { errors << host::exceptionMessage(e); });
        host::installExceptionHook();
    }
    void TearDown() override { host::uninstallExceptionHook(); }
};

} // namespace

TEST_F(PrintFormFixture, ToolBarAndWindowOfTheBase)
{
    TF_Print_Form5 f;
    EXPECT_EQ(f.windowTitle(), "Relatorio");
    EXPECT_EQ(f.B_Visualiza->text(), "&Visualiza");
    EXPECT_EQ(f.B_Visualiza->toolTip(), "Exibir o relatório em vídeo");
    EXPECT_EQ(f.B_Imprime->toolTip(), "Imprimir o relatório");
    EXPECT_TRUE(f.B_Exportar->isHidden());
    EXPECT_TRUE(f.B_Envia->isHidden());
    EXPECT_FALSE(f.B_Sair->isHidden());
    f.B_Imprime->click();   // the base's own handler does nothing
    EXPECT_FALSE(f.BotaoClicado);
}

TEST_F(PrintFormFixture, PreviewSeesThePostedEditIgnoresASecondClickAndRecoversFromAFailure)
{
    Derived f;
    f.show();
    QApplication::processEvents();
    ui::moveFocus(f.edtValor);
    QTest::keyClicks(f.edtValor, "42");
    f.clickAgain = true;
    // A click from code does not move the focus by itself, yet the 42 typed in the focused edit
    // must have been posted when the handler runs.
    f.B_Visualiza->click();
    EXPECT_EQ(f.seen, QStringList{"42"});   // the inner click started nothing
    EXPECT_FALSE(f.BotaoClicado);

    f.clickAgain = false;
    f.failNext = true;
    f.B_Visualiza->click();
    EXPECT_EQ(errors, QStringList{"falhou"});
    EXPECT_FALSE(f.BotaoClicado);
    f.B_Visualiza->click();                 // works again after the failure
    // Three runs reached the handler: the first click, the failing one and the one after it. The
    // inner click added none.
    EXPECT_EQ(f.seen.size(), 3);
}

TEST_F(PrintFormFixture, PreviewShowsTheReportAndReleasesTheWindow)
{
    TF_Print_Form5 f;
    report::Report r;
    r.pageHeader.height = 10;
    r.pageHeader.addLabel({0, 0, 50, 5}, "Teste");
    // A value no report can give, so an unrun callback does not pass for a page count.
    int pages = -1;
    // Has to be queued first, since Preview returns once its window is closed. F_Preview is set
    // while that window is open and null again afterwards.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(F_Preview, nullptr);
        pages = F_Preview->ppViewer1->pageCount();
        F_Preview->B_Sair->click();
    });
    f.Preview(nullptr, r);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(F_Preview, nullptr);
}
