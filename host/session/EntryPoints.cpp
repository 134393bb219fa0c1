/*
 * Carries the module from load to unload and does the work of the exported calls. libraryLoaded
 * creates the module's objects, DBSync attaches the host's database handle and takes the session's
 * parameters and language from it, and executa_consulta_follow_up opens the screen. They share
 * DataModule_Library and the function-local clocks and date format. DBSync needs the data module,
 * so it must run after a successful load and before LibExit.
 */
#include "host/session/EntryPoints.h"
#include "host/session/Handler.h"
#include "host/session/ModuleObjects.h"
#include "host/session/U_Datamodule_Library.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/Messages.h"
#include <QApplication>
#include <QDialog>
#include <stdexcept>

namespace host {

namespace {

// A function-local static is built on first use, so a setter called during static initialisation
// already finds it.
Clock& serverClock()
{
    static Clock c;
    return c;
}

Clock& localClock()
{
    static Clock c;
    return c;
}

QString& dateFormat()
{
    static QString f;
    return f;
}

// The host owns the one QApplication; calling the module without one is the host's mistake.
void requireApplication()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::logic_error("libfollowup: the host must create its QApplication before calling the module");
}

void createDataModule()
{
    DataModule_Library = new TDataModule_Library;
}

void destroyDataModule()
{
    // The global is cleared first, so code run by the destructor sees null and not a
    // half-destroyed object. A second call deletes null, which does nothing.
    TDataModule_Library* dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
}

} // namespace

QString shortDateFormat() { return dateFormat(); }

int languageOf(const QString& value)
{
    // " 3 " gives 3 and "PT" gives 1; zero and negative numbers pass unchanged.
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : 1;
}

bool clocksAgree(const QDateTime& server, const QDateTime& local)
{
    // Whole milliseconds: the limit itself (exactly 0.125 day) still agrees, one second more does not.
    constexpr qint64 limit = 3LL * 60 * 60 * 1000;
    // Positive when the local clock is ahead. Server 12:00:00 and local 15:00:00 differ by
    // 10,800,000 ms and agree; 15:00:01 gives 10,801,000 and does not.
    const qint64 diff = server.msecsTo(local);
    return diff <= limit && diff >= -limit;
}

void setServerClock(Clock clock) { serverClock() = std::move(clock); }
void setLocalClock(Clock clock) { localClock() = std::move(clock); }

void libraryLoaded()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("libfollowup: loaded without a QApplication; the host must create one first");
        return;
    }
    connectKitErrors();
    // A data module registered earlier by another layer is kept.
    if (!hasModuleObject(Slot::DataModule))
        registerModuleObject(Slot::DataModule, {createDataModule, destroyDataModule});
    // Nothing may escape a load block; the exports then report the missing objects.
    try {
        createModuleObjects();
    } catch (const std::exception& e) {
        qWarning("libfollowup: creating the module's objects failed: %s", e.what());
    }
    dateFormat() = QStringLiteral("dd/mm/yyyy");
}

void libraryUnloading()
{
    // The objects go before the registrations are cleared, since their destroy functions are found
    // there.
    destroyModuleObjects();   // when the host unloads without LibExit; no-op after it
    releaseApplicationObjects();
    clearRegistrations();
    disconnectKitErrors();
    serverClock() = nullptr;
    localClock() = nullptr;
}

void DBSync(std::int32_t, std::int32_t dbHandle, std::int32_t)
{
    requireApplication();
    if (!DataModule_Library)
        throw std::logic_error("libfollowup: DBSync called after LibExit or before the module was loaded");
    installExceptionHook();
    db::Database& database = *DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    // This first attachment only serves to read the session parameters. They are set while
    // detached, and the second attach then runs with them in place.
    database.attach(dbHandle);
    const QString params = DataModule_Library->GetParametrosSessao();
    database.detach();
    // Splitting an empty string would give a list with one empty entry, hence the separate case.
    database.setParams(params.isEmpty() ? QStringList() : params.split(u'\n'));
    database.attach(dbHandle);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(
        languageOf(database.paramValue(QStringLiteral("LANGUAGE"))));
}

void executa_consulta_follow_up(std::int32_t, std::int32_t modal)
{
    requireApplication();
    QDialog* screen = createFollowUp();
    // Only the low byte counts: 1 is modal, but 256 has a zero low byte and opens the screen
    // modeless.
    if (!(modal & 0xFF)) {
        screen->show();
        return;
    }
    // Deletes the modal screen on each way out, including the refusal below and an exception. The
    // modeless branch has already returned, so its screen stays alive.
    struct Destroy {
        QDialog* d;
        ~Destroy() { delete d; }
    } destroy{screen};
    const QDateTime server = serverClock() ? serverClock()() : GetDataServidor();
    const QDateTime local = localClock() ? localClock()() : db::now();
    if (!clocksAgree(server, local)) {
        ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::MsgKind::Warning, ui::Buttons::OK);
        return;
    }
    screen->exec();
}

void LibExit()
{
    destroyModuleObjects();
}

} // namespace host
