// The exports, the load and unload blocks, the session hand-over and the modal time check.
#include "ModuleFixture.h"
#include "host/session/EntryPoints.h"
#include "host/session/Handler.h"
#include "host/session/ModuleObjects.h"
#include "host/session/U_Datamodule_Library.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// topLevelWidgets() lists hidden windows too, so a screen that was closed but not destroyed still
// counts. An empty result therefore means that the screens are really gone.
QList<QWidget*> followUpWindows()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Follow_Up"))
            out << w;
    return out;
}

// Closes the follow-up screen as soon as it is shown; records whether one was.
struct CloseModal : QObject {
    bool shown = false;
    // Installed on the application object, so the filter sees the Show event of a screen the test
    // has no pointer to yet. The destructor takes it off again.
    CloseModal() { qApp->installEventFilter(this); }
    ~CloseModal() override { qApp->removeEventFilter(this); }
    void arm() {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("F_Follow_Up")) {
            shown = true;
            // The close is put off to the event loop, because the screen is still in the middle of
            // being shown. With the screen as context object, the call is dropped if the screen is
            // destroyed first.
            QTimer::singleShot(0, static_cast<QWidget*>(o), &QWidget::close);
        }
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }
};

using Session = ModuleFixture;

// Checks what loading alone sets up: the data module exists and has its default parameters, but is
// not connected. The search for "DATA_BASE" also shows that databases are found by name without
// regard to case.
TEST_F(Session, loadedStateBeforeDBSync)
{
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_FALSE(DataModule_Library->Database1->connected());
    EXPECT_EQ(DataModule_Library->Database1->paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_EQ(DataModule_Library->Database1->paramValue(QStringLiteral("SQLPASSTHRU MODE")), QStringLiteral("SHARED AUTOCOMMIT"));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    EXPECT_EQ(host::shortDateFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(db::Database::find(QStringLiteral("DATA_BASE")), DataModule_Library->Database1);
}

// Rows whose name starts with the prefix become parameters in the order of their number, not of
// insertion, so LANGUAGE=3 comes before USER NAME=X. The prefix is cut out wherever it occurs in
// such a name, which turns "*BDE*A*BDE*B" into "AB".
TEST_F(Session, handOverRowsBecomeTheWholeParameterList)
{
    writeHandOver({{QStringLiteral("*BDE*USER NAME"), QStringLiteral("X"), 2},
                   {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1},
                   {QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("v"), 3},
                   {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 4},       // duplicate: first wins
                   {QStringLiteral("X*BDE*Y"), QStringLiteral("later"), 5},         // prefix later in the name
                   {QStringLiteral("OUTRO"), QStringLiteral("other"), 6}});
    sync();
    db::Database& d = *DataModule_Library->Database1;
    EXPECT_EQ(d.params(), (QStringList{"LANGUAGE=3", "USER NAME=X", "AB=v", "LANGUAGE=2"}));
    EXPECT_EQ(d.handle(), handle_);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
    // Only the rows taken over are deleted. The two whose names do not begin with the prefix
    // remain in the table.
    EXPECT_EQ(column(QStringLiteral("select name from orvik.orvik_session order by n_value")),
              (QVariantList{QStringLiteral("X*BDE*Y"), QStringLiteral("OUTRO")}));
}

// The cases alternate between 1 and other languages, so a value left from the round before would
// show up: after "2" the missing row must bring back 1. "2.5" counts as not a number because a
// whole number is required.
TEST_F(Session, languageIsOneWhenMissingOrNotANumber)
{
    struct Case {
        const char* value;   // nullptr: no LANGUAGE row
        int language;
    } cases[] = {{"2", 2}, {nullptr, 1}, {"3", 3}, {"abc", 1}, {"", 1}, {"2.5", 1}};
    for (const Case& c : cases) {
        QList<HandOverRow> rows{{QStringLiteral("*BDE*USER NAME"), QStringLiteral("TESTE"), 1}};
        if (c.value)
            rows << HandOverRow{QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(c.value), 2};
        writeHandOver(rows);
        sync();
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), c.language)
            << (c.value ? c.value : "(missing)");
    }
}

// The query is opened through Data_Base before the second call, to show that moving to another
// connection closes the datasets of the first. PRIMEIRO must not survive beside SEGUNDO: the new
// list replaces the old one instead of being merged with it.
TEST_F(Session, secondDBSyncClosesDatasetsAndReplacesEverything)
{
    writeHandOver({{QStringLiteral("*BDE*USER NAME"), QStringLiteral("TESTE"), 1},
                   {QStringLiteral("*BDE*PRIMEIRO"), QStringLiteral("1"), 2}});
    sync();
    db::Query open(QStringLiteral("Data_Base"));
    open.setSql(QStringLiteral("select * from dual"));
    open.open();
    ASSERT_TRUE(open.active());

    const std::int32_t second = connect();
    // Written and later read back through the second connection, the one passed to DBSync.
    writeHandOver({{QStringLiteral("*BDE*SEGUNDO"), QStringLiteral("2"), 1}}, second);
    sync(second);
    EXPECT_FALSE(open.active());
    EXPECT_EQ(DataModule_Library->Database1->params(), QStringList{QStringLiteral("SEGUNDO=2")});
    EXPECT_EQ(DataModule_Library->Database1->handle(), second);
    EXPECT_TRUE(column(QStringLiteral("select name from orvik.orvik_session"), second).isEmpty());

    // No hand-over rows at all: the list becomes empty.
    sync(second);
    EXPECT_TRUE(DataModule_Library->Database1->params().isEmpty());
}

// The exception has to cross the exported function and reach the caller as a DatabaseError.
TEST_F(Session, invalidHandleRaisesToTheHost)
{
    EXPECT_THROW(DBSync(0, 987654, 0), db::DatabaseError);
}

TEST_F(Session, libExitFreesTheGlobalsAndLeavesTheHostConnectionOpen)
{
    sync();
    LibExit();
    // LibExit was called directly, so the fixture is told about it; otherwise unload() would call
    // it a second time.
    exited_ = true;
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    // Runs on the fixture's own handle. LibExit frees the module's objects but must not close a
    // connection that belongs to the host.
    EXPECT_EQ(column(QStringLiteral("select 1 from dual")), QVariantList{1});
    unload();
    EXPECT_EQ(host::liveApplicationObjects(), 0);
    // Loading again creates a fresh module.
    load();
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_FALSE(DataModule_Library->Database1->connected());
}

using Screens = ModuleFixture;

// The clocks are set four days apart, far over the limit of the modal call, and still no warning
// may appear. Each call creates a screen of its own, and lastFollowUp() follows the newest one.
TEST_F(Screens, modelessCallsLeaveLiveScreensAndSkipTheClockCheck)
{
    sync();
    host::setServerClock([] { return QDateTime(QDate(2024, 1, 1), QTime(12, 0)); });
    host::setLocalClock([] { return QDateTime(QDate(2024, 1, 5), QTime(12, 0)); });   // days apart
    ui::ScriptedMessages messages;
    executa_consulta_follow_up(0, 0);
    QDialog* first = host::lastFollowUp();
    executa_consulta_follow_up(0, 0);
    QDialog* second = host::lastFollowUp();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_EQ(followUpWindows().size(), 2);
    EXPECT_TRUE(messages.shown().isEmpty());

    second->close();   // closing hides, the screen stays alive
    EXPECT_EQ(host::lastFollowUp(), second);
    delete second;
    EXPECT_EQ(host::lastFollowUp(), nullptr);   // not back to the first one

    unload();   // the application object releases the modeless screen left
    EXPECT_TRUE(followUpWindows().isEmpty());
}

// The limit of three hours is inclusive and holds in both directions: 10800 seconds still open the
// screen, while 10801 give the warning instead. A local clock that is behind is treated like one
// that is ahead.
TEST_F(Screens, modalClockCheckAtTheLimitAndOneSecondBeyond)
{
    sync();
    const QDateTime server(QDate(2024, 6, 10), QTime(14, 0, 0));
    struct Case {
        qint64 localMinusServerSecs;
        bool opens;
    } cases[] = {{0, true},          {3 * 3600, true},      {-3 * 3600, true},
                 {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}};
    for (const Case& c : cases) {
        host::setServerClock([&] { return server; });
        host::setLocalClock([&] { return server.addSecs(c.localMinusServerSecs); });
        ui::ScriptedMessages messages;
        CloseModal closer;
        closer.arm();
        // 0x101 is 257, and its lowest byte is 1. Reading more than that byte would give a value
        // other than 1.
        executa_consulta_follow_up(0, 0x101);   // only the lowest byte counts: modal
        EXPECT_EQ(closer.shown, c.opens) << c.localMinusServerSecs;
        EXPECT_EQ(messages.texts(), c.opens ? QStringList() : QStringList{kClockWarning}) << c.localMinusServerSecs;
        if (!c.opens) {
            EXPECT_EQ(messages.last().kind, ui::MsgKind::Warning);
        }
        EXPECT_EQ(host::lastFollowUp(), nullptr);   // a modal screen dies with the call
    }
    EXPECT_TRUE(followUpWindows().isEmpty());
}

// Null removes the replacement clocks and brings back the built-in ones. The screen opens without
// a warning only if the default server date lies within the limit of the local clock.
TEST_F(Screens, modalUsesTheServerDateByDefault)
{
    sync();
    host::setServerClock(nullptr);
    host::setLocalClock(nullptr);
    ui::ScriptedMessages messages;
    CloseModal closer;
    closer.arm();
    executa_consulta_follow_up(0, 1);
    EXPECT_TRUE(closer.shown);
    EXPECT_TRUE(messages.shown().isEmpty());
}

using ExceptionHook = ModuleFixture;

// Errors take two paths. Before DBSync the plain text goes to a message box; afterwards the hook
// receives the sender and the exception. In both states Abort stays silent, although guarded()
// still reports false for it.
TEST_F(ExceptionHook, rawMessageBeforeDBSyncThenTheInstalledHook)
{
    ui::ScriptedMessages messages;
    EXPECT_FALSE(ui::guarded(nullptr, [] { throw db::DatabaseError(QStringLiteral("ORA-00942: tabela não existe")); }));
    EXPECT_TRUE(ui::guarded(nullptr, [] {}));
    EXPECT_FALSE(ui::guarded(nullptr, [] { throw db::Abort(); }));
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("ORA-00942: tabela não existe")});
    EXPECT_EQ(messages.last().kind, ui::MsgKind::Error);

    QObject sender;
    QList<QPair<QObject*, QString>> seen;
    // Set before sync(), because the hook comes into use with DBSync. The exception arrives as an
    // exception_ptr, so its text is taken out through exceptionMessage().
    host::setTranslateHook([&](QObject* s, std::exception_ptr e) { seen.append({s, host::exceptionMessage(e)}); });
    sync();
    ui::guarded(&sender, [] { throw std::runtime_error("falhou"); });
    ui::guarded(&sender, [] { throw db::Abort(); });   // silent
    ui::guarded([] { throw std::runtime_error("no kit"); });   // the widget kit's handlers land here too
    // Three handlers threw but only two entries are expected, since Abort does not reach the hook.
    // The message count stays at the 1 from before DBSync, so nothing was shown twice.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].first, &sender);
    EXPECT_EQ(seen[0].second, QStringLiteral("falhou"));
    EXPECT_EQ(seen[1].second, QStringLiteral("no kit"));
    EXPECT_EQ(messages.texts().size(), 1);
}

// Creation follows the order of the slots and not of registration. Destruction runs in that same
// order, not in reverse, so DataModule_Library goes last. F_PesquisaGlobal5Report is registered
// without a destroy function and is passed over.
TEST(ModuleObjects, createdInSlotOrderAndDestroyedByLibExitInItsOrder)
{
    QStringList log;
    // The name is captured by value because the stored functions outlive this call; the log is
    // captured by reference so that they write to the test's own list.
    auto slot = [&](host::Slot s, const QString& name, bool destroyedByLibExit) {
        host::registerModuleObject(s, {[&log, name] { log << "+" + name; },
                                       destroyedByLibExit ? std::function<void()>([&log, name] { log << "-" + name; })
                                                          : std::function<void()>()});
    };
    // Registered out of order on purpose.
    slot(host::Slot::DataModule, QStringLiteral("DataModule_Library"), true);
    slot(host::Slot::Erro, QStringLiteral("F_Erro"), true);
    slot(host::Slot::PesquisaGlobal5Report, QStringLiteral("F_PesquisaGlobal5Report"), false);
    slot(host::Slot::PesquisaGlobal2, QStringLiteral("F_PesquisaGlobal2"), true);
    slot(host::Slot::PesquisaGlobal, QStringLiteral("F_PesquisaGlobal"), true);
    slot(host::Slot::PesquisaGlobal5, QStringLiteral("F_PesquisaGlobal5"), true);
    host::createModuleObjects();
    host::destroyModuleObjects();
    // The registered functions hold a reference to the local log, so they must be dropped before
    // it goes out of scope.
    host::clearRegistrations();
    EXPECT_EQ(log, (QStringList{"+F_PesquisaGlobal", "+F_PesquisaGlobal2", "+F_PesquisaGlobal5", "+F_PesquisaGlobal5Report",
                                "+F_Erro", "+DataModule_Library", "-F_PesquisaGlobal", "-F_PesquisaGlobal2",
                                "-F_PesquisaGlobal5", "-F_Erro", "-DataModule_Library"}));
}

} // namespace
