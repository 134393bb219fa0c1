// Fuzz entry for the tokenizer and the statement/block translation: any input either translates or is
// refused with TranslationError; a translation must itself tokenize and number its binds consistently.
#include "platform/db/oracle/Dialect.h"
#include "platform/db/oracle/StatementTranslator.h"
#include "platform/db/oracle/Tokenizer.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace db::oracle;

namespace {

void check(const Translation& t)
{
    std::vector<Token> toks;
    try {
        toks = tokenize(t.sql);
    } catch (const TranslationError&) {
        std::abort();   // the output must be well formed
    }
    for (size_t i = 0; i < toks.size(); ++i) {
        if (!toks[i].isOp("?"))
            continue;
        // Every bind is numbered, and within the names the translation reports.
        if (i + 1 == toks.size() || toks[i + 1].kind != Token::Number || toks[i + 1].pos != toks[i].pos + 1)
            std::abort();
        int n = 0;   // SQLite reads only the digits: "?2.x" is bind 2 followed by ".x"
        for (QChar c : toks[i + 1].text) {
            if (!c.isDigit() || n > 100000)
                break;
            n = n * 10 + c.digitValue();
        }
        if (n < 1 || n > t.parameterNames.size())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        check(detail::translateStatement(sql, sqliteDialect()));
        // The server's spelling of what translated must be well formed too.
        const Translation server = detail::translateStatement(sql, postgresDialect());
        try {
            tokenize(server.sql);
        } catch (const TranslationError&) {
            std::abort();
        }
    } catch (const TranslationError&) {
    }
    try {
        for (const BlockStep& step : detail::translateBlock(sql, &sqliteDialect()).steps)
            check(step.statement);
    } catch (const TranslationError&) {
    }
    return 0;
}
