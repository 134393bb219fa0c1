/*
 * Keeps one watcher per thread and asks it whether the running statement should stop, so setting
 * one never affects statements on other threads.
 */
#include "platform/db/StatementWatch.h"
#include "platform/db/Errors.h"

namespace db {

namespace {
thread_local StatementWatcher* current = nullptr;
thread_local bool asking = false;
} // namespace

StatementWatcher setStatementWatcher(StatementWatcher watcher)
{
    // Moved out before the delete, so the caller can set it again later.
    StatementWatcher previous = current ? std::move(*current) : StatementWatcher();
    delete current;
    current = watcher ? new StatementWatcher(std::move(watcher)) : nullptr;
    return previous;
}

bool hasStatementWatcher() { return current != nullptr; }

bool askStatementWatcher(double seconds)
{
    if (!current || asking)   // a watcher that runs statements itself is not asked about them
        return false;
    asking = true;
    bool stop = false;
    try {
        stop = (*current)(seconds);
    } catch (...) {
        // A watcher that throws counts as a request to stop; its exception goes no further.
        stop = true;
    }
    asking = false;
    return stop;
}

bool isInterruption(const DatabaseError& e) { return e.code() == kStatementInterrupted; }

} // namespace db
