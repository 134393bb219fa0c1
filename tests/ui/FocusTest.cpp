// Exit handlers that refuse the focus change, whatever moves the focus.
#include "UiFixture.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include "platform/ui/KeyPreview.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// Puts the focus on the first of three controls and then tries to move it, checking what an exit
// handler may refuse and what the next control notices. Tests build their own form, count handler
// runs through its two counters, and read the result from the focus widget. A refusal comes from
// an exception or from a check that returns false; an accepted exit lets the target's enter
// handler run. The later tests cover error reporting, explicit runs of the handler, and changes of
// window activation, which count as neither exit nor entry.
struct Form {
    QWidget w;
    QLineEdit* a = new QLineEdit(&w);
    QLineEdit* b = new QLineEdit(&w);
    QCheckBox* c = new QCheckBox(QStringLiteral("c"), &w);
    ui::KeyPreview* preview = new ui::KeyPreview(&w);
    int exits = 0;
    int enters = 0;

    Form()
    {
        auto* l = new QVBoxLayout(&w);
        l->addWidget(a);
        l->addWidget(b);
        l->addWidget(c);
        // The mouse move needs a box that takes the focus on a click as well as on Tab.
        c->setFocusPolicy(Qt::StrongFocus);
        // Both possible targets share one counter, so an entry into either of them shows up in
        // enters.
        ui::setOnEnter(b, [this] { ++enters; });
        ui::setOnEnter(c, [this] { ++enters; });
    }
};

struct Move {
    const char* name;
    std::function<void(Form&)> run;
    std::function<QWidget*(Form&)> target;   // where the focus goes when the exit accepts
};

// The click goes to the check box because a click that slips through leaves a visible trace there:
// the box becomes checked. The last entry has a null target, since it takes the focus off without
// giving it to another control.
const Move kMoves[] = {
    {"Tab", [](Form& f) { QTest::keyClick(f.a, Qt::Key_Tab); }, [](Form& f) -> QWidget* { return f.b; }},
    {"Enter", [](Form& f) { QTest::keyClick(f.a, Qt::Key_Return); }, [](Form& f) -> QWidget* { return f.b; }},
    {"mouse click", [](Form& f) { QTest::mouseClick(f.c, Qt::LeftButton); }, [](Form& f) -> QWidget* { return f.c; }},
    {"setFocus", [](Form& f) { f.c->setFocus(); }, [](Form& f) -> QWidget* { return f.c; }},
    {"moveFocus", [](Form& f) { ui::moveFocus(f.b); }, [](Form& f) -> QWidget* { return f.b; }},
    {"leaveFocus", [](Form& f) { ui::leaveFocus(&f.w); }, [](Form&) -> QWidget* { return nullptr; }},
};

enum class Refusal { Abort, CheckFalse, RefocusThenAbort };

} // namespace

TEST(ExitHandler, RefusalKeepsTheFocusAndTheNextControlIsNotEntered)
{
    for (const Move& m : kMoves) {
        // Six moves times three refusals give 18 runs, each with a new form, so no handler or
        // focus state carries over.
        for (Refusal how : {Refusal::Abort, Refusal::CheckFalse, Refusal::RefocusThenAbort}) {
            SCOPED_TRACE(std::string(m.name) + " / refusal " + std::to_string(int(how)));
            Form f;
            showActive(f.w);
            f.a->setFocus();
            ASSERT_TRUE(f.a->hasFocus());
            // Showing the window may already have entered a control, so counting restarts just
            // before the move under test.
            f.enters = 0;
            bool refuse = true;
            if (how == Refusal::CheckFalse) {
                ui::setExitCheck(f.a, [&] { ++f.exits; return !refuse; });
            } else {
                ui::setOnExit(f.a, [&] {
                    ++f.exits;
                    if (!refuse)
                        return;
                    // Setting the focus back from inside the handler must not run the handler
                    // again, which is why exits is still expected to be 1.
                    if (how == Refusal::RefocusThenAbort)
                        f.a->setFocus();
                    throw db::Abort();
                });
            }

            m.run(f);
            EXPECT_EQ(QApplication::focusWidget(), f.a);
            EXPECT_EQ(f.exits, 1);
            EXPECT_EQ(f.enters, 0);
            EXPECT_FALSE(f.c->isChecked()) << "the refused click acted on its target";

            // The installed handler captured refuse by reference, so flipping it turns the same
            // handler into one that accepts.
            refuse = false;
            m.run(f);
            EXPECT_EQ(QApplication::focusWidget(), m.target(f));
            EXPECT_EQ(f.exits, 2);
            // With no target there is nothing to enter, so leaveFocus expects 0 here and the other
            // moves 1.
            EXPECT_EQ(f.enters, m.target(f) ? 1 : 0);
        }
    }
}

TEST(ExitHandler, FailuresOtherThanAbortAreReportedAndAlsoKeepTheFocus)
{
    QStringList reported;
    ui::ErrorHandler previous = ui::setErrorHandler([&](QObject*, std::exception_ptr e) {
        // An exception_ptr can't be inspected directly; rethrowing it is the way to reach its
        // message.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reported << QString::fromUtf8(ex.what());
        }
    });
    Form f;
    showActive(f.w);
    f.a->setFocus();
    ui::setOnExit(f.a, [] { throw db::DatabaseError(QStringLiteral("ORA-1: boom")); });
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_TRUE(f.a->hasFocus());
    EXPECT_EQ(reported, QStringList{QStringLiteral("ORA-1: boom")});

    // This replaces the first handler. Had that one still run, reported would have grown to 2.
    ui::setOnExit(f.a, [] { throw db::Abort(); });
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_TRUE(f.a->hasFocus());
    EXPECT_EQ(reported.size(), 1) << "Abort must stay silent";
    // The handler in place writes to a local list, so the earlier one must return before the test
    // ends.
    ui::setErrorHandler(previous);
}

TEST(ExitHandler, RunExitAndHandlerHandOverForExplicitChecks)
{
    Form f;
    int n = 0;
    ui::setOnExit(f.a, [&] { ++n; throw db::Abort(); });
    EXPECT_FALSE(ui::runExit(f.a));
    // Taking the handler off and giving it back, as a save does before running it itself.
    ui::ExitHandler kept = ui::onExit(f.a);
    ui::setOnExit(f.a, {});
    EXPECT_TRUE(ui::runExit(f.a));
    ui::setOnExit(f.a, kept);
    EXPECT_FALSE(ui::runExit(f.a));
    // The handler ran before it was taken off and after it came back; the run in between found
    // none and counted nothing.
    EXPECT_EQ(n, 2);
}

TEST(ExitHandler, WindowActivationRunsNoHandlers)
{
    Form f;
    showActive(f.w);
    f.a->setFocus();
    // Installed after the focus is set, so the first arrival in the field isn't counted.
    ui::setOnExit(f.a, [&] { ++f.exits; throw db::Abort(); });
    ui::setOnEnter(f.a, [&] { ++f.enters; });
    QWidget other;
    showActive(other);
    showActive(f.w);
    EXPECT_EQ(f.exits, 0);
    EXPECT_EQ(f.enters, 0);
    EXPECT_TRUE(f.a->hasFocus());
}

TEST(ExitHandler, ARealMessageBoxInTheHandlerStillEndsWithTheFocusKept)
{
    Form f;
    showActive(f.w);
    f.a->setFocus();
    f.enters = 0;
    // The form's own counter covers only b and c, so a false re-entry into the first field needs a
    // counter of its own.
    int aEnters = 0;
    ui::setOnEnter(f.a, [&] { ++aEnters; });
    ui::setOnExit(f.a, [&] {
        // The box takes the activation away and gives it back before the handler refuses.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Aviso"), QStringLiteral("Material não Cadastrado no Sistema!"),
                        QMessageBox::Ok, &f.w);
        // Scheduled before exec, which blocks: the timer fires in the box's own event loop and
        // closes it.
        QTimer::singleShot(50, &box, &QDialog::accept);
        box.exec();
        throw db::Abort();
    });
    QTest::keyClick(f.a, Qt::Key_Tab);
    // The window manager gives the activation back to the form once the box is gone.
    showActive(f.w);
    EXPECT_EQ(QApplication::focusWidget(), f.a);
    EXPECT_EQ(f.enters, 0);
    EXPECT_EQ(aEnters, 0);

    // Switching windows afterwards is no entry either.
    QWidget other;
    showActive(other);
    showActive(f.w);
    EXPECT_TRUE(f.a->hasFocus());
    EXPECT_EQ(aEnters, 0);
    EXPECT_EQ(f.enters, 0);
}
