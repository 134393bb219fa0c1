// The two engines' spellings. SQLite has one namespace of tables, so OWNER.NAME is flattened into
// OWNER__NAME, and the Oracle built-ins are C++ functions registered on each connection (sqlite/).
// PostgreSQL has real schemas; the Oracle built-ins live in the schema ORA_COMPAT created with the ERP's
// database, which the driver puts first on the search path (see postgres/CompatSchema.cpp).
#include "platform/db/oracle/Dialect.h"
#include <QSet>

namespace db::oracle {

namespace {

QString upperJoined(const QStringList& parts, const char* sep) { return parts.join(QLatin1String(sep)).toUpper(); }

class SqliteDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("SQLITE"); }
    QString bindMarker(int position) const override { return QStringLiteral("?%1").arg(position); }
    QString tableName(const QStringList& parts) const override { return upperJoined(parts, "__"); }
    QString routineName(const QStringList& parts) const override { return upperJoined(parts, "__"); }
    QString sequenceValue(const QStringList& parts, bool next) const override
    {
        return (next ? QStringLiteral("nextval('") : QStringLiteral("currval('")) + upperJoined(parts, ".") + QStringLiteral("')");
    }
    QString functionName(const QString& oracleName) const override
    {
        // The multi-argument max/min are scalar and give NULL on any NULL, like Oracle's.
        if (oracleName == QLatin1String("GREATEST")) return QStringLiteral("max");
        if (oracleName == QLatin1String("LEAST")) return QStringLiteral("min");
        if (oracleName == QLatin1String("CHR")) return QStringLiteral("char");
        if (oracleName == QLatin1String("ASCII")) return QStringLiteral("unicode");
        return {};
    }
    QString divide(const QString& l, const QString& r) const override
    {
        return QStringLiteral("ora_div(") + l + QStringLiteral(",") + r + QStringLiteral(")");
    }
    QString concat(const QString& l, const QString& r) const override
    {
        return QStringLiteral("ora_concat(") + l + QStringLiteral(",") + r + QStringLiteral(")");
    }
    QString sameValue(const QString& l, const QString& r) const override { return l + QStringLiteral(" IS ") + r; }
    QString sysdate() const override { return QStringLiteral("sysdate()"); }
    QString rowId() const override { return {}; }   // ROWID as written
    QString currentUser() const override { return QStringLiteral("user()"); }
    bool derivedTablesNeedAlias() const override { return false; }
};

class PostgresDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("POSTGRESQL"); }
    QString bindMarker(int position) const override { return QStringLiteral("$%1").arg(position); }
    QString tableName(const QStringList& parts) const override { return upperJoined(parts, "."); }
    // A package is not a schema of its own: its members are OWNER.PACKAGE__MEMBER.
    QString routineName(const QStringList& parts) const override
    {
        if (parts.size() == 3)
            return (parts[0] + QLatin1Char('.') + parts[1] + QStringLiteral("__") + parts[2]).toUpper();
        return upperJoined(parts, ".");
    }
    QString sequenceValue(const QStringList& parts, bool next) const override
    {
        return (next ? QStringLiteral("nextval('") : QStringLiteral("currval('")) + upperJoined(parts, ".") + QStringLiteral("')");
    }
    // Oracle folds unquoted names to upper case, PostgreSQL to lower: "CODIGO" names the column CODIGO
    // in Oracle, which PostgreSQL knows as "codigo". Mixed-case and accented names stay as written.
    QString quotedIdentifier(const QString& text) const override
    {
        if (text.size() < 3)
            return text;
        for (int i = 1; i < text.size() - 1; ++i) {
            const QChar c = text[i];
            const bool plain = (c >= u'A' && c <= u'Z') || c == u'_' || (i > 1 && ((c >= u'0' && c <= u'9') || c == u'$' || c == u'#'));
            if (!plain)
                return text;
        }
        return text.toLower();
    }
    // Built-ins whose PostgreSQL namesakes differ from Oracle's (GREATEST skips NULLs, SUBSTR counts from
    // 0 differently, TRIM gives '' where Oracle gives NULL, MOD fails on 0, TO_DATE drops the time...)
    // call ORA_COMPAT's own versions by a name of their own, so overload resolution never picks the
    // namesake of pg_catalog instead.
    QString functionName(const QString& oracleName) const override
    {
        static const QSet<QString> own = {
            "GREATEST", "LEAST", "SUBSTR", "INSTR", "TRIM", "LTRIM", "RTRIM", "REPLACE", "LPAD", "RPAD", "MOD",
            "TRUNC", "ROUND", "TO_CHAR", "TO_DATE", "TO_NUMBER", "ADD_MONTHS", "LAST_DAY", "MONTHS_BETWEEN",
            "INITCAP", "CHR", "LENGTH", "TRANSLATE"};
        return own.contains(oracleName) ? QStringLiteral("ora_") + oracleName.toLower() : QString();
    }
    QString divide(const QString& l, const QString& r) const override
    {
        return QStringLiteral("ora_div(") + l + QStringLiteral(",") + r + QStringLiteral(")");
    }
    QString concat(const QString& l, const QString& r) const override
    {
        return QStringLiteral("ora_concat(") + l + QStringLiteral(",") + r + QStringLiteral(")");
    }
    QString sameValue(const QString& l, const QString& r) const override
    {
        return l + QStringLiteral(" IS NOT DISTINCT FROM ") + r;
    }
    QString sysdate() const override { return QStringLiteral("sysdate()"); }
    QString rowId() const override { return QStringLiteral("ctid"); }
    QString typeName(const QString& oracleType) const override
    {
        if (oracleType == QLatin1String("NUMBER") || oracleType == QLatin1String("FLOAT")) return QStringLiteral("numeric");
        if (oracleType == QLatin1String("VARCHAR2") || oracleType == QLatin1String("NVARCHAR2")) return QStringLiteral("varchar");
        if (oracleType == QLatin1String("DATE")) return QStringLiteral("timestamp");
        if (oracleType == QLatin1String("CLOB")) return QStringLiteral("text");
        if (oracleType == QLatin1String("BLOB")) return QStringLiteral("bytea");
        return {};
    }
    QString currentUser() const override { return QStringLiteral("ora_user()"); }
    bool derivedTablesNeedAlias() const override { return true; }
    // PostgreSQL's LIKE takes a backslash as its escape unless told otherwise: 'a\b' would match "ab".
    QString likeWithoutEscape() const override { return QStringLiteral(" ESCAPE ''"); }
};

} // namespace

const Dialect& sqliteDialect()
{
    static const SqliteDialect d;
    return d;
}

const Dialect& postgresDialect()
{
    static const PostgresDialect d;
    return d;
}

} // namespace db::oracle
