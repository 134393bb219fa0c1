// The error texts function on the engine's real messages, and the on-line accounting failure path that
// the error screen turns into the inconsistency report.
#include "ObjectsFixture.h"
#include "platform/db/DayNumber.h"

namespace {

double day(int y, int m, int d) { return db::toDayNumber(QDateTime(QDate(y, m, d), QTime(0, 0))); }

// The statement selects from dual, which SQLite does not have built in, so the schema has to
// supply it.
const char* const kTranslate = "select ORVIK__PKG_ERRO__MENSAGEM_ERRO(?1) mensagem from dual";

} // namespace

using ErrorTexts = ObjectsFixture;

TEST_F(ErrorTexts, EngineFailuresBecomeShortPortugueseTexts)
{
    exec("PRAGMA foreign_keys = ON;"
         "INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE, DESCRICAO) VALUES (2, 'Dólar')");
    // Raw messages produced by the engine itself, so a change in their wording is caught here.
    const std::string unique = errorOf("INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE, DESCRICAO) VALUES (2, 'Outro')");
    const std::string notNull = errorOf("INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE) VALUES (3)");
    const std::string foreign = errorOf("INSERT INTO ORVIK_FIN__INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (9, 1, 1)");
    // The two rows repeat the same index and date, which breaks a key of two columns and makes the
    // engine name both in its message.
    const std::string twoColumns = errorOf("INSERT INTO ORVIK_FIN__INDICE_VALOR (CODIGO_INDICE, DATA, VALOR)"
                                           " VALUES (2, 1, 1), (2, 1, 2)");
    struct Case {
        std::string raw;
        QString expected;
    };
    // Engine messages are recognised by their kind, and the table and column they name are carried
    // into the text, with the double underscore of ORVIK_FIN__INDICE shown as the dot of
    // ORVIK_FIN.INDICE. A raised ORA-20102 loses its number and the ORA-06512 line after it.
    // ORA-01979 and text of an unrecognised kind come back unchanged.
    const Case cases[] = {
        {unique, QStringLiteral("Já existe um registro com estes dados (ORVIK_FIN.INDICE: CODIGO_INDICE).")},
        {twoColumns, QStringLiteral("Já existe um registro com estes dados (ORVIK_FIN.INDICE_VALOR: CODIGO_INDICE, DATA).")},
        {notNull, QStringLiteral("O campo DESCRICAO (ORVIK_FIN.INDICE) é obrigatório.")},
        {foreign, QStringLiteral("Operação não permitida: o registro está ligado a outros dados ou depende de um "
                                 "registro que não existe.")},
        {"CHECK constraint failed: PERCENTUAL > 0", QStringLiteral("Valor não permitido (PERCENTUAL > 0).")},
        {"Update failed", QStringLiteral("O registro foi alterado ou excluído por outro usuário. Atualize a consulta e "
                                         "tente novamente.")},
        {"ORA-20102: A nota de entrada 502 está cancelada.\nORA-06512: at line 1",
         QStringLiteral("A nota de entrada 502 está cancelada.")},
        {"Falha de rede: conexão perdida", QStringLiteral("Falha de rede: conexão perdida")},
        {"ORA-01979: senha ausente ou inválida", QStringLiteral("ORA-01979: senha ausente ou inválida")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(kTranslate, {QString::fromStdString(c.raw)}), QVariant(c.expected)) << c.raw;
    // NULL in gives NULL out, not a general error text.
    EXPECT_TRUE(value(kTranslate, {QVariant()}).isNull());

    // The texts are the deployment's: an edited text is used, a removed one gives the raw message back.
    exec("UPDATE ORVIK__MENSAGEM_ERRO SET MENSAGEM = 'Duplicado: %1' WHERE CODIGO = 'UNIQUE';"
         "DELETE FROM ORVIK__MENSAGEM_ERRO WHERE CODIGO = 'NOT NULL'");
    // %1 stands for the detail taken from the message, here the table and its column, and the
    // edited row applies to the next call on the same connection.
    EXPECT_EQ(value(kTranslate, {QString::fromStdString(unique)}), QVariant(QStringLiteral("Duplicado: ORVIK_FIN.INDICE: CODIGO_INDICE")));
    EXPECT_EQ(value(kTranslate, {QString::fromStdString(notNull)}), QVariant(QString::fromStdString(notNull)));
}

// Adds accounting periods and two purchase orders, number 5 for company 1 and number 6 for company
// 2. The tests follow one path: writeOff fails and is rolled back, the session still remembers
// why, grava turns that memory into rows and list reads them. Keeping the memory out of reach of
// the rollback is what makes the report possible.
class OnlineAccounting : public ObjectsFixture {
protected:
    void SetUp() override
    {
        // Has to come first, because it opens the db_ session that value and exec use below.
        ObjectsFixture::SetUp();
        // January 2024 is closed for company 1 only; February is open.
        value(R"SQL(
            INSERT INTO ORVIK_FIS__PERIODO_CONTABIL (CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, FECHADO)
            VALUES (1, ?1, ?2, 1), (1, ?3, ?4, 0)
        )SQL", {day(2024, 1, 1), day(2024, 1, 31), day(2024, 2, 1), day(2024, 2, 29)});
        exec(R"SQL(
            INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (1, 'Fornecedor');
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DATA_EMISSAO)
                VALUES (2024, 5, 1, 1, 45280), (2024, 6, 2, 1, 45280);
        )SQL");
    }

    // The write-off statement as the module's block runs it: inside a savepoint that is rolled back on failure.
    std::string writeOff(sqlite3* db, double number, const QVariant& date)
    {
        execOn(db, "SAVEPOINT bloco");
        // Passing this to valueOn makes a refused update come back as text instead of failing the
        // test on the spot.
        std::string error;
        // A null date clears DATA_BAIXA, which is how the tests reverse a write-off.
        valueOn(db, "UPDATE ORVIK_MAT__ORDEM_COMPRA SET DATA_BAIXA = ?1, JUSTIFICATIVA_BAIXA = 'SEM ENTREGA'"
                    " WHERE NUMERO_ORDEM_COMPRA = ?2 AND ANO_ORDEM_COMPRA = 2024",
                {date, number}, &error);
        // ROLLBACK TO undoes the changes but leaves the savepoint in place, so RELEASE must
        // follow; without it the transaction the savepoint opened would stay open.
        execOn(db, error.empty() ? "RELEASE bloco" : "ROLLBACK TO bloco; RELEASE bloco");
        return error;
    }

    const char* const grava = "SELECT ORVIK_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()";
    // One entry per row, joined by semicolons. GROUP_CONCAT over no rows is NULL, so the tests
    // check for an empty table with isNull.
    const char* const list = "SELECT GROUP_CONCAT(CODIGO_EMPRESA || '|' || CAST(DATA AS INTEGER) || '|' || CHAVE || '|' ||"
                             " ESPECIE || '|' || DOCUMENTO, ';') FROM ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO";
};

TEST_F(OnlineAccounting, WriteOffInAClosedPeriodFailsAndLeavesItsInconsistencies)
{
    const double jan15 = day(2024, 1, 15);
    const std::string error = writeOff(db_, 5, jan15);
    EXPECT_NE(error.find("CTB_ONLINE"), std::string::npos) << error;
    // The refused write-off must leave the order as it was.
    EXPECT_TRUE(value("SELECT DATA_BAIXA FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 5").isNull());

    // The error screen's statements: record, list, clear.
    EXPECT_EQ(errorOf(grava), "");
    // The key is the year followed by the order number padded to six digits: 2024 and 5 give
    // 2024000005. The %1 takes the whole day number of 15 January.
    EXPECT_EQ(value(list), QVariant(QStringLiteral("1|%1|2024000005|OC|2024/5").arg(qint64(jan15))));
    EXPECT_EQ(value("SELECT substr(i.descricao_erro, 1, 250) FROM ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO i"),
              QVariant(QStringLiteral("Baixa da ordem de compra 2024/5 em 15/01/2024: o período contábil de "
                                      "01/01/2024 a 31/01/2024 da empresa 1 está fechado.")));
    // Clears in the order of the error screen's block, so that the attempts below start from an
    // empty list.
    exec("SELECT ORVIK_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA();"
         "DELETE FROM ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO");
    EXPECT_TRUE(value(list).isNull());

    // A retry that fails the same way lists the inconsistency once, not once per attempt.
    writeOff(db_, 5, jan15);
    writeOff(db_, 5, jan15);
    value(grava);
    // Both failures come before a single grava, so the two attempts must have been merged by the
    // time they are counted.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO"), QVariant(qint64(1)));
}

TEST_F(OnlineAccounting, OpenPeriodsOtherCompaniesAndReversals)
{
    EXPECT_EQ(writeOff(db_, 5, day(2024, 2, 10)), "") << "open period";
    EXPECT_EQ(writeOff(db_, 6, day(2024, 1, 10)), "") << "the period is closed for company 1 only";
    // Needs the write-off of 10 February made above: order 5 now moves from one posted date to
    // another, and both lie in the open period.
    EXPECT_EQ(writeOff(db_, 5, day(2024, 2, 11)), "") << "re-dating inside open periods";

    // Reversing (or re-dating) a write-off that was posted in a now closed period is refused as well.
    exec("UPDATE ORVIK_FIS__PERIODO_CONTABIL SET FECHADO = 1");
    // There is no new date to check here, so the refusal has to come from the old one, 11
    // February, whose period the update above has just closed.
    const std::string error = writeOff(db_, 5, QVariant());
    EXPECT_NE(error.find("CTB_ONLINE"), std::string::npos) << error;
    // The date from before the attempt is still there, because writeOff rolled back to its
    // savepoint.
    EXPECT_EQ(value("SELECT CAST(DATA_BAIXA AS INTEGER) FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 5"),
              QVariant(qint64(day(2024, 2, 11))));
    value(grava);
    EXPECT_NE(value("SELECT DESCRICAO_ERRO FROM ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO").toString().indexOf(
                  QStringLiteral("Estorno da baixa")),
              -1);
}

TEST_F(OnlineAccounting, InconsistenciesBelongToTheSessionThatFailed)
{
    // The same user as db_, which shows that inconsistencies are kept apart by connection and not
    // by user name.
    sqlite3* other = connect(QStringLiteral("COMPRADOR"));
    ASSERT_NE(writeOff(db_, 5, day(2024, 1, 20)), "");
    valueOn(other, grava);
    EXPECT_TRUE(valueOn(other, list).isNull()) << "another session records nothing of ours";
    // Our own failure is still waiting after the other session ran grava, and it is recorded now.
    value(grava);
    EXPECT_FALSE(value(list).isNull());
    // Its clearing block (ZERA plus DELETE) leaves our rows alone.
    execOn(other, "DELETE FROM ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO");
    EXPECT_FALSE(value(list).isNull());
}
