/*
 * Holds one observer for the whole process, shared by all threads, and passes it each statement
 * text reported to traceStatement.
 */
#include "platform/db/Trace.h"
#include <utility>

namespace db {

namespace {
StatementTrace& observer()
{
    static StatementTrace t;
    return t;
}
} // namespace

StatementTrace setStatementTrace(StatementTrace trace)
{
    return std::exchange(observer(), std::move(trace));
}

void traceStatement(const QString& oracleSql)
{
    if (const StatementTrace& t = observer())
        t(oracleSql);
}

} // namespace db
