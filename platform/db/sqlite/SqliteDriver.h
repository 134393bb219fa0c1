#pragma once
// The embedded engine's driver (registered under "SQLITE"). Internal to the access layer.
#include "platform/db/sqlite/ConnectionState.h"
#include <memory>
#include <vector>

namespace db {
class Driver;
}

namespace db::sqlite {

std::shared_ptr<Driver> makeDriver();

// The hooks added by addConnectionHook, in order.
std::vector<ConnectionHook> connectionHooks();

} // namespace db::sqlite
