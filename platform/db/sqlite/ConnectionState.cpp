#include "platform/db/sqlite/ConnectionState.h"

#include "platform/db/Clock.h"
#include "platform/db/DayNumber.h"
#include "platform/db/sqlite/SqliteDriver.h"
#include <QDateTime>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace db::sqlite {

namespace {
std::mutex& lock()
{
    static auto* m = new std::mutex;   // never destroyed: connections may close during exit
    return *m;
}
std::unordered_map<sqlite3*, std::unique_ptr<ConnectionState>>& states()
{
    static auto* s = new std::unordered_map<sqlite3*, std::unique_ptr<ConnectionState>>;
    return *s;
}
std::vector<ConnectionHook>& hooks()
{
    static auto* h = new std::vector<ConnectionHook>;
    return *h;
}
} // namespace

ConnectionState& state(sqlite3* db)
{
    std::lock_guard g(lock());
    auto& slot = states()[db];
    if (!slot)
        slot = std::make_unique<ConnectionState>();
    return *slot;
}

void dropState(sqlite3* db)
{
    std::lock_guard g(lock());
    states().erase(db);
}

double now(sqlite3* db)
{
    const ConnectionState& s = state(db);
    if (s.pinnedNow)
        return *s.pinnedNow;
    return toDayNumber(db::now());
}

void addConnectionHook(ConnectionHook hook)
{
    std::lock_guard g(lock());
    hooks().push_back(std::move(hook));
}

std::vector<ConnectionHook> connectionHooks()
{
    std::lock_guard g(lock());
    return hooks();
}

} // namespace db::sqlite
