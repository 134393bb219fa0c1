// The objects as the module reaches them: Oracle statements and blocks, exactly as the screens write them,
// through the access layer's SQLite driver with the connection hook installed.
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Database.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Builds the ERP file through a raw SQLite handle, then leaves the tests to reach it only through
// db::Database and db::Query. The rows set the limits the tests rely on: ESTAGIARIO is tied to
// company 2 and flagged against update and delete, and order 2024/5 belongs to company 2, whose
// January 2024 is closed.
class ThroughDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook has to be in place before open() makes the driver's connection; the raw handle
        // below needs it only if its own statements use the server objects.
        erpdb::install();
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("erp.db"));
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        erpdb::createSchema(raw);
        char* err = nullptr;
        // Raw SQL uses the file's own table names, so ORVIK_FIS__EMPRESA here is what the tests
        // write as ORVIK_FIS.EMPRESA through the driver. Dates are day numbers: 45292 to 45322 is
        // January 2024, and the issue date 45280 is 20 December 2023, outside the closed period.
        const int rc = sqlite3_exec(raw, R"SQL(
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz'), (2, 'Filial');
            INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS, NO_UPDATE, NO_DELETE) VALUES ('ESTAGIARIO', 0, 1, 1);
            INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('ESTAGIARIO', 2);
            INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (1, 'Fornecedor');
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DATA_EMISSAO)
                VALUES (2024, 5, 2, 1, 45280);
            INSERT INTO ORVIK_FIS__PERIODO_CONTABIL VALUES (2, 45292, 45322, 1);
        )SQL", nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "");
        // SET_ROLE is checked against what is stored here, so the session test must pass the same
        // text as its bind.
        erpdb::setRolePassword(raw, QStringLiteral("ORVIK_USER"), QStringLiteral("SENHA29DEMO"));
        sqlite3_close(raw);
    }

    // The caller owns the connection and must keep the pointer while it uses scalar(), which finds
    // the database by the name "Data_Base" and not through this object. A refused login leaves as
    // an exception from d->open(), and the half-built object is freed on the way out.
    std::unique_ptr<db::Database> open(const QString& user)
    {
        auto d = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        d->setParams({QStringLiteral("SERVER NAME=") + path_, QStringLiteral("USER NAME=") + user});
        d->open();
        return d;
    }

    // Returns the first field of the first row. It does not test for an empty result, so callers
    // pass statements that yield a row, such as a COUNT or a select from DUAL. Bind names are
    // given without the colon.
    static QVariant scalar(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q;
        q.databaseName = QStringLiteral("Data_Base");
        q.setSql(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        q.open();
        return q.field(0).value();
    }

    QTemporaryDir dir_;
    QString path_;
};

} // namespace

TEST_F(ThroughDriver, UnknownUserIsRefusedByTheConnection)
{
    try {
        // The name goes in as lower case and the expected message has it in capitals, so the match
        // also covers the upper-casing of the user name.
        open(QStringLiteral("intruso"));
        FAIL() << "connection accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Usuário desconhecido: INTRUSO"))) << e.message().toStdString();
    }
}

TEST_F(ThroughDriver, SessionStatementsOfTheModule)
{
    auto d = open(QStringLiteral("estagiario"));
    // A wrong password must raise, yet leave the session usable: the next call sets the same role
    // on the same connection.
    EXPECT_THROW(d->execute(QStringLiteral("BEGIN ORVIK.SET_ROLE('ORVIK_USER', :senha); END;"),
                            {{QStringLiteral("senha"), QStringLiteral("errada")}}),
                 db::DatabaseError);
    d->execute(QStringLiteral("BEGIN ORVIK.SET_ROLE('ORVIK_USER', :senha); END;"),
               {{QStringLiteral("senha"), QStringLiteral("SENHA29DEMO")}});
    d->execute(QStringLiteral("BEGIN ORVIK.SET_NLS_PARAMETERS; END;"));
    // Numeric binds are passed as doubles; 2.0 must come back as company 2 from the getter.
    d->execute(QStringLiteral("BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), 2.0}});
    EXPECT_EQ(scalar(QStringLiteral("select ORVIK.PKG_ORVIK.Get_Empresa EMPRESA from dual")).toInt(), 2);
    // The digits are the insert, update and delete flags in that order. The user row sets only the
    // last two, and NVL turns a missing flag into 0, which gives "011".
    EXPECT_EQ(scalar(QStringLiteral("SELECT NVL(orvik.pkg_orvik.get_NO_INSERT,0) || NVL(orvik.pkg_orvik.get_NO_UPDATE,0) || "
                                    "NVL(orvik.pkg_orvik.get_NO_DELETE,0) from DUAL")).toString(),
              QStringLiteral("011"));
    // Two companies exist, but the user has TODAS_EMPRESAS 0 and one link, to company 2, so the
    // permitted list lets a single row through.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ORVIK_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA IN "
                                    "(SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)")).toInt(), 1);
    // The bind is named "1", as in Oracle's numbered placeholders. The function drops the
    // "ORA-20001: " prefix and keeps the application's text.
    EXPECT_EQ(scalar(QStringLiteral("select orvik.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                     {{QStringLiteral("1"), QStringLiteral("ORA-20001: Texto da aplicação")}}).toString(),
              QStringLiteral("Texto da aplicação"));
}

// Follows one refusal through its whole life: the update fails, the pending inconsistency is
// written to the report table, the report reads it, and the last block empties the table. The
// order of these calls matters, since each count depends on the step before.
TEST_F(ThroughDriver, WriteOffInAClosedPeriodReachesTheAccountingReport)
{
    auto d = open(QStringLiteral("ESTAGIARIO"));
    // The comment, line breaks and mixed case are kept because the driver has to accept the block
    // in this form. The date bound below, 10 January 2024, is day 45301 and lies within 45292 to
    // 45322, so the UPDATE raises and COMMIT is not reached.
    const QString block = QStringLiteral(
        "BEGIN\n    UPDATE /*PRG#1712*/ ORVIK_MAT.Ordem_Compra \n       SET Data_Baixa          = :data_baixa, \n"
        "           Justificativa_Baixa = :justificativa, \n           Usuario_Baixa       = :usuario, \n"
        "           situacao_redespacho = (case when redespacho = 1 then 'C' end )  \n"
        "     WHERE Numero_Ordem_Compra = :ordem_compra\n       AND ano_ordem_compra    = :ano;\n     COMMIT;\nEND;");
    try {
        d->execute(block, {{QStringLiteral("data_baixa"), QDateTime(QDate(2024, 1, 10), QTime(0, 0))},
                           {QStringLiteral("justificativa"), QStringLiteral("SEM ENTREGA")},
                           {QStringLiteral("usuario"), QStringLiteral("ESTAGIARIO")},
                           {QStringLiteral("ordem_compra"), 5.0},
                           {QStringLiteral("ano"), 2024.0}});
        FAIL() << "write-off in a closed period accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CTB_ONLINE"))) << e.message().toStdString();
    }
    // The refused UPDATE leaves something for this call to write, so what it noted must outlive
    // the failure of its own block.
    d->execute(QStringLiteral("BEGIN  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from orvik_fis.inconsistencia_contabilizacao i")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select i.documento from orvik_fis.inconsistencia_contabilizacao i "
                                    "order by i.data, i.especie")).toString(),
              QStringLiteral("2024/5"));
    d->execute(QStringLiteral("BEGIN  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                              "  DELETE ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from orvik_fis.inconsistencia_contabilizacao")).toInt(), 0);
    // The order must still have no write-off date: the refusal undid the change to the row.
    EXPECT_TRUE(scalar(QStringLiteral("select data_baixa from orvik_mat.ordem_compra")).isNull());
}

TEST_F(ThroughDriver, WriteOffValidatesEveryEntryNoteOfTheOrder)
{
    auto d = open(QStringLiteral("ESTAGIARIO"));
    // UNION ALL over DUAL inserts several rows in one Oracle statement. Notes 10 and 12 have
    // status A, note 11 has N.
    d->execute(QStringLiteral(
        "INSERT INTO ORVIK_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA, SITUACAO)"
        " SELECT 10, 2, 1, 701, 'A' FROM DUAL UNION ALL SELECT 11, 2, 1, 702, 'N' FROM DUAL UNION ALL SELECT 12, 2, 1, 703, 'A' FROM DUAL"));
    // Only notes 10 and 11 are tied to order 2024/5; note 12 stays outside to show that the loop
    // respects the join.
    d->execute(QStringLiteral("INSERT INTO ORVIK_MAT.ORDEM_COMPRA_ENTREGUE (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_NOTA_ENTRADA)"
                              " SELECT 2024, 5, 10 FROM DUAL UNION ALL SELECT 2024, 5, 11 FROM DUAL"));
    // A cursor loop whose query holds the binds and whose body reads the column through its alias,
    // R.SEQUENCIAL. The driver must run the procedure once for each row found.
    const QString block = QStringLiteral(
        "BEGIN\n     FOR /*PRG#1712*/ R IN (SELECT NE.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL\n"
        "                FROM ORVIK_MAT.ORDEM_COMPRA_ENTREGUE OCE, ORVIK_MAT.ORDEM_COMPRA OC, ORVIK_MAT.NOTA_ENTRADA NE\n"
        "               WHERE OCE.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND OCE.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
        "                 AND OCE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
        "                 AND OC.NUMERO_ORDEM_COMPRA      = :ORDEM_COMPRA\n"
        "                 AND OC.ANO_ORDEM_COMPRA         = :ANO_ORDEM_COMPRA)\n"
        "     LOOP\n         ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(R.SEQUENCIAL);\n     END LOOP;\nEND;");
    d->execute(block, {{QStringLiteral("ORDEM_COMPRA"), 5.0}, {QStringLiteral("ANO_ORDEM_COMPRA"), 2024.0}});
    // COUNT of a column skips nulls while COUNT(*) does not, so "2/3" means notes 10 and 11 got a
    // validation date and note 12 did not.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DATA_VALIDACAO) || '/' || COUNT(*) FROM ORVIK_MAT.NOTA_ENTRADA")).toString(),
              QStringLiteral("2/3"));

    // A cancelled note stops the validation with the package's error.
    d->execute(QStringLiteral("UPDATE ORVIK_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 11"));
    try {
        d->execute(block, {{QStringLiteral("ORDEM_COMPRA"), 5.0}, {QStringLiteral("ANO_ORDEM_COMPRA"), 2024.0}});
        FAIL() << "cancelled note validated";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-20102"))) << e.message().toStdString();
    }
}
