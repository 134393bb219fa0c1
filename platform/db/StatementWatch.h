#pragma once
// Long statements. While a watcher is set on a thread, the engine calls it every few thousand steps of
// work with the seconds the running statement has taken so far; a watcher that answers true interrupts
// the statement, which then fails with a DatabaseError whose code is kStatementInterrupted.
#include <functional>

namespace db {

class DatabaseError;

using StatementWatcher = std::function<bool(double seconds)>;

// Sets the watcher of this thread (empty: none) and returns the one it replaces.
StatementWatcher setStatementWatcher(StatementWatcher watcher);

// For drivers: whether this thread has a watcher, and its answer.
bool hasStatementWatcher();
bool askStatementWatcher(double seconds);

constexpr int kStatementInterrupted = 9;
bool isInterruption(const DatabaseError& e);

} // namespace db
