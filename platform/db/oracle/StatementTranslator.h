#pragma once
// Internal: one Oracle statement (not a block) turned into an engine's dialect, without caching.
#include "platform/db/oracle/Translator.h"

namespace db::oracle {
class Dialect;
}

namespace db::oracle::detail {

Translation translateStatement(const QString& oracleSql, const Dialect& dialect);
// The block's steps as Oracle text; with a dialect, each step translated for it too.
Block translateBlock(const QString& oracleBlock, const Dialect* dialect);

} // namespace db::oracle::detail
