/*
 * Sorts a caught exception by rethrowing it: db::Abort vanishes, anything else goes to the
 * installed handler, or to the log when there is none. setErrorHandler swaps the single handler
 * kept in a static slot.
 */
#include "platform/ui/Guard.h"
#include "platform/db/Errors.h"
#include <QDebug>

namespace ui {

namespace {
ErrorHandler& handlerSlot()
{
    static ErrorHandler handler;
    return handler;
}
} // namespace

ErrorHandler setErrorHandler(ErrorHandler handler)
{
    // Returned to the caller, who can install it again later.
    ErrorHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void reportException(std::exception_ptr e, QObject* sender)
{
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const db::Abort&) {
        return;
    } catch (...) {
        if (handlerSlot()) {
            // The handler itself must not let anything escape into the event loop either.
            try {
                handlerSlot()(sender, std::current_exception());
            } catch (...) {
                qWarning("ui: the error handler threw");
            }
            return;
        }
        try {
            // Rethrows the exception still being handled, to get at its what() text.
            throw;
        } catch (const std::exception& ex) {
            qWarning("ui: unhandled exception: %s", ex.what());
        } catch (...) {
            qWarning("ui: unhandled exception");
        }
    }
}

} // namespace ui
