// Public entry points: the cache of translations and the registry of server-side routines.
#include "platform/db/oracle/Translator.h"
#include "platform/db/oracle/StatementTranslator.h"
#include "platform/db/oracle/Dialect.h"
#include "platform/db/oracle/Tokenizer.h"
#include <QHash>
#include <QSet>
#include <mutex>

namespace db::oracle {

namespace {

// The module sends a fixed set of texts plus a few built at run time; the bound only guards against
// texts that are never repeated (generated lists) growing the cache for ever.
constexpr int kCacheLimit = 8192;

template <class T>
struct Cache {
    std::mutex lock;
    QHash<QString, std::shared_ptr<const T>> map;

    template <class F>
    std::shared_ptr<const T> get(const QString& key, F translate)
    {
        {
            std::lock_guard g(lock);
            if (auto it = map.constFind(key); it != map.constEnd())
                return *it;
        }
        auto value = std::make_shared<const T>(translate(key));   // outside the lock: may throw
        std::lock_guard g(lock);
        if (map.size() >= kCacheLimit)
            map.clear();
        map.insert(key, value);
        return value;
    }
};

// One cache per engine (there are two), so a lookup costs no more than hashing the text.
Cache<Translation>& statements(const Dialect& dialect)
{
    static Cache<Translation> forSqlite, forOthers;
    return &dialect == &sqliteDialect() ? forSqlite : forOthers;
}
Cache<Block>& blocks()
{
    static Cache<Block> c;
    return c;
}
Cache<Block>& parsedBlocks()
{
    static Cache<Block> c;
    return c;
}

std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}
QSet<QString>& registry()
{
    static QSet<QString> s;
    return s;
}
QHash<QString, QString>& inlineRegistry()   // "DIALECT OWNER.NAME" -> body
{
    static QHash<QString, QString> h;
    return h;
}

} // namespace

bool isBlock(const QString& sql)
{
    try {
        for (const Token& t : tokenize(sql))
            if (t.significant())
                return t.isWord("BEGIN") || t.isWord("DECLARE");
    } catch (const TranslationError&) {
    }
    return false;
}

std::shared_ptr<const Translation> translate(const QString& oracleSql, const Dialect& dialect)
{
    return statements(dialect).get(oracleSql, [&](const QString& sql) { return detail::translateStatement(sql, dialect); });
}

std::shared_ptr<const Translation> translateForSqlite(const QString& oracleSql)
{
    return translate(oracleSql, sqliteDialect());
}

std::shared_ptr<const Block> parseBlock(const QString& oracleBlock)
{
    return parsedBlocks().get(oracleBlock, [](const QString& b) { return detail::translateBlock(b, nullptr); });
}

std::shared_ptr<const Block> translateBlockForSqlite(const QString& oracleBlock)
{
    return blocks().get(oracleBlock, [](const QString& b) { return detail::translateBlock(b, &sqliteDialect()); });
}

void registerServerFunction(const QString& qualifiedName)
{
    std::lock_guard g(registryLock());
    registry().insert(qualifiedName.trimmed().toUpper());
}

bool isServerFunction(const QString& qualifiedName)
{
    std::lock_guard g(registryLock());
    return registry().contains(qualifiedName.trimmed().toUpper());
}

void registerInlineFunction(const QString& dialectName, const QString& qualifiedName, const QString& body)
{
    std::lock_guard g(registryLock());
    inlineRegistry().insert(dialectName.toUpper() + u' ' + qualifiedName.trimmed().toUpper(), body);
}

QString inlineFunction(const QString& dialectName, const QString& qualifiedName)
{
    std::lock_guard g(registryLock());
    return inlineRegistry().value(dialectName.toUpper() + u' ' + qualifiedName.trimmed().toUpper());
}

} // namespace db::oracle
