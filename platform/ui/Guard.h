#pragma once
// The one wrapper every handler run from a Qt event goes through, kit and screens alike: no exception may
// cross the event loop. Abort is dropped silently; anything else goes to the error handler the module
// installs (the error form), with the object whose handler failed.
#include <exception>
#include <functional>

class QObject;

namespace ui {

using ErrorHandler = std::function<void(QObject* sender, std::exception_ptr)>;

// Replaces the handler of unexpected exceptions; returns the previous one. Without one they are logged.
ErrorHandler setErrorHandler(ErrorHandler handler);
// Hands a caught exception on: Abort is dropped, anything else reaches the error handler.
void reportException(std::exception_ptr e, QObject* sender = nullptr);

// Runs fn; true when it completed, false when it threw (the exception has been reported).
template <class F>
bool guarded(QObject* sender, F&& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        reportException(std::current_exception(), sender);
        return false;
    }
}

template <class F>
bool guarded(F&& fn)
{
    return guarded(nullptr, std::forward<F>(fn));
}

} // namespace ui
