// Placeholder until the real translator lands: binds only, no dialect changes.
#include "platform/db/oracle/Translator.h"
#include "platform/db/Param.h"
#include <QRegularExpression>

namespace db::oracle {

bool isBlock(const QString& sql) { return sql.trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive); }

std::shared_ptr<const Translation> translateForSqlite(const QString& oracleSql)
{
    auto t = std::make_shared<Translation>();
    const QStringList names = db::parameterNamesOf(oracleSql);
    QString out = oracleSql;
    for (int i = 0; i < names.size(); ++i) {
        out.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(QRegularExpression::escape(names[i])),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("?%1").arg(i + 1));
        t->parameterNames << names[i].toUpper();
    }
    t->sql = out;
    return t;
}

std::shared_ptr<const Block> translateBlockForSqlite(const QString&)
{
    throw TranslationError("PL/SQL blocks are not supported yet");
}

void registerServerFunction(const QString&) {}
bool isServerFunction(const QString&) { return false; }

} // namespace db::oracle
