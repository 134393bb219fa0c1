#pragma once
// Per-connection state of the embedded engine that the registered SQL functions read: the session's
// database user, a pinned clock, and values the database's server-side objects keep for the session
// (current company, rights...).
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

struct sqlite3;

namespace db::sqlite {

struct ConnectionState {
    QString user;                      // upper case, from the connection's USER NAME parameter
    std::optional<double> pinnedNow;   // SYSDATE as a day number when pinned (tests, demos)
    QVariantMap values;                // owned by the server-side objects, keyed by their own names
    QStringList params;                // the NAME=value lines the connection was opened with
};

// The state of a connection opened by the SQLite driver (created on first use, dropped when it closes).
ConnectionState& state(sqlite3* db);
void dropState(sqlite3* db);

// SYSDATE of the connection as a day number: the pinned value or the local clock.
double now(sqlite3* db);

// Runs on every new connection after the Oracle built-ins are registered, in order of registration.
// A hook may throw db::DatabaseError to refuse the connection (unknown user, foreign file...).
using ConnectionHook = std::function<void(sqlite3* db, const QStringList& params)>;
void addConnectionHook(ConnectionHook hook);

// Registers the Oracle-compatible built-ins (trunc, decode helpers, to_char, to_date, sysdate, user,
// nextval, accent-aware upper/lower, count_distinct window...). Called by the driver on each connection.
void registerOracleFunctions(sqlite3* db);
// SUM (also as a window) and ROUND in decimal, as the server computes them (DecimalFunctions.cpp); part of
// registerOracleFunctions.
void registerDecimalFunctions(sqlite3* db);

} // namespace db::sqlite
