// Demo-data generator: every follow-up state present, the data consistent with the screens' rules,
// deterministic from seed and reference date, and never a half-built file under the target name.
#include "SqlHelpers.h"

#include "erpdb/DemoData.h"
#include "erpdb/Schema.h"
#include "platform/db/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using erpdbtest::Connection;

namespace {

// Generates demo databases and checks them with plain SQL. The DemoDataTest suite builds one file
// from a fixed seed and date and shares it among its tests, which count rows: above zero where a
// state must be present, zero where a query looks for broken rules. A digest over all table rows
// then compares separate builds with that file. The DemoDataBuild tests work in folders of their
// own and check what is left on disk when a build is interrupted or its options are refused.
const QDate kToday(2025, 6, 15);
// Dates are stored as day numbers counted from 30 December 1899, which makes 15 June 2025 day
// 45823.
const double kTodayDay = double(QDate(1899, 12, 30).daysTo(kToday));

// One generated file serves the whole suite, so the tests may only read it: a change made by one
// would be seen by those that run later.
class DemoDataTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each test.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        erpdb::DemoOptions o;
        o.outFile = dir_->filePath(QStringLiteral("demo.db"));
        // The seed and date are repeated in sameSeedAndDateGiveTheSameContent, which rebuilds this
        // file; change them in both places.
        o.seed = 7;
        o.today = kToday;
        erpdb::generateDemoDatabase(o);
        db_ = new Connection(o.outFile);
    }
    static void TearDownTestSuite()
    {
        // The connection goes first, so the file is closed before the folder's destructor deletes
        // it.
        delete db_;
        delete dir_;
    }
    static QTemporaryDir* dir_;
    static Connection* db_;
    const Connection& db() const { return *db_; }
    // Gives "45823.000000", which SQL reads as a number, so it can be pasted into a query without
    // quotes.
    std::string today() const { return std::to_string(kTodayDay); }
};
// Both stay null until the suite is set up. If the build throws before the connection is made,
// deleting the null pointer does nothing.
QTemporaryDir* DemoDataTest::dir_ = nullptr;
Connection* DemoDataTest::db_ = nullptr;

// Per order: sent, approved items only, capped received against ordered (the follow-up's definitions).
const std::string kOrderStates =
    "WITH S AS (SELECT O.ANO_ORDEM_COMPRA A, O.NUMERO_ORDEM_COMPRA N, O.DATA_BAIXA, O.PREVISAO_ENTREGA,"
    " SUM(MIN(I.QUANTIDADE_RECEBIDA, I.QUANTIDADE)) CAPPED, SUM(I.QUANTIDADE) ORDERED"
    " FROM ORVIK_MAT__ORDEM_COMPRA O JOIN ORVIK_MAT__ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
    " AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA WHERE O.ENVIADA = 1 AND I.APROVADO = 1"
    " GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA) ";

TEST_F(DemoDataTest, everyStateTheFollowUpDistinguishesIsPresent)
{
    // The shared query prefix ends in a blank and defines S, one row per sent order with at least
    // one approved item. Each entry that uses it appends its own SELECT.
    const std::string t = today();
    // Receipts are capped for each item before they are summed. With 10 and 5 ordered and 15 and 0
    // received, the plain sums are both 15 and the order would look complete; capped, it is 10 <
    // 15 and still pending. The leading blank separates this text from the WHERE before it.
    const std::string pending = " DATA_BAIXA IS NULL AND CAPPED < ORDERED";
    // Each entry pairs a label with a query that yields one count. A comparison is 0 or 1 in
    // SQLite, so SUM(ORIGEM = 'OC') counts matching rows: a note with three divergences, two of
    // them 'OC', gives 2, which lies between 1 and 3 - 1 and makes it a mixed note. GROUP BY 1
    // groups by the first selected column.
    const std::pair<const char*, std::string> cases[] = {
        {"open order", kOrderStates + "SELECT COUNT(*) FROM S WHERE" + pending +
                           " AND (PREVISAO_ENTREGA IS NULL OR PREVISAO_ENTREGA >= " + t + ")"},
        {"overdue order", kOrderStates + "SELECT COUNT(*) FROM S WHERE" + pending + " AND PREVISAO_ENTREGA < " + t},
        {"order without expected date", kOrderStates + "SELECT COUNT(*) FROM S WHERE" + pending +
                                            " AND PREVISAO_ENTREGA IS NULL"},
        {"closed by write-off", kOrderStates + "SELECT COUNT(*) FROM S WHERE DATA_BAIXA IS NOT NULL AND CAPPED < ORDERED"},
        {"fully received", kOrderStates + "SELECT COUNT(*) FROM S WHERE DATA_BAIXA IS NULL AND CAPPED >= ORDERED"},
        {"over-delivered item", "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE QUANTIDADE_RECEBIDA > QUANTIDADE"},
        {"over-delivered item in a pending order",
         kOrderStates + "SELECT COUNT(*) FROM S WHERE" + pending + " AND EXISTS (SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA I"
                        " WHERE I.ANO_ORDEM_COMPRA = S.A AND I.NUMERO_ORDEM_COMPRA = S.N AND I.QUANTIDADE_RECEBIDA > I.QUANTIDADE)"},
        {"unapproved item", "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE APROVADO IS NULL"},
        {"unsent order", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE ENVIADA = 0"},
        {"redispatch P", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE REDESPACHO = 1 AND SITUACAO_REDESPACHO = 'P'"},
        {"redispatch F", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE REDESPACHO = 1 AND SITUACAO_REDESPACHO = 'F'"},
        {"redispatch A", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE REDESPACHO = 1 AND SITUACAO_REDESPACHO = 'A'"},
        {"redispatch R", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE REDESPACHO = 1 AND SITUACAO_REDESPACHO = 'R'"},
        {"redispatch C", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE REDESPACHO = 1 AND SITUACAO_REDESPACHO = 'C'"},
        {"note whose divergences all come from the order",
         "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_NOTA_ENTRADA FROM ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA"
         " GROUP BY 1 HAVING SUM(ORIGEM = 'OC') = COUNT(*))"},
        {"note with divergences of other origins too",
         "SELECT COUNT(*) FROM (SELECT SEQUENCIAL_NOTA_ENTRADA FROM ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA"
         " GROUP BY 1 HAVING SUM(ORIGEM = 'OC') BETWEEN 1 AND COUNT(*) - 1)"},
        {"foreign-currency index with values", "SELECT COUNT(*) FROM ORVIK_FIN__INDICE_VALOR V JOIN ORVIK_FIN__INDICE I"
                                               " USING (CODIGO_INDICE) WHERE I.MOEDA_NACIONAL = 0"},
        {"order in a foreign-currency index", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA O JOIN ORVIK_FIN__INDICE I"
                                              " USING (CODIGO_INDICE) WHERE I.MOEDA_NACIONAL = 0"},
        {"national currency index", "SELECT COUNT(*) FROM ORVIK_FIN__INDICE WHERE MOEDA_NACIONAL = 1"},
        {"dated payment line", "SELECT COUNT(*) FROM ORVIK_MAT__PAGAMENTO_ORDEM WHERE DATA IS NOT NULL"},
        {"undated payment line", "SELECT COUNT(*) FROM ORVIK_MAT__PAGAMENTO_ORDEM WHERE DATA IS NULL"},
        {"future delivery", "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA"},
        {"observation longer than 250", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE LENGTH(OBSERVACAO_FOLLOWUP) > 250"},
        {"stored follow-up text", "SELECT COUNT(*) FROM ORVIK_MAT__PARAMETRO_MATERIAIS P JOIN ORVIK__AUTO_TEXTO T"
                                  " ON T.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_FOLLOW_UP"},
        {"suppliers sharing a head office", "SELECT COUNT(*) FROM (SELECT CGC_MATRIZ FROM ORVIK_MAT__FORNECEDOR"
                                            " WHERE CGC_MATRIZ IS NOT NULL GROUP BY 1 HAVING COUNT(*) > 1)"},
        {"supplier without head office", "SELECT COUNT(*) FROM ORVIK_MAT__FORNECEDOR WHERE CGC_MATRIZ IS NULL"},
        {"supplier without e-mail", "SELECT COUNT(*) FROM ORVIK_MAT__FORNECEDOR WHERE E_MAIL IS NULL"},
        {"entity with addresses of four types or more",
         "SELECT COUNT(*) FROM (SELECT ID_ENTIDADE FROM ORVIK_VEN__ENTIDADE_EMAIL GROUP BY 1 HAVING COUNT(DISTINCT TIPO_MAIL) >= 4)"},
        {"sender address of a database user", "SELECT COUNT(*) FROM ORVIK_RH__FUNCIONARIO F JOIN ORVIK_VEN__ENTIDADE_EMAIL E"
                                              " USING (ID_ENTIDADE) WHERE F.USERNAME = 'COMPRADOR'"},
        {"item with lots", "SELECT COUNT(DISTINCT ID_ITEM_COMPRA) FROM ORVIK_MAT__LOTE_VALIDADE"},
        {"item bought by size", "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE TIPO = 1"},
        {"material with 15 sizes or more", "SELECT COUNT(*) FROM (SELECT CODIGO_MATERIAL FROM ORVIK_VEN__PRODUTO"
                                           " WHERE ID_TAMANHO IS NOT NULL GROUP BY 1 HAVING COUNT(*) >= 15)"},
        {"cost distribution", "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_CUSTO"},
        {"inactive carrier", "SELECT COUNT(*) FROM ORVIK_VEN__TRANSPORTADORA T JOIN ORVIK_VEN__ENTIDADE E"
                             " USING (ID_ENTIDADE) WHERE E.ATIVA = 0"},
        {"closed accounting period", "SELECT COUNT(*) FROM ORVIK_FIS__PERIODO_CONTABIL WHERE FECHADO = 1"},
        {"write-off inside a closed period", "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA O JOIN ORVIK_FIS__PERIODO_CONTABIL P"
                                             " ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA AND P.FECHADO = 1"
                                             " AND O.DATA_BAIXA BETWEEN P.DATA_INICIAL AND P.DATA_FINAL"},
    };
    // The number of rows does not matter here, only that each state occurs at least once; the
    // label tells which one is absent.
    for (const auto& [name, sql] : cases)
        EXPECT_GT(db().count(sql), 0) << name;

    const long long suppliers = db().count("SELECT COUNT(*) FROM ORVIK_MAT__FORNECEDOR");
    // Bounds on both sides: from 10 to 99 suppliers.
    EXPECT_GE(suppliers, 10);
    EXPECT_LT(suppliers, 100);
    EXPECT_GE(db().count("SELECT COUNT(*) FROM ORVIK_FIS__EMPRESA"), 3);
    // Every company has its mail settings; the server itself only when one is configured for the demo.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK_FIS__EMPRESA WHERE E_MAIL_COMPRADOR IS NULL OR PORTA IS NULL"), 0);
    // With the variable unset or empty, the companies without a server must be all of them;
    // otherwise there must be none. A mix fails either way.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK_FIS__EMPRESA WHERE SMTP IS NULL"),
              qEnvironmentVariableIsEmpty("FOLLOWUP_DEMO_SMTP") ? db().count("SELECT COUNT(*) FROM ORVIK_FIS__EMPRESA") : 0);
}

TEST_F(DemoDataTest, usersHaveTheirCompaniesAndRights)
{
    // The flags are joined into one string in the order selected: "1000" means all companies, and
    // no ban on insert, update or delete. A NULL flag would make the whole string NULL, so this
    // also shows that the four are set.
    EXPECT_EQ(db().text("SELECT TODAS_EMPRESAS || NO_INSERT || NO_UPDATE || NO_DELETE FROM ORVIK__USUARIO"
                        " WHERE USUARIO = 'COMPRADOR'"),
              "1000");
    // Here the string has three flags, without NO_INSERT: not all companies, and both update and
    // delete barred.
    EXPECT_EQ(db().text("SELECT TODAS_EMPRESAS || NO_UPDATE || NO_DELETE FROM ORVIK__USUARIO WHERE USUARIO = 'ESTAGIARIO'"),
              "011");
    // A user without the right to all companies needs explicit rows, and this one has exactly one.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK__USUARIO_EMPRESA WHERE USUARIO = 'ESTAGIARIO'"), 1);
    // Every user places orders under a name the staff register knows (sender list, confidential remarks).
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK__USUARIO U WHERE NOT EXISTS (SELECT 1 FROM ORVIK_RH__FUNCIONARIO F"
                         " WHERE F.USERNAME = U.USUARIO)"),
              0);
    // The same link from the other end: a user named on an order must exist in the user table.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE USUARIO NOT IN (SELECT USUARIO FROM ORVIK__USUARIO)"),
              0);
}

TEST_F(DemoDataTest, everyCompanyEscalatesAndTheShowcaseHadItsFirstReminder)
{
    // Counts the companies for which no reminder level is found, so zero means each has at least
    // one.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK_FIS__EMPRESA E WHERE NOT EXISTS (SELECT 1 FROM"
                         " ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP N WHERE N.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"),
              0);
    // Levels go 1, 2, 3... each later than the one before.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP N WHERE N.NIVEL > 1 AND NOT EXISTS"
                         " (SELECT 1 FROM ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP P WHERE P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                         " AND P.NIVEL = N.NIVEL - 1 AND P.DIAS < N.DIAS)"),
              0);
    // Company 1's first level went to supplier 1 five days ago, for pending lines of orders it notes it on.
    EXPECT_EQ(db().text("SELECT SITUACAO || NIVEL || CODIGO_FORNECEDOR FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP WHERE CODIGO_EMPRESA = 1"),
              "F11");
    // Guards the next check, which counts bad lines and would pass without proving anything if the
    // reminder had no lines.
    EXPECT_GT(db().count("SELECT COUNT(*) FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM WHERE ID_LEMBRETE_FOLLOW_UP = 1"), 0);
    // A line is bad if its order is written off, if the item is fully received, or if the order's
    // remark lacks the level 1 text. Orders are reached by year and number together, as the joins
    // here use both as the key.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM LI JOIN ORVIK_MAT__ITEM_COMPRA I"
                         " ON I.ID_ITEM_COMPRA = LI.ID_ITEM_COMPRA JOIN ORVIK_MAT__ORDEM_COMPRA O"
                         " ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"
                         " WHERE O.DATA_BAIXA IS NOT NULL OR I.QUANTIDADE_RECEBIDA >= I.QUANTIDADE"
                         " OR O.OBSERVACAO_FOLLOWUP NOT LIKE '%Lembrete nível 1 colocado na fila de notificações para%'"),
              0);
}

TEST_F(DemoDataTest, dataFollowTheRulesOfTheScreens)
{
    // The order dates are checked against this day: with 45823, issue dates must lie between 45023
    // and 45823, and a write-off may not be later than the reference day.
    const std::string t = today();
    // SQLite answers with the single row "ok" when it finds nothing wrong.
    EXPECT_EQ(db().text("PRAGMA integrity_check"), "ok");
    sqlite3_stmt* fk = db().prepare("PRAGMA foreign_key_check");
    EXPECT_NE(sqlite3_step(fk), SQLITE_ROW) << "foreign key violation in "
                                            << (sqlite3_column_text(fk, 0) ? (const char*)sqlite3_column_text(fk, 0) : "");
    sqlite3_finalize(fk);

    // Each query returns the offenders against one rule. For a grade line, the commas in DESTINO
    // plus one give the number of destinations: sizes adding up to 4 for 'A,B,C' make 4 * 3 = 12.
    // Order discounts apply one after another: 200 less 10% and 5% is 200 * 0.9 * 0.95 = 171, not
    // 170, and freight is added after that. The receipts query uses a LEFT JOIN so that an item
    // without entry notes is compared with 0. Comparing two IS NULL tests with <> demands both
    // values or neither.
    const std::pair<const char*, std::string> mustBeEmpty[] = {
        // Lots add up, in the material's unit, to the item's quantity.
        {"lots", "SELECT L.ID_ITEM_COMPRA FROM ORVIK_MAT__LOTE_VALIDADE L JOIN ORVIK_VEN__PRODUTO P USING (SEQUENCIAL_PRODUTO)"
                 " JOIN ORVIK_MAT__ITEM_COMPRA I USING (ID_ITEM_COMPRA) GROUP BY L.ID_ITEM_COMPRA"
                 " HAVING SUM(L.QUANTIDADE * P.FATOR_CONVERSAO) <> MAX(I.QUANTIDADE)"},
        // A size-grade item's quantity is the sum of its lines' sizes times their destinations.
        {"grade", "SELECT G.ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA_GRADE G JOIN ORVIK_MAT__ITEM_COMPRA I USING (ID_ITEM_COMPRA)"
                  " WHERE G.TIPO = 2 GROUP BY G.ID_ITEM_COMPRA HAVING SUM((COALESCE(T1,0)+COALESCE(T2,0)+COALESCE(T3,0)"
                  "+COALESCE(T4,0)+COALESCE(T5,0)+COALESCE(T6,0)+COALESCE(T7,0)+COALESCE(T8,0)+COALESCE(T9,0)+COALESCE(T10,0)"
                  "+COALESCE(T11,0)+COALESCE(T12,0)+COALESCE(T13,0)+COALESCE(T14,0)+COALESCE(T15,0))"
                  " * (LENGTH(DESTINO) - LENGTH(REPLACE(DESTINO, ',', '')) + 1)) <> MAX(I.QUANTIDADE)"},
        {"one size map per grade item", "SELECT ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE TIPO = 1"
                                        " GROUP BY 1 HAVING COUNT(*) <> 1"},
        // The distribution of an item equals its total to the cent.
        {"distribution", "SELECT C.ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA_CUSTO C JOIN ORVIK_MAT__ITEM_COMPRA I"
                         " USING (ID_ITEM_COMPRA) GROUP BY 1 HAVING ROUND(SUM(C.VALOR), 2) <> ROUND(MAX(I.VALOR_TOTAL), 2)"},
        {"future deliveries", "SELECT F.ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA F JOIN ORVIK_MAT__ITEM_COMPRA I"
                              " USING (ID_ITEM_COMPRA) GROUP BY 1 HAVING SUM(F.QUANTIDADE) > MAX(I.QUANTIDADE)"},
        // The header total: the items' sum after six successive discounts, plus freight.
        {"order total", "SELECT 1 FROM ORVIK_MAT__ORDEM_COMPRA O WHERE ABS(O.VALOR_TOTAL - ROUND(COALESCE((SELECT SUM(VALOR_TOTAL)"
                        " FROM ORVIK_MAT__ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
                        " AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA), 0) * (1 - DESCONTO / 100.0) * (1 - DESCONTO2 / 100.0)"
                        " * (1 - DESCONTO3 / 100.0) * (1 - DESCONTO4 / 100.0) * (1 - DESCONTO5 / 100.0) * (1 - DESCONTO6 / 100.0)"
                        " + COALESCE(FRETE, 0), 2)) > 0.000001"},
        // What the entry notes delivered is what the items received.
        {"receipts", "SELECT I.ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA I LEFT JOIN ORVIK_MAT__ITEM_NOTA_ENTRADA N"
                     " USING (ID_ITEM_COMPRA) GROUP BY 1 HAVING COALESCE(SUM(N.QUANTIDADE), 0) <> MAX(I.QUANTIDADE_RECEBIDA)"},
        {"justification of at most 30", "SELECT 1 FROM ORVIK_MAT__ORDEM_COMPRA WHERE LENGTH(JUSTIFICATIVA_BAIXA) > 30"
                                        " OR (DATA_BAIXA IS NULL) <> (JUSTIFICATIVA_BAIXA IS NULL)"},
        // The redispatch letter matches its dates (what a reversal would restore) or C when written off.
        {"redispatch", "SELECT 1 FROM ORVIK_MAT__ORDEM_COMPRA WHERE REDESPACHO = 1 AND SITUACAO_REDESPACHO <> CASE"
                       " WHEN DATA_BAIXA IS NOT NULL THEN 'C' WHEN DATA_ACEITE_REDESPACHO IS NOT NULL THEN 'A'"
                       " WHEN DATA_RECUSA_REDESPACHO IS NOT NULL THEN 'R' WHEN DATA_FECHAMENTO_REDESPACHO IS NOT NULL"
                       " THEN 'F' ELSE 'P' END"},
        {"one material per order", "SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA GROUP BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                                   " CODIGO_MATERIAL HAVING COUNT(*) > 1"},
        {"direct-purchase materials only", "SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA I JOIN ORVIK_MAT__MATERIAL M"
                                           " USING (CODIGO_MATERIAL) WHERE M.FORMA_COMPRA <> 'DI'"},
        {"dates around the reference date", "SELECT 1 FROM ORVIK_MAT__ORDEM_COMPRA WHERE DATA_EMISSAO NOT BETWEEN " + t +
                                                " - 800 AND " + t + " OR DATA_BAIXA > " + t},
        {"sequences above the keys", "SELECT 1 FROM ORACLE_SEQUENCES WHERE NAME = 'ORVIK_MAT.SQ_ITEM_COMPRA' AND LAST_VALUE <"
                                     " (SELECT MAX(ID_ITEM_COMPRA) FROM ORVIK_MAT__ITEM_COMPRA)"},
    };
    // Wrapping each query turns its rows into a single count, also for grouped queries that return
    // one row per offending group. The entries must stay plain SELECTs without a closing semicolon
    // to fit inside the parentheses.
    for (const auto& [name, sql] : mustBeEmpty)
        EXPECT_EQ(db().count("SELECT COUNT(*) FROM (" + sql + ")"), 0) << name;

    // SQLite records WAL mode in the database file, so it outlasts the connection that switched it
    // on.
    EXPECT_EQ(db().text("PRAGMA journal_mode"), "wal");
    // The stored version has to equal the one this build was compiled with; checkSchema then has
    // to accept the same file without throwing.
    EXPECT_EQ(erpdb::schemaVersion(*db_), erpdb::kSchemaVersion);
    EXPECT_NO_THROW(erpdb::checkSchema(*db_));
}

// A digest of every table's rows in a fixed order: equal content gives equal digests whatever the pages.
QByteArray contentDigest(const QString& file)
{
    // A connection of its own, closed on return, so the digest of a new build leaves no handle
    // open on that file.
    Connection db(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Leaves out SQLite's internal tables. The underscore in a LIKE pattern stands for any one
    // character, so a table of the application must not have a name starting with "sqlite".
    // Sorting by name keeps the order of creation out of the digest.
    sqlite3_stmt* tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                                      " ORDER BY name");
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        const long long columns = db.count("SELECT COUNT(*) FROM pragma_table_info('" + table + "')");
        std::string order;
        // Builds a list of column positions, such as "1,2,3" for three columns. Sorting by all of
        // them makes the row order independent of rowids and of insertion order, without knowing
        // any column names.
        for (long long c = 1; c <= columns; ++c) {
            if (c > 1)
                order += ',';
            order += std::to_string(c);
        }
        sqlite3_stmt* rows = db.prepare("SELECT * FROM \"" + table + "\" ORDER BY " + order);
        // The table name goes into the digest too, so an added empty table or the same rows under
        // another name change the result.
        hash.addData(QByteArray::fromStdString(table));
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                // The pointer is null for SQL NULL and for a value of zero length; both are
                // replaced by an empty string, since the byte count is then 0.
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(rows, c));
                hash.addData(QByteArray(blob ? blob : "", sqlite3_column_bytes(rows, c)));
                // With the bytes alone, NULL and an empty text would look the same; the type tells
                // them apart.
                hash.addData(QByteArray::number(sqlite3_column_type(rows, c)));
            }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return hash.result();
}

TEST_F(DemoDataTest, sameSeedAndDateGiveTheSameContent)
{
    QTemporaryDir dir;
    // Generates a file in this test's folder and returns its digest. Each call needs a different
    // name, so that all builds lie side by side.
    auto build = [&](const char* name, quint64 seed, QDate date) {
        erpdb::DemoOptions o;
        o.outFile = dir.filePath(QString::fromLatin1(name));
        o.seed = seed;
        o.today = date;
        erpdb::generateDemoDatabase(o);
        return contentDigest(o.outFile);
    };
    // Digest of the file the suite already built from seed 7 and kToday, used as the reference for
    // the three builds below.
    const QByteArray suite = contentDigest(dir_->filePath(QStringLiteral("demo.db")));
    // Equality also shows that neither the file name nor the moment of the build gets into the
    // content.
    EXPECT_EQ(build("again.db", 7, kToday), suite);
    // From here one input changes at a time, so a generator that ignored either the seed or the
    // date would be caught.
    EXPECT_NE(build("other-seed.db", 8, kToday), suite);
    EXPECT_NE(build("other-date.db", 7, kToday.addDays(1)), suite);
}

TEST(DemoDataBuild, interruptedBuildLeavesThePreviousFileAndNoTemporaryOne)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("demo.db"));
    // The first pass has no earlier file and must leave the folder empty, which the second pass
    // then starts from with a file in place.
    for (bool previous : {false, true}) {
        if (previous) {
            // Scoped to this block, so the content is flushed and the file closed before the
            // generator works on the same path.
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("previous content");
        }
        erpdb::DemoOptions o;
        o.outFile = target;
        o.today = kToday;
        int calls = 0;
        o.progress = [&](int percent, const QString&) {
            ++calls;
            // Stops the build from inside the progress callback, once at least half the work is
            // reported done.
            if (percent >= 50)
                throw std::runtime_error("cancelled");
        };
        // The callback's exception has to come out of the generator, after the generator has
        // cleaned up.
        EXPECT_THROW(erpdb::generateDemoDatabase(o), std::runtime_error);
        // At least three reports came before or with the stop, so the build was interrupted midway
        // and not at its first step.
        EXPECT_GT(calls, 2);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        if (previous) {
            // Exactly the target is left, with no working file next to it.
            EXPECT_EQ(left, QStringList{QStringLiteral("demo.db")});
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Compared byte for byte: the old file must be untouched, not just present.
            EXPECT_EQ(f.readAll(), QByteArray("previous content"));
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        }
    }
}

TEST(DemoDataBuild, badOptionsAreRefusedBeforeAnyFileIsWritten)
{
    QTemporaryDir dir;
    // One bad option per case. The case with scale 0 has a usable path, and the cases with a bad
    // path have scale 1, so each refusal has a single cause.
    struct Case {
        const char* name;
        QString file;
        int scale;
    };
    const Case cases[] = {
        {"no file", QString(), 1},
        {"scale 0", dir.filePath(QStringLiteral("a.db")), 0},
        {"missing folder", dir.filePath(QStringLiteral("nope/a.db")), 1},
        {"a folder as target", dir.path(), 1},
    };
    for (const auto& c : cases) {
        erpdb::DemoOptions o;
        o.outFile = c.file;
        o.scale = c.scale;
        // A refused option is reported as a DatabaseError, unlike the exception from a progress
        // callback in the test above.
        EXPECT_THROW(erpdb::generateDemoDatabase(o), db::DatabaseError) << c.name;
    }
    // Folders are listed as well as files, so creating the missing "nope" folder on the way to a
    // refusal would fail too. One look at the end covers all cases, as they share this directory.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
