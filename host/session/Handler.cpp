/*
 * Routes caught exceptions to the translate hook or to a plain error box. Two function-local
 * statics hold the state: the hook and the switch that enables it, and both must be set for the
 * hook to run.
 */
#include "host/session/Handler.h"
#include "platform/db/Errors.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

namespace host {

namespace {

ExceptionHook& translateHook()
{
    static ExceptionHook h;
    return h;
}

bool& installed()
{
    static bool on = false;
    return on;
}

void showRaw(std::exception_ptr error) { ui::MessageDlg(exceptionMessage(error), ui::MsgKind::Error); }

} // namespace

void setTranslateHook(ExceptionHook hook) { translateHook() = std::move(hook); }

void installExceptionHook() { installed() = true; }
void uninstallExceptionHook() { installed() = false; }

void connectKitErrors()
{
    ui::setErrorHandler([](QObject* sender, std::exception_ptr e) { handleException(sender, e); });
}

void disconnectKitErrors()
{
    // The kit is cut off first, so its handlers no longer lead here once the hook is gone.
    ui::setErrorHandler(nullptr);
    translateHook() = nullptr;
    installed() = false;
}

bool exceptionHookInstalled() { return installed(); }

namespace {
// From the moment this layer is loaded, the kit's handlers report through the module's hook.
[[maybe_unused]] const bool kitErrorsConnected = [] {
    // Runs as a static initialiser; the later call in libraryLoaded just sets an equivalent
    // handler again.
    connectKitErrors();
    return true;
}();
} // namespace

QString exceptionMessage(std::exception_ptr error)
{
    try {
        // An exception_ptr can only be inspected by rethrowing it.
        std::rethrow_exception(error);
    } catch (const db::DatabaseError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void handleException(QObject* sender, std::exception_ptr error)
{
    if (!error)
        return;
    try {
        // Rethrown only to single out Abort; the empty catch-all lets other exceptions continue
        // below.
        std::rethrow_exception(error);
    } catch (const db::Abort&) {
        return;
    } catch (...) {
    }
    // The hook itself must not let anything escape into the event loop.
    try {
        if (installed() && translateHook())
            translateHook()(sender, error);
        else
            showRaw(error);
    } catch (...) {
        try {
            // This shows the failure raised while reporting, not the original error; if that fails
            // too, it is dropped.
            showRaw(std::current_exception());
        } catch (...) {
        }
    }
}

} // namespace host
