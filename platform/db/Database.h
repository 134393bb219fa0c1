#pragma once
// A named database ("Data_Base") that queries reach by name. It either opens a connection of its own from
// its parameter list or attaches to a connection the host already opened (by handle).
#include "platform/db/Session.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {

class Connection;
class Query;

class Database {
public:
    explicit Database(const QString& databaseName = QStringLiteral("Data_Base"),
                      Session& session = Session::defaultSession());
    ~Database();   // never closes an attached connection
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The registered Database of a name, in any letter case; nullptr when none.
    static Database* find(const QString& databaseName);
    // The same, throwing DatabaseError when there is none.
    static Database& named(const QString& databaseName = QStringLiteral("Data_Base"));

    const QString& databaseName() const;
    Session& session() const;

    // Parameter lines NAME=value. Replacing them is allowed only while not connected.
    const QStringList& params() const;
    void setParams(const QStringList& lines);
    // The value of the first line whose name matches (any letter case); empty when missing.
    QString paramValue(const QString& name) const;

    // Opens a connection of its own with the parameters, then runs afterConnect.
    void open();
    // Closes every dataset on this database, then closes its own connection or detaches.
    void close();
    bool connected() const;

    // Uses the connection of a handle of its session (no afterConnect). Throws DatabaseError for a handle
    // that is unknown or belongs to another session.
    void attach(Handle handle);
    void detach();
    Handle handle() const;   // 0 when not connected

    std::function<void(Database&)> afterConnect;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Applies the cached updates of the queries as one Transaction (Transaction.h): on success it commits
    // (or, inside a caller's transaction, keeps its part for the caller) and clears their caches; on
    // failure it undoes its part and rethrows with the caches intact.
    void applyUpdates(const QList<Query*>& queries);

    // Closes every open query that runs on this database.
    void closeDataSets();

    // Runs one statement or PL/SQL block with named binds (upper-case or any-case names).
    void execute(const QString& sql, const QVariantMap& binds = {});

    Connection& connection() const;   // throws DatabaseError when not connected

    // Datasets register themselves while open so closeDataSets can reach them.
    void registerDataSet(Query* query);
    void unregisterDataSet(Query* query);

private:
    struct Impl;
    Impl* d;
};

} // namespace db
