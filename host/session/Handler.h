#pragma once
// The module's exception hook behind the widget kit's one handler wrapper (ui::guarded): a silent abort
// (db::Abort) is dropped; anything else goes to the hook DBSync installs (the error form's Translate).
// Before DBSync the raw message is shown in an error box.
#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace host {

using ExceptionHook = std::function<void(QObject* sender, std::exception_ptr error)>;

// The hook DBSync installs; registered at load by the error form's layer. Without one, DBSync installs
// a hook that shows the raw message.
void setTranslateHook(ExceptionHook hook);
// DBSync: from now on failures go to the translate hook.
void installExceptionHook();
void uninstallExceptionHook();
bool exceptionHookInstalled();

// Load: the widget kit's own guarded handlers hand their failures here too. Unload: undone, and the
// translate hook (code of a layer about to be unloaded) forgotten.
void connectKitErrors();
void disconnectKitErrors();

// Hands a caught exception on: Abort is dropped, anything else reaches the installed hook or, before
// DBSync, a raw error box.
void handleException(QObject* sender, std::exception_ptr error);

// The text of an exception as the engine or the code wrote it.
QString exceptionMessage(std::exception_ptr error);

} // namespace host
