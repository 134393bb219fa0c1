/*
 * Finds databases by name and sends their work through a session handle. Each object registers
 * itself for its lifetime; its handle comes from open(), which owns the connection, or from
 * attach(), which borrows it. Statements and transactions reach the connection through
 * connection(), which throws without a handle. Open queries are tracked so that close() can shut
 * them before the handle goes.
 */
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Trace.h"
#include "platform/db/Transaction.h"
#include "platform/db/oracle/Translator.h"
#include <QList>

namespace db {

namespace {
// A function-local static is built on first use, so even a Database constructed during static
// initialisation finds the list ready.
QList<Database*>& registry()
{
    static QList<Database*> r;
    return r;
}
} // namespace

struct Database::Impl {
    QString name;
    Session* session;
    QStringList params;
    Handle handle = 0;
    // True only for a connection made by open(); it decides whether close() ends the connection or
    // just lets go of it.
    bool own = false;
    QList<Query*> dataSets;
};

Database::Database(const QString& databaseName, Session& session) : d(new Impl)
{
    d->name = databaseName;
    d->session = &session;
    registry().append(this);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
        // a destructor must not throw; the connection is gone either way
    }
    registry().removeAll(this);
    delete d;
}

Database* Database::find(const QString& databaseName)
{
    // Names are not checked for duplicates; the one registered first wins.
    for (Database* db : registry())
        if (db->d->name.compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

Database& Database::named(const QString& databaseName)
{
    Database* db = find(databaseName);
    if (!db)
        throw DatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName));
    return *db;
}

const QString& Database::databaseName() const { return d->name; }
Session& Database::session() const { return *d->session; }
const QStringList& Database::params() const { return d->params; }

void Database::setParams(const QStringList& lines)
{
    if (connected())
        throw DatabaseError(QStringLiteral("Cannot change the parameters of a connected database"));
    d->params = lines;
}

QString Database::paramValue(const QString& name) const
{
    for (const QString& line : d->params) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Splits at the first '=' and trims only the name: "PORT = 15" matches PORT and gives "
        // 15", and "A=b=c" gives "b=c". A line that starts with '=' is skipped.
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void Database::open()
{
    if (connected())
        return;
    // If this throws, handle and own keep their values, since both are set only afterwards.
    d->handle = d->session->openConnection(d->params);
    d->own = true;
    if (afterConnect)
        afterConnect(*this);   // a failure leaves the connection open, as the caller may retry the steps
}

void Database::close()
{
    if (!d->handle)
        return;
    // Datasets close first, while the handle still leads to their connection.
    closeDataSets();
    const Handle h = d->handle;
    const bool own = d->own;
    // Cleared before the session call, so the object already counts as disconnected if closing
    // throws.
    d->handle = 0;
    d->own = false;
    if (own)
        d->session->closeConnection(h);
}

// Asks the session too, because a handle kept here may no longer be one it owns.
bool Database::connected() const { return d->handle != 0 && d->session->owns(d->handle); }

void Database::attach(Handle handle)
{
    d->session->connection(handle);   // refuses unknown and foreign handles before anything changes
    close();
    d->handle = handle;
    d->own = false;
}

void Database::detach() { close(); }

Handle Database::handle() const { return d->handle; }

Connection& Database::connection() const
{
    if (!d->handle)
        throw DatabaseError(QStringLiteral("Database '%1' is not connected").arg(d->name));
    return d->session->connection(d->handle);
}

void Database::startTransaction() { connection().startTransaction(); }
void Database::commit() { connection().commit(); }
void Database::rollback() { connection().rollback(); }
// The handle test comes first, so a disconnected database answers false instead of throwing.
bool Database::inTransaction() const { return d->handle && connection().inTransaction(); }

void Database::applyUpdates(const QList<Query*>& queries)
{
    Transaction tx(*this);
    for (Query* q : queries)
        q->applyUpdates();
    tx.commit();
    // A separate loop after the commit: clearing each cache right after its query would lose those
    // changes if a later query failed.
    for (Query* q : queries)
        q->commitUpdates();
}

void Database::closeDataSets()
{
    // A copy, because a query may unregister itself while it closes and change the list.
    const QList<Query*> open = d->dataSets;
    for (Query* q : open)
        q->close();
    d->dataSets.clear();
}

void Database::execute(const QString& sql, const QVariantMap& binds)
{
    Connection& conn = connection();
    traceStatement(sql);
    QVariantMap upper;
    // Names that differ only in case become one; the last in map order wins, so "id" replaces
    // "Id".
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    if (oracle::isBlock(sql)) {
        conn.executeBlock(sql, upper, {});
        return;
    }
    std::unique_ptr<Statement> st = conn.prepare(sql);
    const QStringList& names = st->parameterNames();
    for (int i = 0; i < names.size(); ++i) {
        auto it = upper.constFind(names[i].toUpper());
        // Each parameter of the statement needs a bind, while binds it doesn't name are ignored.
        if (it == upper.constEnd())
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(names[i]));
        st->bind(i, *it, FieldType::Unknown);
    }
    // Steps to the end and discards any rows.
    while (st->step()) {
    }
}

void Database::registerDataSet(Query* query)
{
    if (!d->dataSets.contains(query))
        d->dataSets.append(query);
}

void Database::unregisterDataSet(Query* query) { d->dataSets.removeAll(query); }

} // namespace db
