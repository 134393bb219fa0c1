// Placeholder until the Oracle built-ins land.
#include "platform/db/sqlite/ConnectionState.h"

namespace db::sqlite {
void registerOracleFunctions(sqlite3*) {}
} // namespace db::sqlite
