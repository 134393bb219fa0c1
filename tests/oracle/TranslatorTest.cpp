// What the translation keeps and what it refuses, checked on the text itself.
#include "platform/db/oracle/Dialect.h"
#include "platform/db/oracle/Translator.h"
#include <gtest/gtest.h>

using db::oracle::translateForSqlite;
using db::oracle::TranslationError;

namespace {

// Gives only the translated text, decoded from UTF-8 because the samples contain accented letters.
std::string sqlite(const char* oracle) { return translateForSqlite(QString::fromUtf8(oracle))->sql.toStdString(); }

TEST(OracleTranslator, KeepsLayoutStringsAndQuotedNames)
{
    // Line structure stays (error positions and markers keep their lines); strings and quoted aliases untouched.
    const char* sql = "SELECT /*PRG#1640*/ razao_social \"Razão Social\", 'ORVIK.X.NEXTVAL || :nao' T\n"
                      "  FROM ORVIK_MAT.Fornecedor -- fornecedores\n"
                      "/* Clausula WHERE */\n"
                      "/* Clausula ORDER BY */";
    // The table becomes one upper-case name, schema and table joined by two underscores, and gains
    // its bare name as alias so that references to FORNECEDOR still resolve. The dash comment
    // turns into a block comment, and the text inside the string literal is left as it was,
    // including its NEXTVAL and :nao.
    EXPECT_EQ(sqlite(sql), "SELECT /*PRG#1640*/ razao_social \"Razão Social\", 'ORVIK.X.NEXTVAL || :nao' T\n"
                           "  FROM ORVIK_MAT__FORNECEDOR FORNECEDOR /* fornecedores */\n"
                           "/* Clausula WHERE */\n"
                           "/* Clausula ORDER BY */");
    // The only colon name sits inside a string literal, so it must not be counted as a bind.
    EXPECT_TRUE(translateForSqlite(QString::fromUtf8(sql))->parameterNames.isEmpty());
}

TEST(OracleTranslator, MapsNamesOfTheDatabaseObjects)
{
    // Each pair isolates a rule. A package function called without parentheses gains them, and
    // binds are numbered by position, so :CHAVE and :DADOS become ?1 and ?2. SQLite accepts no
    // qualifier on a SET target, so N.SITUACAO loses its N there but keeps it in WHERE. It also
    // has no DISTINCT inside window aggregates, hence count_distinct. Oracle sorts nulls last
    // ascending and first descending, the reverse of SQLite, so the order is spelled out unless
    // the statement already gives it, as C does.
    const struct { const char* oracle; const char* sqlite; } cases[] = {
        {"select orvik.pkg_erro.mensagem_erro(:1) mensagem from dual", "select ORVIK__PKG_ERRO__MENSAGEM_ERRO(?1) mensagem from dual"},
        {"SELECT LOGOTIPO FROM ORVIK_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ORVIK.PKG_ORVIK.GET_EMPRESA",
         "SELECT LOGOTIPO FROM ORVIK_FIS__EMPRESA EMPRESA\n WHERE CODIGO_EMPRESA = ORVIK__PKG_ORVIK__GET_EMPRESA()"},
        {"SELECT ORVIK.SQ_NOTIFICACAO.NEXTVAL SEQUENCIAL FROM DUAL", "SELECT nextval('ORVIK.SQ_NOTIFICACAO') SEQUENCIAL FROM DUAL"},
        {"DELETE ORVIK.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM ORVIK__CLAUSULA_IN AS CLAUSULA_IN WHERE CHAVE = ?1"},
        {"INSERT INTO ORVIK.CLAUSULA_IN ( CHAVE , NUMERO ) \nVALUES ( :CHAVE , :DADOS )",
         "INSERT INTO ORVIK__CLAUSULA_IN ( CHAVE , NUMERO ) \nVALUES ( ?1 , ?2 )"},
        {"UPDATE ORVIK_MAT.NOTA_ENTRADA N SET N.SITUACAO = 'F' WHERE N.SITUACAO <> 'F'",
         "UPDATE ORVIK_MAT__NOTA_ENTRADA AS N SET SITUACAO = 'F' WHERE N.SITUACAO <> 'F'"},
        {"SELECT A.X FROM ORVIK_MAT.A, ORVIK_MAT.B B2, (SELECT 1 Y FROM DUAL) C WHERE ORVIK.PERMISSAO_EMPRESA(A.E)=1",
         "SELECT A.X FROM ORVIK_MAT__A A, ORVIK_MAT__B B2, (SELECT 1 Y FROM DUAL) C WHERE ORVIK__PERMISSAO_EMPRESA(A.E)=1"},
        {"SELECT COUNT(DISTINCT ID)    OVER() QUANTIDADE_ORDENS FROM T", "SELECT count_distinct( ID)    OVER() QUANTIDADE_ORDENS FROM T"},
        {"SELECT X FROM T ORDER BY A, B DESC, C NULLS FIRST", "SELECT X FROM T ORDER BY A NULLS LAST, B DESC NULLS FIRST, C NULLS FIRST"},
    };
    for (const auto& c : cases) {
        // Adds the Oracle text to a failure message, since all cases share one assertion.
        SCOPED_TRACE(c.oracle);
        EXPECT_EQ(sqlite(c.oracle), c.sqlite);
    }
}

TEST(OracleTranslator, RefusesWhatItCannotTranslateByName)
{
    // The second field is a fragment the error message must contain, so the refusal points at the
    // construct. ROWNUM is refused where a row limit would change the meaning: joined by OR,
    // selected as a column, or beside COUNT(*), where a limit would act after the counting. The
    // unterminated string, the open parenthesis and the second statement check malformed input.
    const struct { const char* oracle; const char* named; } cases[] = {
        {"SELECT * FROM A, B WHERE A.X = B.X(+)", "(+)"},
        {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3", "CONNECT BY"},
        {"SELECT X FROM T WHERE ROWNUM < 3 OR X = 1", "ROWNUM"},
        {"SELECT ROWNUM, X FROM T", "ROWNUM"},
        {"SELECT COUNT(*) FROM T WHERE ROWNUM < 3", "ROWNUM"},
        {"SELECT SUM(DISTINCT X) OVER () FROM T", "SUM(DISTINCT"},
        {"SELECT X FROM T FOR UPDATE", "FOR UPDATE"},
        {"SELECT EXTRACT(YEAR FROM SYSDATE) FROM DUAL", "EXTRACT"},
        {"SELECT 'abc FROM DUAL", "unterminated string"},
        {"SELECT (1 FROM DUAL", "parêntese"},
        {"SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "mais de um comando"},
        {"SELECT A.B.C.D FROM DUAL", "more than three parts"},
        {"MERGE INTO T USING S ON (1=1) WHEN MATCHED THEN UPDATE SET X = 1", "MERGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        try {
            translateForSqlite(QString::fromUtf8(c.oracle));
            // Reached only if nothing was thrown. It does not end the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "translated without error";
        } catch (const TranslationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// The same rewrite spelt for a server with real schemas, $n binds and case-folding names.
TEST(OracleTranslator, SpellsTheServerDialect)
{
    // A repeated :1 shares $1. PostgreSQL folds unquoted names to lower case, so "VALOR" becomes
    // "valor" while the mixed-case "Razão" stays. DECODE counts two NULLs as equal, hence IS NOT
    // DISTINCT FROM. Division binds tighter than ||, so ora_div ends up inside ora_concat. An
    // unnamed derived table receives the alias ORA_FROM1. ROWNUM < 3 becomes a limit of 3 - 1 = 2
    // rows, placed in an inner query because Oracle numbers rows before ORDER BY sorts them.
    const struct { const char* oracle; const char* postgres; } cases[] = {
        {"select orvik.pkg_erro.mensagem_erro(:1) mensagem from dual where :1 is not null",
         "select ORVIK.PKG_ERRO__MENSAGEM_ERRO($1) mensagem from dual where $1 is not null"},
        {"SELECT LOGOTIPO FROM ORVIK_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ORVIK.PKG_ORVIK.GET_EMPRESA AND ORVIK.PERMISSAO_EMPRESA(1) = 1",
         "SELECT LOGOTIPO FROM ORVIK_FIS.EMPRESA EMPRESA\n WHERE CODIGO_EMPRESA = ORVIK.PKG_ORVIK__GET_EMPRESA() AND ORVIK.PERMISSAO_EMPRESA(1) = 1"},
        {"DELETE ORVIK.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM ORVIK.CLAUSULA_IN AS CLAUSULA_IN WHERE CHAVE = $1"},
        {"SELECT DECODE(X, NULL, 'n', 1, 'um') \"VALOR\", user, SYSDATE - 1 FROM T ORDER BY \"VALOR\", \"Razão\"",
         "SELECT (CASE WHEN (X) IS NOT DISTINCT FROM ( NULL) THEN  'n' WHEN (X) IS NOT DISTINCT FROM ( 1) THEN  'um' END) \"valor\", "
         "ora_user(), sysdate() - 1 FROM T ORDER BY \"valor\" NULLS LAST, \"Razão\" NULLS LAST"},
        {"SELECT GREATEST(A, B), A || 1 / 2 FROM (SELECT 1 A, 2 B FROM DUAL) JOIN (SELECT 3 C FROM DUAL) X ON 1 = 1",
         "SELECT ora_greatest(A, B), ora_concat(A, ora_div(1, 2)) FROM (SELECT 1 A, 2 B FROM DUAL) ORA_FROM1 JOIN (SELECT 3 C FROM DUAL) X ON 1 = 1"},
        {"SELECT X FROM ORVIK_VEN.PRODUTO WHERE ROWNUM < 3 ORDER BY X",
         "SELECT * FROM (SELECT X FROM ORVIK_VEN.PRODUTO PRODUTO WHERE 1 = 1 LIMIT CAST(( 3) - 1 AS INTEGER) OFFSET 0) ORA_LIMITED ORDER BY X NULLS LAST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        EXPECT_EQ(db::oracle::translate(QString::fromUtf8(c.oracle), db::oracle::postgresDialect())->sql.toStdString(), c.postgres);
    }
}

// A server that folds names to lower case gets the names Oracle would give the result's columns.
TEST(OracleTranslator, ReportsResultColumnNames)
{
    const auto& pg = db::oracle::postgresDialect();
    // An unaliased column reports its last name part in upper case, so O.Codigo_Fornecedor gives
    // CODIGO_FORNECEDOR. An alias is reported as written, quoted or not. COUNT(*) has neither and
    // yields an empty entry, which keeps the list aligned with the columns.
    EXPECT_EQ(db::oracle::translate(QStringLiteral("SELECT DISTINCT razao_social, O.Codigo_Fornecedor, o.x Cod, \"Razão Social\", "
                                                   "COUNT(*), 1 AS \"NOME\", (SELECT a FROM b) Sub FROM T O"), pg)->columnNames,
              QStringList({"RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "Cod", "Razão Social", "", "NOME", "Sub"}));
    // The columns behind T.* are not known from the text, so the positions of later names would be
    // uncertain and the whole list is left empty.
    EXPECT_TRUE(db::oracle::translate(QStringLiteral("SELECT T.*, 1 X FROM T"), pg)->columnNames.isEmpty());
    EXPECT_TRUE(db::oracle::translate(QStringLiteral("UPDATE T SET X = 1"), pg)->columnNames.isEmpty());
}

TEST(OracleTranslator, CachesEachText)
{
    const QString sql = QStringLiteral("SELECT :a FROM DUAL");
    // Both results live until the comparison ends, so equal addresses mean one shared object and
    // not reused memory.
    EXPECT_EQ(translateForSqlite(sql).get(), translateForSqlite(sql).get());
}



// A server function written out in the statement: arguments go in as written where no name of the body
// can capture them, through a derived row otherwise; other engines keep the call.
TEST(OracleTranslator, WritesInlineFunctionsOut)
{
    // {1} stands for the first argument. The name is registered in lower case and called in upper
    // case below, so the lookup must ignore case.
    db::oracle::registerInlineFunction(QStringLiteral("POSTGRESQL"), QStringLiteral("tst.pkg_t.ultimo"),
                                       QStringLiteral("(SELECT max(ora_t.d) FROM t ora_t WHERE ora_t.k = {1})"));
    // The placeholders are out of order on purpose: arguments are placed by number, not by where
    // they appear in the body.
    db::oracle::registerInlineFunction(QStringLiteral("POSTGRESQL"), QStringLiteral("TST.FATOR"),
                                       QStringLiteral("coalesce({2}, {1}, 1)"));
    const auto& pg = db::oracle::postgresDialect();
    // O.K is qualified and :a is a bind, so both are pasted straight into the body, as is an
    // inlined call nested as an argument. The plain K and the expressions pass through the derived
    // row ora_inline, where OFFSET 0 keeps PostgreSQL's planner from merging that row into the
    // outer query. The 'a%2' case checks that text resembling a placeholder survives the
    // substitution.
    const struct { const char* oracle; const char* postgres; } cases[] = {
        {"SELECT TST.PKG_T.ULTIMO(O.K) FROM O", "SELECT (SELECT max(ora_t.d) FROM t ora_t WHERE ora_t.k = (O.K)) FROM O"},
        {"SELECT tst.fator(:a, tst.pkg_t.ultimo(o.k)) x FROM o",
         "SELECT coalesce(((SELECT max(ora_t.d) FROM t ora_t WHERE ora_t.k = (o.k))), ($1), 1) x FROM o"},
        // K alone would be the body's own column ora_t.k.
        {"SELECT TST.PKG_T.ULTIMO(K) FROM O",
         "SELECT (SELECT (SELECT max(ora_t.d) FROM t ora_t WHERE ora_t.k = ora_inline.p1) FROM (SELECT (K) p1 OFFSET 0) ora_inline) FROM O"},
        {"SELECT TST.FATOR(O.K + 1, 2) FROM O",
         "SELECT (SELECT coalesce(ora_inline.p2, ora_inline.p1, 1) FROM (SELECT (O.K + 1) p1, (2) p2 OFFSET 0) ora_inline) FROM O"},
        {"SELECT TST.FATOR(UPPER('a%2'), 2) FROM O",
         "SELECT (SELECT coalesce(ora_inline.p2, ora_inline.p1, 1) FROM (SELECT (UPPER('a%2')) p1, (2) p2 OFFSET 0) ora_inline) FROM O"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        EXPECT_EQ(db::oracle::translate(QString::fromUtf8(c.oracle), pg)->sql.toStdString(), c.postgres);
    }
    // The bodies were registered for POSTGRESQL only, so SQLite still gets a call under the joined
    // name.
    EXPECT_EQ(translateForSqlite(QStringLiteral("SELECT TST.FATOR(1, 2) FROM DUAL"))->sql, QStringLiteral("SELECT TST__FATOR(1, 2) FROM DUAL"));
    // The body needs {2}, and a call with one argument has nothing to put there.
    EXPECT_THROW(db::oracle::translate(QStringLiteral("SELECT TST.FATOR(1) FROM DUAL"), pg), TranslationError);
}

} // namespace
