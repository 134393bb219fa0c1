#pragma once
// An optional observer of every statement text the access layer is asked to run (queries opened,
// statements executed, PL/SQL blocks), as the caller wrote it, before translation. Used by tests and
// diagnostics; costs one branch when unset.
#include <QString>
#include <functional>

namespace db {

using StatementTrace = std::function<void(const QString& oracleSql)>;

// Replaces the observer (an empty function removes it); returns the previous one.
StatementTrace setStatementTrace(StatementTrace trace);
// Called by Query and Database with the text they are about to run.
void traceStatement(const QString& oracleSql);

} // namespace db
