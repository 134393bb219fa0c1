// The Oracle statements of the embedded engine's table, run on a PostgreSQL server through the driver:
// the same expected results, from the same fixture built with the server's own types.
#include "platform/db/DayNumber.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/oracle/Translator.h"
#include "tests/common/PgTestServer.h"
#include "tests/oracle/OracleCases.h"
#include <gtest/gtest.h>

namespace {

// Runs Oracle-dialect SQL through the project's PostgreSQL driver and checks the answers against
// fixed texts. The script below, run once by the server's owner, builds the tables, sequence,
// functions and login role the tests rely on. Each test then opens its own connection as that
// role, sends statements through one helper that binds, steps and collects rows, and compares them
// as a single string. The database is shared by the whole suite, so committed changes stay for the
// tests that follow. The role belongs to the server rather than to the database, hence the block
// that tolerates it already existing.
const char* const kFixture = R"SQL(
CREATE SCHEMA orvik; CREATE SCHEMA orvik_mat; CREATE SCHEMA orvik_ven;
CREATE TABLE orvik_mat.ordem_compra(ano_ordem_compra integer, numero_ordem_compra integer, codigo_fornecedor integer,
    previsao_entrega timestamp(0), data_baixa timestamp(0), valor_total numeric, obs varchar(200), redespacho integer,
    situacao_redespacho varchar(1), PRIMARY KEY (ano_ordem_compra, numero_ordem_compra));
INSERT INTO orvik_mat.ordem_compra VALUES
    (2024, 1, 10, '2024-01-09', NULL, 1000, 'ação', 1, 'P'),
    (2024, 2, 10, '2024-01-19', '2024-01-14', 250.5, NULL, 0, NULL),
    (2023, 7, 20, NULL, NULL, 99, 'x', 1, 'A');
CREATE TABLE orvik_mat.item_compra(ano_ordem_compra integer, numero_ordem_compra integer, codigo_material integer,
    quantidade numeric, quantidade_recebida numeric, valor_unitario numeric, id_item_compra integer);
INSERT INTO orvik_mat.item_compra VALUES
    (2024, 1, 100, 10, 4, 2.5, 1), (2024, 1, 101, 5, 5, 10, 2), (2024, 2, 100, 3, 0, 1, 3), (2023, 7, 102, 1, 1, 99, 4);
CREATE TABLE orvik_mat.fornecedor(codigo_fornecedor integer PRIMARY KEY, razao_social varchar(100), cidade varchar(60));
INSERT INTO orvik_mat.fornecedor VALUES (10, 'Ótica São João', 'Curitiba'), (20, 'beta ltda', NULL);
CREATE TABLE orvik_ven.produto(sequencial_produto integer, codigo_produto varchar(20), codigo_material integer);
INSERT INTO orvik_ven.produto VALUES (1, 'E', 5), (2, 'D', 5), (3, 'C', 5), (4, 'B', 5), (5, 'A', 5), (6, 'Z', 6);
CREATE TABLE orvik_mat.nota(seq integer PRIMARY KEY, ano integer, situacao varchar(1) NOT NULL);
INSERT INTO orvik_mat.nota VALUES (1, 2024, 'A'), (2, 2024, 'A'), (3, 2023, 'A');
CREATE TABLE orvik_mat.chamadas(arg numeric);
CREATE SEQUENCE orvik_mat.sq_item_compra START 42;
CREATE FUNCTION orvik.pkg_orvik__get_empresa() RETURNS integer LANGUAGE sql AS 'SELECT 7';
CREATE FUNCTION orvik.pkg_orvik__get_no_insert() RETURNS integer LANGUAGE sql AS 'SELECT NULL::integer';
CREATE FUNCTION orvik.empresa_atual() RETURNS integer LANGUAGE sql AS 'SELECT 7';
CREATE FUNCTION orvik_mat.pkg_nota_entrada__validar_nota(seq numeric) RETURNS void LANGUAGE sql
    AS 'INSERT INTO orvik_mat.chamadas VALUES (seq)';
DO $$ BEGIN CREATE ROLE joao LOGIN PASSWORD 'senha-do-joao'; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;
GRANT USAGE ON SCHEMA orvik, orvik_mat, orvik_ven TO joao;
GRANT ALL ON ALL TABLES IN SCHEMA orvik, orvik_mat, orvik_ven TO joao;
GRANT ALL ON ALL SEQUENCES IN SCHEMA orvik_mat TO joao;
)SQL";

// Rows as text: values joined by "|", rows by ";", NULL as "NULL"; dates as the embedded engine's day
// numbers, so one table of expected results serves both engines.
QString show(const std::vector<QVariantList>& rows)
{
    QStringList out;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            // Null is tested first: converted to text it would come out empty, indistinguishable
            // from an empty string.
            if (v.isNull()) cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QDateTime) cells << QString::number(db::toDayNumber(v.toDateTime()), 'g', 15);
            else if (v.typeId() == QMetaType::Double) cells << QString::number(v.toDouble(), 'g', 15);
            else cells << v.toString();
        }
        out << cells.join(u'|');
    }
    // Separators inside values are not escaped, and no rows at all gives the same empty text as
    // one row holding a single empty string.
    return out.join(u';');
}

// The database lives as long as the suite, the connection as long as one test. An open transaction
// or session state therefore does not pass from test to test, but committed rows do.
class PgOracleSql : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new pgtest::Database;
        // The object is kept even when no server answers, because SetUp dereferences the pointer
        // to make its own check.
        if (!server->available())
            return;
        try {
            server->exec(QString::fromUtf8(kFixture));
            // The first connection, as the owner, installs the Oracle built-ins.
            db::findDriver(QStringLiteral("POSTGRESQL"))->open({QStringLiteral("SERVER NAME=") + server->url()});
        } catch (const std::exception& e) {
            // The text is kept so that SetUp can fail each test with the real cause, instead of
            // letting it run on a half-built database.
            setupError = e.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        PGTEST_REQUIRE_SERVER(*server);
        ASSERT_TRUE(setupError.empty()) << setupError;
        db::oracle::registerServerFunction(QStringLiteral("orvik.empresa_atual"));
        // The user JOAO, with his password given as the host hands it over; the clock pinned.
        conn = db::findDriver(QStringLiteral("POSTGRESQL"))
                   ->open({QStringLiteral("SERVER NAME=") + pgtest::withoutUser(server->url()),
                           QStringLiteral("USER NAME=JOAO"), QStringLiteral("PASSWORD=senha-do-joao"),
                           QStringLiteral("PINNED CLOCK=24/01/2024 18:00:00")});
    }

    // Runs one statement to its end and returns its rows. Writes go through here too and simply
    // give an empty vector; errors reach the caller as exceptions.
    std::vector<QVariantList> rows(const QString& sql, const QVariantMap& binds = {})
    {
        auto st = conn->prepare(sql);
        // Names are matched in capitals, so a test may write a bind in any case. Two keys
        // differing only in case would collapse into one.
        QVariantMap upper;
        for (auto it = binds.begin(); it != binds.end(); ++it)
            upper.insert(it.key().toUpper(), it.value());
        // A parameter missing from the map is bound as an invalid QVariant, not reported, so a
        // misspelt name shows up only in the result. The Unknown type leaves the value to decide.
        for (int i = 0; i < st->parameterNames().size(); ++i)
            st->bind(i, upper.value(st->parameterNames()[i]), db::FieldType::Unknown);
        std::vector<QVariantList> out;
        while (st->step()) {
            QVariantList row;
            for (int c = 0; c < st->columnCount(); ++c)
                row << st->value(c, db::FieldType::Unknown);
            out.push_back(row);
        }
        return out;
    }
    // Needs at least one row: on an empty result the vector's at() throws std::out_of_range.
    QVariant scalar(const QString& sql) { return rows(sql).at(0).at(0); }

    static pgtest::Database* server;
    static inline std::string setupError;
    std::unique_ptr<db::Connection> conn;
};

pgtest::Database* PgOracleSql::server = nullptr;

TEST_F(PgOracleSql, StatementsGiveOracleResults)
{
    for (const OracleCase& c : oracleCases()) {
        SCOPED_TRACE(c.oracle);
        try {
            EXPECT_EQ(show(rows(QString::fromUtf8(c.oracle))).toStdString(), c.expected);
        } catch (const std::exception& e) {
            // Catching inside the loop marks just this case as failed and lets the remaining ones
            // run.
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(PgOracleSql, ResultColumnsKeepOracleNames)
{
    // The condition matches no row, so names and types must be available without any data. A bare
    // column is expected in capitals, while an alias keeps the case it was written in, quoted or
    // not.
    auto st = conn->prepare(QStringLiteral("SELECT razao_social, F.Cidade Local, 'x' \"Razão Social\", codigo_fornecedor \"CODIGO\" "
                                           "FROM ORVIK_MAT.FORNECEDOR F WHERE 1 = 0"));
    EXPECT_FALSE(st->step());
    // An assertion that stops the test, since the checks after it index columns up to 3.
    ASSERT_EQ(st->columnCount(), 4);
    EXPECT_EQ(st->columnName(0), QStringLiteral("RAZAO_SOCIAL"));
    EXPECT_EQ(st->columnName(1), QStringLiteral("Local"));
    EXPECT_EQ(st->columnName(2), QStringLiteral("Razão Social"));
    EXPECT_EQ(st->columnName(3), QStringLiteral("CODIGO"));
    EXPECT_EQ(st->columnType(3), db::FieldType::Integer);
}

TEST_F(PgOracleSql, DivisionByZeroFailsAsInOracle)
{
    try {
        // The join is on the order number alone. Item 101 of order 1 has 5 ordered and 5 received,
        // so its divisor is 0.
        rows(QStringLiteral("SELECT VALOR_TOTAL / (QUANTIDADE - QUANTIDADE_RECEBIDA) FROM ORVIK_MAT.ORDEM_COMPRA O, ORVIK_MAT.ITEM_COMPRA I "
                            "WHERE I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"));
        // FAIL records the failure and returns without throwing, so the handler below does not see
        // it.
        FAIL() << "a zero divisor gave rows";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-01476"))) << e.what();
    }
}

TEST_F(PgOracleSql, BindsTakeTheirTypesFromTheValues)
{
    // One value serves every occurrence of its name, whatever the case: 3 * 2 + 3 gives 9. The
    // number bound to :data must come back as a number, not turned into a date.
    EXPECT_EQ(show(rows(QStringLiteral("SELECT :Valor_Conversao * 2 + :VALOR_CONVERSAO, :1, :data FROM DUAL WHERE :1 IS NOT NULL"),
                        {{"valor_conversao", 3}, {"1", "x"}, {"DATA", 45292.5}}))
                  .toStdString(),
              "9|x|45292.5");
    // A null string must arrive as NULL for NVL to replace it.
    EXPECT_EQ(show(rows(QStringLiteral("SELECT NVL(:t, 'nulo') FROM DUAL"), {{"t", QString()}})).toStdString(), "nulo");
    // A search text bound to LIKE keeps its backslashes as typed.
    EXPECT_EQ(show(rows(QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE 'C:\\dados\\x' LIKE :p"), {{"p", QStringLiteral("C:\\dados%")}}))
                  .toStdString(),
              "1");
    // A text compared with a number or a date column is read as one, dates day first.
    EXPECT_EQ(show(rows(QStringLiteral("SELECT NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = :ano "
                                       "AND PREVISAO_ENTREGA = :data"),
                        {{"ano", "2024"}, {"data", "19/01/2024"}}))
                  .toStdString(),
              "2");
    // Day 45300 is 9 January 2024, the expected delivery of order 1.
    const QDateTime when = db::fromDayNumber(45300);
    EXPECT_EQ(show(rows(QStringLiteral("SELECT NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA WHERE PREVISAO_ENTREGA = :data"),
                        {{"data", when}}))
                  .toStdString(),
              "1");
}

TEST_F(PgOracleSql, SequencesAndWrites)
{
    // The fixture starts the sequence at 42, so this holds only while nothing has drawn from it
    // before.
    EXPECT_EQ(scalar(QStringLiteral("SELECT orvik_mat.sq_item_compra.NEXTVAL SEQUENCIAL FROM DUAL")).toInt(), 42);
    // CURRVAL belongs to the session and needs the NEXTVAL above on the same connection.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ORVIK_MAT.SQ_ITEM_COMPRA.CURRVAL FROM DUAL")).toInt(), 42);
    EXPECT_THROW(rows(QStringLiteral("SELECT ORVIK.SQ_NADA.NEXTVAL FROM DUAL")), db::DatabaseError);

    conn->startTransaction();
    // Order 1 has redespacho 1, so the CASE gives 'C'; with no ELSE, another value would give
    // NULL.
    rows(QStringLiteral("UPDATE /*PRG#1712*/ ORVIK_MAT.Ordem_Compra \n"
                        "   SET Data_Baixa = :data_baixa, \n"
                        "       situacao_redespacho = (case when redespacho = 1 then 'C' end )  \n"
                        " WHERE Numero_Ordem_Compra = :ordem_compra\n"
                        "   AND Ordem_Compra.ano_ordem_compra    = :ano"),
         {{"data_baixa", db::fromDayNumber(45316.0)}, {"ordem_compra", 1.0}, {"ano", 2024.0}});
    // PostgreSQL does not accept an alias before a column being set, so O.OBS has to be
    // translated. 99 / 4 must give 24.75.
    rows(QStringLiteral("UPDATE ORVIK_MAT.ORDEM_COMPRA O SET O.OBS = 'y', O.VALOR_TOTAL = O.VALOR_TOTAL / 4 WHERE O.NUMERO_ORDEM_COMPRA = 7"));
    // A failing statement undoes only itself, as on Oracle: the transaction goes on.
    EXPECT_THROW(rows(QStringLiteral("INSERT INTO ORVIK_MAT.FORNECEDOR (CODIGO_FORNECEDOR) VALUES (10)")), db::DatabaseError);
    // PostgreSQL by itself refuses further statements after an error in a transaction, so this
    // insert also proves that the failed one was undone alone. Its empty city must be stored as
    // NULL.
    rows(QStringLiteral("INSERT INTO ORVIK_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (30, 'x', '')"));
    conn->commit();
    EXPECT_EQ(show(rows(QStringLiteral("SELECT NUMERO_ORDEM_COMPRA, DATA_BAIXA, SITUACAO_REDESPACHO, OBS, VALOR_TOTAL "
                                       "FROM ORVIK_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA IN (1, 7) ORDER BY 1")))
                  .toStdString(),
              "1|45316|C|ação|1000;7|NULL|A|y|24.75");
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CIDADE FROM ORVIK_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 30")).isNull());
    // Oracle allows DELETE without FROM. Removing supplier 30 also brings the table back to the
    // fixture's two rows.
    rows(QStringLiteral("DELETE ORVIK_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :c"), {{"c", 30}});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.FORNECEDOR")).toInt(), 2);
}

TEST_F(PgOracleSql, BlocksRunStepByStepAndUndoAFailingRest)
{
    // Notes 1 and 2 are of 2024 and note 3 of 2023, so the procedure records two calls. The line
    // breaks matter: the "--" comment would otherwise swallow the rest of the block.
    conn->executeBlock(QStringLiteral("BEGIN\n"
                                      "     FOR /*PRG#1712*/ R IN (SELECT N.SEQ SEQUENCIAL FROM ORVIK_MAT.NOTA N -- notas\n"
                                      "                             WHERE N.ANO = :ANO_ORDEM_COMPRA)\n"
                                      "     LOOP\n"
                                      "         ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(R.SEQUENCIAL);\n"
                                      "     END LOOP;\n"
                                      "END;"),
                       {{"ANO_ORDEM_COMPRA", 2024.0}}, {});
    EXPECT_EQ(show(rows(QStringLiteral("SELECT ARG FROM ORVIK_MAT.CHAMADAS ORDER BY 1"))).toStdString(), "1;2");

    // The COMMIT splits the block: note 1 keeps its 'F', while the change to note 2 is still
    // pending when the empty bind, taken as NULL, hits the NOT NULL column on note 3.
    const QString failing = QStringLiteral("BEGIN\n"
                                           "   UPDATE ORVIK_MAT.NOTA N SET N.SITUACAO = 'F' WHERE N.SEQ = 1;\n"
                                           "   COMMIT;\n"
                                           "   UPDATE ORVIK_MAT.NOTA SET SITUACAO = 'B' WHERE SEQ = 2;\n"
                                           "   UPDATE ORVIK_MAT.NOTA SET SITUACAO = :nada WHERE SEQ = 3;\n"
                                           "END;");
    EXPECT_THROW(conn->executeBlock(failing, {{"NADA", QString()}}, {}), db::DatabaseError);
    // The failure must not leave the block's second transaction open on the connection.
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(show(rows(QStringLiteral("SELECT SITUACAO FROM ORVIK_MAT.NOTA ORDER BY SEQ"))).toStdString(), "F;A;A");
}

} // namespace
