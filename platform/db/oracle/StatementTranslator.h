#pragma once
// Internal: one Oracle statement (not a block) turned into SQLite's dialect, without caching.
#include "platform/db/oracle/Translator.h"

namespace db::oracle::detail {

Translation translateStatement(const QString& oracleSql);
Block translateBlock(const QString& oracleBlock);

} // namespace db::oracle::detail
