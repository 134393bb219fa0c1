// Oracle statements run on a real SQLite file: each must give what Oracle gives.
#include "OracleCases.h"
#include "OracleTestDb.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Rows as text: values joined by "|", rows by ";", NULL as "NULL", numbers without a needless ".0".
QString show(const std::vector<QVariantList>& rows)
{
    // Null is tested before the type, since a null value may still carry one. Doubles are written
    // with 15 significant digits, which turns 24.0 into "24" and hides the binary noise of results
    // such as 0.1.
    QStringList out;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            if (v.isNull()) cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double) cells << QString::number(v.toDouble(), 'g', 15);
            else cells << v.toString();
        }
        out << cells.join(u'|');
    }
    return out.join(u';');
}

void constantSeven(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 7); }
// Returning NULL lets the case NVL(orvik.pkg_orvik.get_NO_INSERT,0) prove that the default is
// used.
void alwaysNull(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }

// Holds the small purchasing database that the shared cases in OracleCases.h are calculated from.
// Changing a row here changes expected texts there.
class OracleSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The product codes are inserted in reverse order, E to A. That separates a ROWNUM limit
        // taken before the sort, which gives D and E, from one taken after it, which would give A
        // and B. The missing date of order 7 serves the NULL sorting and the delay cases.
        db.exec(R"(
            CREATE TABLE ORVIK_MAT__ORDEM_COMPRA(ANO_ORDEM_COMPRA INTEGER, NUMERO_ORDEM_COMPRA INTEGER,
                CODIGO_FORNECEDOR INTEGER, PREVISAO_ENTREGA DATE, DATA_BAIXA DATE, VALOR_TOTAL REAL, OBS TEXT,
                REDESPACHO INTEGER, SITUACAO_REDESPACHO TEXT, PRIMARY KEY (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA));
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA VALUES
                (2024, 1, 10, 45300, NULL, 1000, 'ação', 1, 'P'),
                (2024, 2, 10, 45310, 45305, 250.5, NULL, 0, NULL),
                (2023, 7, 20, NULL, NULL, 99, 'x', 1, 'A');
            CREATE TABLE ORVIK_MAT__ITEM_COMPRA(ANO_ORDEM_COMPRA INTEGER, NUMERO_ORDEM_COMPRA INTEGER,
                CODIGO_MATERIAL INTEGER, QUANTIDADE REAL, QUANTIDADE_RECEBIDA REAL, VALOR_UNITARIO REAL, ID_ITEM_COMPRA INTEGER);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA VALUES
                (2024, 1, 100, 10, 4, 2.5, 1), (2024, 1, 101, 5, 5, 10, 2), (2024, 2, 100, 3, 0, 1, 3), (2023, 7, 102, 1, 1, 99, 4);
            CREATE TABLE ORVIK_MAT__FORNECEDOR(CODIGO_FORNECEDOR INTEGER PRIMARY KEY, RAZAO_SOCIAL TEXT, CIDADE TEXT);
            INSERT INTO ORVIK_MAT__FORNECEDOR VALUES (10, 'Ótica São João', 'Curitiba'), (20, 'beta ltda', NULL);
            CREATE TABLE ORVIK_VEN__PRODUTO(SEQUENCIAL_PRODUTO INTEGER, CODIGO_PRODUTO TEXT, CODIGO_MATERIAL INTEGER);
            INSERT INTO ORVIK_VEN__PRODUTO VALUES (1, 'E', 5), (2, 'D', 5), (3, 'C', 5), (4, 'B', 5), (5, 'A', 5), (6, 'Z', 6);
            INSERT INTO ORACLE_SEQUENCES VALUES ('ORVIK_MAT.SQ_ITEM_COMPRA', 41, 1);
        )");
        // The delays follow from this day: 45315 - 45300 = 15 for order 1, 45315 - 45310 = 5 for
        // order 2 and 0 for order 7, whose average 20 / 3 is cut to 6.
        db.pinNow(45315.75);   // 24/01/2024 18:00
        sqlite3_create_function(db.handle(), "ORVIK__PKG_ORVIK__GET_EMPRESA", 0, SQLITE_UTF8, nullptr, constantSeven, nullptr, nullptr);
        sqlite3_create_function(db.handle(), "ORVIK__PKG_ORVIK__GET_NO_INSERT", 0, SQLITE_UTF8, nullptr, alwaysNull, nullptr, nullptr);
        sqlite3_create_function(db.handle(), "ORVIK__EMPRESA_ATUAL", 0, SQLITE_UTF8, nullptr, constantSeven, nullptr, nullptr);
        // ORVIK.EMPRESA_ATUAL is written without parentheses and looks just like a column
        // qualified by its table. This registration tells the translator that the name is a
        // function; creating it in SQLite alone would not.
        db::oracle::registerServerFunction(QStringLiteral("orvik.empresa_atual"));
    }
    OracleTestDb db;
};

TEST_F(OracleSql, StatementsGiveOracleResults)
{
    // The cases share one database, which works because they are all queries and leave it
    // unchanged. An exception is recorded as a failure of its own statement, so the remaining
    // cases still run.
    for (const OracleCase& c : oracleCases()) {
        SCOPED_TRACE(c.oracle);
        try {
            EXPECT_EQ(show(db.rows(QString::fromUtf8(c.oracle))).toStdString(), c.expected);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// SQLite answers NULL when dividing by zero, so the error has to be raised by the translated
// division. Item 101 has 5 ordered and 5 received, which makes its divisor 0.
TEST_F(OracleSql, DivisionByZeroFailsAsInOracle)
{
    try {
        db.rows(QStringLiteral("SELECT VALOR_TOTAL / (QUANTIDADE - QUANTIDADE_RECEBIDA) FROM ORVIK_MAT.ORDEM_COMPRA O, ORVIK_MAT.ITEM_COMPRA I "
                               "WHERE I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"));
        FAIL() << "a zero divisor gave rows";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01476"), std::string::npos) << e.what();
    }
}

TEST_F(OracleSql, BindsAreNamedWithoutLetterCase)
{
    const QString sql = QStringLiteral("SELECT :Valor_Conversao * 2 + :VALOR_CONVERSAO, :1, :data FROM DUAL WHERE :1 IS NOT NULL");
    const auto t = db::oracle::translateForSqlite(sql);
    // Names are folded to capitals and listed once, in order of first use, so the two spellings of
    // Valor_Conversao share one value. ":1" is a name like the others, not a position: it stands
    // second in the list.
    EXPECT_EQ(t->parameterNames, QStringList({"VALOR_CONVERSAO", "1", "DATA"}));
    // 3 * 2 + 3 gives the 9.
    EXPECT_EQ(show(db.rows(sql, {{"valor_conversao", 3}, {"1", "x"}, {"DATA", 45292.5}})).toStdString(), "9|x|45292.5");
    // An empty text binds as NULL, as in Oracle.
    EXPECT_EQ(show(db.rows(QStringLiteral("SELECT NVL(:t, 'nulo') FROM DUAL"), {{"t", QString()}})).toStdString(), "nulo");
}

TEST_F(OracleSql, SequencesCountPerCallAndRefuseUnknownNames)
{
    // The sequence starts at 41 with a step of 1, so the first call gives 42. CURRVAL repeats the
    // last number without advancing, which is why the insert below receives 44.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT orvik_mat.sq_item_compra.NEXTVAL SEQUENCIAL FROM DUAL")).toInt(), 42);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ORVIK_MAT.SQ_ITEM_COMPRA.NEXTVAL FROM DUAL")).toInt(), 43);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ORVIK_MAT.SQ_ITEM_COMPRA.CURRVAL FROM DUAL")).toInt(), 43);
    // Taken inside an insert, as the notification attachments do.
    db.rows(QStringLiteral("INSERT INTO ORVIK_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, CODIGO_MATERIAL) VALUES (orvik_mat.sq_item_compra.nextval, 9)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT.ITEM_COMPRA WHERE CODIGO_MATERIAL = 9")).toInt(), 44);

    try {
        db.scalar(QStringLiteral("SELECT ORVIK.SQ_NADA.NEXTVAL FROM DUAL"));
        FAIL() << "unknown sequence accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-02289: sequence ORVIK.SQ_NADA does not exist"), std::string::npos) << e.what();
    }
    // CURRVAL must not invent a number for a sequence that does not exist, any more than NEXTVAL
    // does.
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT ORVIK.SQ_OUTRA.CURRVAL FROM DUAL")), std::runtime_error);
}

TEST_F(OracleSql, DmlOnSchemaQualifiedTables)
{
    // Both forms of DELETE are tried, without FROM and with a comment and an alias. Together they
    // remove items 4 and 3 of the four.
    db.rows(QStringLiteral("DELETE ORVIK_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA = :id"), {{"id", 4}});
    db.rows(QStringLiteral("DELETE /*PRG#1506*/ FROM ORVIK_MAT.ITEM_COMPRA IT WHERE IT.ID_ITEM_COMPRA = 3"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA")).toInt(), 2);

    // The condition qualifies a column by the bare table name, in other letter case and without
    // the schema. Order 1 has redespacho 1, so the CASE gives 'C'; the numbers arrive as doubles
    // and must still match the integer keys.
    db.rows(QStringLiteral("UPDATE /*PRG#1712*/ ORVIK_MAT.Ordem_Compra \n"
                           "   SET Data_Baixa = :data_baixa, \n"
                           "       situacao_redespacho = (case when redespacho = 1 then 'C' end )  \n"
                           " WHERE Numero_Ordem_Compra = :ordem_compra\n"
                           "   AND Ordem_Compra.ano_ordem_compra    = :ano"),
            {{"data_baixa", 45316.0}, {"ordem_compra", 1.0}, {"ano", 2024.0}});
    // SQLite accepts no alias before a column being set, so "O." has to be dropped on the left of
    // each "=" and may stay on the right. 99 / 4 gives 24.75.
    db.rows(QStringLiteral("UPDATE ORVIK_MAT.ORDEM_COMPRA O SET O.OBS = 'y', O.VALOR_TOTAL = O.VALOR_TOTAL / 4 WHERE O.NUMERO_ORDEM_COMPRA = 7"));
    // Order 7 keeps its empty DATA_BAIXA and its 'A', which shows that the first update touched
    // order 1 and left this one alone.
    EXPECT_EQ(show(db.rows(QStringLiteral("SELECT NUMERO_ORDEM_COMPRA, DATA_BAIXA, SITUACAO_REDESPACHO, OBS, VALOR_TOTAL "
                                          "FROM ORVIK_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA IN (1, 7) ORDER BY 1")))
                  .toStdString(),
              "1|45316|C|ação|1000;7|NULL|A|y|24.75");
    // A text without a value stores NULL, never an empty string.
    db.rows(QStringLiteral("INSERT INTO ORVIK_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (30, 'x', '')"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT CIDADE FROM ORVIK_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 30")).isNull());
}

} // namespace
