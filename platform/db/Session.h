#pragma once
// Process-wide sessions and the 32-bit handles of their open connections. A host opens a connection,
// passes its handle to the module, and the module's Database attaches to that same connection.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace db {

class Connection;
using Handle = std::int32_t;

class Session {
public:
    explicit Session(QString name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();   // named "Default"
    const QString& name() const { return name_; }

    // Opens a connection with the driver its parameters name and returns its handle (never 0).
    Handle openConnection(const QStringList& params);
    // Closes the connection of a handle of this session; unknown handles are ignored.
    void closeConnection(Handle handle);
    // The connection of a handle of this session; throws DatabaseError for an unknown handle or one
    // issued by another session.
    Connection& connection(Handle handle) const;
    bool owns(Handle handle) const;

private:
    QString name_;
};

// Shorthands on the default session.
Handle openConnection(const QStringList& params);
void closeConnection(Handle handle);

} // namespace db
