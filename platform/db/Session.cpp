/*
 * Maps 32-bit handles to open connections and driver names to drivers, in process-wide tables
 * guarded by one mutex. openConnection picks a driver from the parameters, opens the connection
 * and files it under a new handle together with the session that asked. Later calls look the
 * handle up and compare that owner. Connections are opened and destroyed outside the lock, so a
 * slow one does not hold up lookups on other threads.
 */
#include "platform/db/Session.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include <map>
#include <mutex>

namespace db {

namespace {

std::recursive_mutex& lock()
{
    static auto* m = new std::recursive_mutex;   // never destroyed: sessions close connections at exit
    return *m;
}

std::map<QString, std::shared_ptr<Driver>>& drivers()
{
    static auto* d = new std::map<QString, std::shared_ptr<Driver>>;
    return *d;
}

// Handles are unique across sessions, so a handle of another session is recognised and refused.
struct Entry {
    // Compared only by address, never followed. The session's destructor removes its entries, so a
    // later session at the same address cannot inherit them.
    const Session* owner;
    std::unique_ptr<Connection> connection;
};
std::map<Handle, Entry>& handles()
{
    static auto* h = new std::map<Handle, Entry>;
    return *h;
}
Handle lastHandle = 0;

// Finds the first "name=value" line with this name, ignoring case and outer spaces. The split is
// at the first '=', so "Server Name = a=b" gives "a=b". A missing name and an empty value both
// return an empty string.
QString paramLine(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

// Call it before writing anything, since its message tells the user that nothing was saved.
void checkStorableText(const QString& text)
{
    if (text.contains(QChar(0)))
        throw DatabaseError(QStringLiteral("O texto contém um caractere nulo, que não pode ser gravado; nada foi gravado."));
}

// Returns the error for the caller to throw; its code sets it apart from other database errors.
DatabaseError writeRefused()
{
    return DatabaseError(QStringLiteral("Esta consulta só pode ler dados: ela tentou alterar o banco de dados e nada foi gravado."),
                         kWriteRefused);
}

// Names are stored in upper case, and a second driver of the same name replaces the first. One
// registered as SQLITE or POSTGRESQL also stops findDriver from adding the built-in one.
void registerDriver(std::shared_ptr<Driver> driver)
{
    std::lock_guard g(lock());
    drivers()[driver->name().toUpper()] = std::move(driver);
}

std::shared_ptr<Driver> findDriver(const QString& name)
{
    std::lock_guard g(lock());
    auto& all = drivers();
    if (!all.count(QStringLiteral("SQLITE")))
        all[QStringLiteral("SQLITE")] = sqlite::makeDriver();
    if (!all.count(QStringLiteral("POSTGRESQL")))
        all[QStringLiteral("POSTGRESQL")] = postgres::makeDriver();
    auto it = all.find(name.trimmed().toUpper());
    return it == all.end() ? nullptr : it->second;
}

Session::Session(QString name) : name_(std::move(name)) {}

Session::~Session()
{
    // Declared outside the locked block, so the connections are destroyed after the mutex is
    // released.
    std::vector<std::unique_ptr<Connection>> closing;
    {
        std::lock_guard g(lock());
        auto& all = handles();
        for (auto it = all.begin(); it != all.end();) {
            if (it->second.owner == this) {
                closing.push_back(std::move(it->second.connection));
                it = all.erase(it);
            } else {
                ++it;
            }
        }
    }
}

Session& Session::defaultSession()
{
    static Session s(QStringLiteral("Default"));
    return s;
}

Handle Session::openConnection(const QStringList& params)
{
    QString driverName = paramLine(params, QStringLiteral("DRIVER NAME"));
    // Without a driver name the server name decides: a server URL means PostgreSQL, anything else
    // SQLite.
    if (driverName.isEmpty())
        driverName = postgres::isServerUrl(paramLine(params, QStringLiteral("SERVER NAME"))) ? QStringLiteral("POSTGRESQL")
                                                                                             : QStringLiteral("SQLITE");
    std::shared_ptr<Driver> driver = findDriver(driverName);
    if (!driver)
        throw DatabaseError(QStringLiteral("Unknown database driver '%1'").arg(driverName));
    std::unique_ptr<Connection> conn = driver->open(params);

    std::lock_guard g(lock());
    auto& all = handles();
    Handle h = lastHandle;
    // Counts on from the last handle instead of taking the lowest free one, so a closed handle is
    // not soon given to another connection. After INT32_MAX it restarts at 1 and steps over
    // handles still open: with 7 issued last and 8 open, the next is 9.
    do {
        h = h == INT32_MAX ? 1 : h + 1;
    } while (all.count(h));
    lastHandle = h;
    all.emplace(h, Entry{this, std::move(conn)});
    return h;
}

void Session::closeConnection(Handle handle)
{
    // Locals are destroyed in reverse order, so declaring this before the guard closes the
    // connection after the unlock.
    std::unique_ptr<Connection> closing;
    std::lock_guard g(lock());
    auto it = handles().find(handle);
    if (it == handles().end() || it->second.owner != this)
        return;
    closing = std::move(it->second.connection);
    handles().erase(it);
}

// The lock covers only the lookup. The reference is good until the handle is closed or its session
// ends, so callers must not keep it longer.
Connection& Session::connection(Handle handle) const
{
    std::lock_guard g(lock());
    auto it = handles().find(handle);
    if (it == handles().end())
        throw DatabaseError(QStringLiteral("Invalid database handle %1").arg(handle));
    if (it->second.owner != this)
        throw DatabaseError(QStringLiteral("The database handle %1 belongs to another session").arg(handle));
    return *it->second.connection;
}

bool Session::owns(Handle handle) const
{
    std::lock_guard g(lock());
    auto it = handles().find(handle);
    return it != handles().end() && it->second.owner == this;
}

Handle openConnection(const QStringList& params) { return Session::defaultSession().openConnection(params); }
void closeConnection(Handle handle) { Session::defaultSession().closeConnection(handle); }

} // namespace db
