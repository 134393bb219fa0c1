#pragma once
// Every handler the kit runs from a Qt event goes through here: no exception may cross the event loop.
// Abort is dropped silently; anything else goes to the error handler the host installs.
#include <exception>
#include <functional>

namespace ui {

using ErrorHandler = std::function<void(std::exception_ptr)>;

// Replaces the handler of unexpected exceptions; returns the previous one. Without one they are logged.
ErrorHandler setErrorHandler(ErrorHandler handler);
// Hands a caught exception on: Abort is dropped, anything else reaches the error handler.
void reportException(std::exception_ptr e);

// Runs fn; true when it completed, false when it threw (the exception has been reported).
template <class F>
bool guarded(F&& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

} // namespace ui
