// PL/SQL blocks: their steps, and their effect on a real database.
#include "OracleTestDb.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

using db::oracle::BlockStep;
using db::oracle::TranslationError;
using db::oracle::translateBlockForSqlite;

namespace {

// A procedure of the database's side: records each call's argument in a table.
void validarNota(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Taking the connection from the call's context makes the insert run on the same connection as
    // the block, and so inside whatever transaction the block has open.
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    // The result is not tested here. If preparing fails, st stays null, sqlite3_step returns a
    // code other than SQLITE_DONE, and finalizing null does nothing, so the single check of rc
    // also covers this case.
    sqlite3_prepare_v2(db, "INSERT INTO CHAMADAS VALUES (?1)", -1, &st, nullptr);
    sqlite3_bind_value(st, 1, argv[0]);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // An error set on the context makes the calling statement fail, which is how a failing
    // procedure would reach the block. On success the result is NULL, because a procedure has no
    // value although it is called through a SELECT.
    if (rc != SQLITE_DONE) sqlite3_result_error(ctx, "insert failed", -1);
    else sqlite3_result_null(ctx);
}

// GoogleTest builds a new fixture object for each test, so the database member and the recorded
// calls are not carried from one test to the next.
class OracleBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tables carry the translated name, schema and table joined by "__", while the tests write
        // ORVIK_MAT.NOTA. Two notes of 2024 and one of 2023 let the loop's filter show, and NOT
        // NULL on SITUACAO gives the rollback test a step that fails.
        db.exec("CREATE TABLE CHAMADAS(ARG);"
                "CREATE TABLE ORVIK_MAT__NOTA(SEQ INTEGER PRIMARY KEY, ANO INTEGER, SITUACAO TEXT NOT NULL);"
                "INSERT INTO ORVIK_MAT__NOTA VALUES (1, 2024, 'A'), (2, 2024, 'A'), (3, 2023, 'A');");
        // The name must be exactly what the translator produces for
        // ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA: capitals, with each point turned into "__". The
        // 1 is the number of arguments; a call with another number would not find the function.
        sqlite3_create_function(db.handle(), "ORVIK_MAT__PKG_NOTA_ENTRADA__VALIDAR_NOTA", 1, SQLITE_UTF8, nullptr, validarNota, nullptr, nullptr);
    }
    int count(const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); }
    OracleTestDb db;
};

// The loop's query carries both kinds of comment and renames SEQ to SEQUENCIAL, the name the body
// uses. The bind is given in small letters and as 2024.0, and must still match the integer year.
// The second count shows that note 3, of 2023, was not passed to the procedure.
TEST_F(OracleBlock, ForLoopCallsTheProcedureOncePerRow)
{
    db.runBlock(QStringLiteral("BEGIN\n"
                               "     FOR /*PRG#1712*/ R IN (SELECT N.SEQ SEQUENCIAL FROM ORVIK_MAT.NOTA N -- notas\n"
                               "                             WHERE N.ANO = :ANO_ORDEM_COMPRA)\n"
                               "     LOOP\n"
                               "         ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(R.SEQUENCIAL);\n"
                               "     END LOOP;\n"
                               "END;"),
                {{"ano_ordem_compra", 2024.0}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM CHAMADAS WHERE ARG IN (1, 2)"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CHAMADAS"), 2);
}

TEST_F(OracleBlock, StepsKeepOrderBindsAndCommits)
{
    const auto block = translateBlockForSqlite(QStringLiteral(
        " BEGIN  ORVIK_FIS.PKG_INCONSISTENCIA.zera_inconsistencia;  DELETE ORVIK_FIS.INCONSISTENCIA WHERE X = :x; "
        "orvik_ger.pkg_rateio.incluir(:p_id_tabela, :X); commit; END; "));
    // The checks below index the steps, so the test has to stop if their number is wrong.
    ASSERT_EQ(block->steps.size(), 4u);
    // A procedure called without parentheses gets an empty pair, since SQLite would otherwise read
    // the name as a column.
    EXPECT_EQ(block->steps[0].statement.sql, QStringLiteral("SELECT ORVIK_FIS__PKG_INCONSISTENCIA__ZERA_INCONSISTENCIA()"));
    // Oracle allows DELETE without FROM and SQLite does not, so it is added. The alias keeps the
    // plain table name usable as a qualifier after the schema has been merged into the name.
    EXPECT_EQ(block->steps[1].statement.sql, QStringLiteral("DELETE FROM ORVIK_FIS__INCONSISTENCIA AS INCONSISTENCIA WHERE X = ?1"));
    // Placeholders are numbered anew within each statement: here ?1 is P_ID_TABELA and ?2 is X,
    // although the block as a whole met X first. Values must therefore be bound through the
    // statement's own parameterNames, not by position in the block's list.
    EXPECT_EQ(block->steps[2].statement.sql, QStringLiteral("SELECT ORVIK_GER__PKG_RATEIO__INCLUIR(?1, ?2)"));
    EXPECT_EQ(block->steps[2].statement.parameterNames, QStringList({"P_ID_TABELA", "X"}));
    EXPECT_EQ(block->steps[3].kind, BlockStep::Commit);
    EXPECT_EQ(block->parameterNames, QStringList({"X", "P_ID_TABELA"}));
}

TEST_F(OracleBlock, AFailingStepUndoesTheUncommittedPart)
{
    // The first update is committed by the block; the second fails (NOT NULL) and is undone with the third.
    const QString sql = QStringLiteral("BEGIN\n"
                                       "   UPDATE ORVIK_MAT.NOTA N SET N.SITUACAO = 'F' WHERE N.SEQ = 1;\n"
                                       "   COMMIT;\n"
                                       "   UPDATE ORVIK_MAT.NOTA SET SITUACAO = 'B' WHERE SEQ = 2;\n"
                                       "   UPDATE ORVIK_MAT.NOTA SET SITUACAO = :nada WHERE SEQ = 3;\n"
                                       "END;");
    // The empty QString binds as NULL, which violates NOT NULL on SITUACAO and makes the last
    // update fail.
    EXPECT_THROW(db.runBlock(sql, {{"nada", QString()}}), std::runtime_error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORVIK_MAT.NOTA WHERE SITUACAO = 'F'"), 1);
    // Notes 2 and 3 are both 'A': note 2 had already become 'B' in the open transaction and must
    // have been set back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORVIK_MAT.NOTA WHERE SITUACAO = 'A'"), 2);
}

TEST_F(OracleBlock, RefusesStatementsOutsideTheSubset)
{
    // The second text is a fragment the error message must contain, so that whoever reads it
    // learns which construct was refused. The FOR loop case is refused for its body, a DELETE
    // where a procedure call is accepted.
    const struct { const char* block; const char* named; } cases[] = {
        {"DECLARE x NUMBER; BEGIN NULL; END;", "DECLARE"},
        {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "IF"},
        {"BEGIN x := 1; END;", "assignment"},
        {"BEGIN SELECT 1 INTO x FROM DUAL; END;", "INTO"},
        {"BEGIN ROLLBACK; END;", "ROLLBACK"},
        {"BEGIN FOR r IN (SELECT 1 A FROM DUAL) LOOP DELETE T WHERE A = r.A; END LOOP; END;", "FOR loop"},
        {"BEGIN ORVIK.P(1)", "without ';'"},
        {"BEGIN END;", "empty block"},
        {"BEGIN ORVIK.P; END; extra", "after the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        try {
            translateBlockForSqlite(QString::fromUtf8(c.block));
            ADD_FAILURE() << "translated without error";
        } catch (const TranslationError& e) {
            // Catching the error by hand, instead of using EXPECT_THROW, gives access to the
            // message.
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // A leading comment and small letters must not hide a block, and the word BEGIN inside a
    // string must not make one.
    EXPECT_TRUE(db::oracle::isBlock(QStringLiteral("  /* x */ begin null; end;")));
    EXPECT_FALSE(db::oracle::isBlock(QStringLiteral("SELECT 'BEGIN' FROM DUAL")));
}

} // namespace
