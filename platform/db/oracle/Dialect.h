#pragma once
// What differs between the engines the Oracle text is translated for. The tokenizer and the Oracle-level
// rewrite (DECODE, ROWNUM, DELETE without FROM, '' as NULL, Oracle's division and concatenation...) are
// shared; each engine only says how the result is spelt. Internal to the access layer and its tests.
#include <QString>
#include <QStringList>

namespace db::oracle {

class Dialect {
public:
    virtual ~Dialect() = default;
    // Short name, also the key of the translation cache ("SQLITE", "POSTGRESQL").
    virtual QString name() const = 0;
    // The marker of the position-th (1-based) distinct bind parameter.
    virtual QString bindMarker(int position) const = 0;
    // OWNER.TABLE (parts as written, one or two).
    virtual QString tableName(const QStringList& parts) const = 0;
    // OWNER.FUNCTION or OWNER.PACKAGE.MEMBER (two or three parts) as the engine's routine name.
    virtual QString routineName(const QStringList& parts) const = 0;
    // The next or current value of a sequence (parts of its qualified name).
    virtual QString sequenceValue(const QStringList& parts, bool next) const = 0;
    // A quoted identifier as written in the Oracle text (quotes included).
    virtual QString quotedIdentifier(const QString& text) const { return text; }
    // A built-in function of Oracle whose name differs in the engine (name in upper case); empty: as written.
    virtual QString functionName(const QString& oracleName) const = 0;
    // Oracle's exact division (fails on a zero divisor) and concatenation (NULL taken as empty text).
    virtual QString divide(const QString& left, const QString& right) const = 0;
    virtual QString concat(const QString& left, const QString& right) const = 0;
    // The comparison of DECODE: equal, or both NULL.
    virtual QString sameValue(const QString& left, const QString& right) const = 0;
    virtual QString sysdate() const = 0;
    // An Oracle type named in CAST(x AS type), in upper case; empty: as written.
    virtual QString typeName(const QString& oracleType) const { (void)oracleType; return {}; }
    // The column that tells rows of a table apart (Oracle's ROWID); empty: ROWID as written.
    virtual QString rowId() const = 0;
    virtual QString currentUser() const = 0;
    // Whether a sub-query in FROM needs a name of its own; the alias given to one that has none.
    virtual bool derivedTablesNeedAlias() const = 0;
    // Written after a LIKE pattern that names no ESCAPE: Oracle's LIKE has no escape character unless
    // one is given. Empty where the engine's LIKE already has none.
    virtual QString likeWithoutEscape() const { return {}; }
};

const Dialect& sqliteDialect();
const Dialect& postgresDialect();

} // namespace db::oracle
