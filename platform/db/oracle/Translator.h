#pragma once
// Oracle SQL as the module writes it, turned into the dialect of another engine (oracle/Dialect.h says
// what differs per engine). Each distinct text is translated once per engine and cached. Bind parameters become positional: each distinct name (compared without
// letter case) gets one position, in order of first occurrence.
//
// Names on SQLite (one database file, no schemas):
//   table or view   ORVIK_MAT.ORDEM_COMPRA          -> ORVIK_MAT__ORDEM_COMPRA (aliased ORDEM_COMPRA in FROM
//                                                     when no alias follows, so Ordem_Compra.col still works)
//   function        ORVIK_FIN.VALOR_INDICE_FUTURO(.) -> ORVIK_FIN__VALOR_INDICE_FUTURO(.)
//   package member  ORVIK.PKG_ORVIK.GET_EMPRESA      -> ORVIK__PKG_ORVIK__GET_EMPRESA()
//   sequence        ORVIK_MAT.SQ_ITEM_COMPRA.NEXTVAL -> nextval('ORVIK_MAT.SQ_ITEM_COMPRA')
// Names are folded to upper case; SQLite compares identifiers without case anyway. On PostgreSQL the
// schemas are real ones: ORVIK_MAT.ORDEM_COMPRA stays, ORVIK.PKG_ORVIK.GET_EMPRESA is ORVIK.PKG_ORVIK__GET_EMPRESA().
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db::oracle {

class TranslationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Dialect;

struct Translation {
    QString sql;                 // engine text; binds written "?1", "?2", ... (SQLite) or "$1", "$2"...
    QStringList parameterNames;  // upper case; parameterNames[i] is bind number i+1
    // The result columns' names as Oracle would give them, where an engine folding letter case cannot
    // (see resultNames in the translator); empty when unknown.
    QStringList columnNames;
};

// One step of a PL/SQL block run on the client.
struct BlockStep {
    enum Kind { Sql, Commit } kind = Sql;
    QString oracle;              // for Sql: a DML statement or "SELECT proc(args)" for a call/FOR loop
    Translation statement;       // the same for SQLite (translateBlockForSqlite only)
};

struct Block {
    std::vector<BlockStep> steps;
    QStringList parameterNames;  // every bind of the block, upper case
};

// Whether a text is a PL/SQL block (BEGIN ... END;) rather than a single statement.
bool isBlock(const QString& oracleSql);

// Throws TranslationError naming the construct it cannot handle.
std::shared_ptr<const Translation> translate(const QString& oracleSql, const Dialect& dialect);
std::shared_ptr<const Translation> translateForSqlite(const QString& oracleSql);
// The steps of a block as Oracle statements, for a runner that prepares each on its connection.
std::shared_ptr<const Block> parseBlock(const QString& oracleBlock);
std::shared_ptr<const Block> translateBlockForSqlite(const QString& oracleBlock);

// Names of server-side functions and procedures (as "OWNER.PKG.NAME" or "OWNER.NAME", any case) so
// parameterless calls written without parentheses are recognised. Registered by the database's side.
void registerServerFunction(const QString& qualifiedName);
bool isServerFunction(const QString& qualifiedName);

// A server function that one engine runs faster written out in the statement than called: on PostgreSQL
// a function with a query inside is planned and run apart for every row, and hides its cost from the
// plan. body is the function's value in that engine's SQL, {1}..{n} standing for its arguments; the
// translation writes each call of qualifiedName out with it (arguments as written, or through a derived
// row where a name inside the body could capture them). Registered by the database's side, before the
// first translation.
void registerInlineFunction(const QString& dialectName, const QString& qualifiedName, const QString& body);
QString inlineFunction(const QString& dialectName, const QString& qualifiedName);

} // namespace db::oracle
