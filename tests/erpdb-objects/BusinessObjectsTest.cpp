// Functions and procedures over the business tables, each on a small fixture with a table of cases.
#include "ObjectsFixture.h"
#include "platform/db/DayNumber.h"

namespace {

// Midnight of the date as a day number. The tests add whole numbers for days and fractions for the
// time of day, so day(2024, 3, 20) + 0.75 is 18:00 on 20 March.
double day(int y, int m, int d) { return db::toDayNumber(QDateTime(QDate(y, m, d), QTime(0, 0))); }

} // namespace

using BusinessObjects = ObjectsFixture;

TEST_F(BusinessObjects, IndexConversionFactor)
{
    exec("INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE, DESCRICAO, MOEDA_NACIONAL) VALUES"
         " (1, 'Real', 1), (2, 'Dólar', 0), (3, 'Euro', 0)");
    // The national currency has values too, to show they are ignored; the euro has none.
    const double d10 = day(2024, 3, 10), d20 = day(2024, 3, 20), d30 = day(2024, 3, 30);
    // ?1 is bound once and used by two rows. The dollar is worth 5.0 from 10 March, 5.5 from 20
    // March and 6.0 from 30 March.
    value("INSERT INTO ORVIK_FIN__INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES"
          " (1, ?1, 1.0), (2, ?1, 5.0), (2, ?2, 5.5), (2, ?3, 6.0)",
          {d10, d20, d30});

    struct Case {
        const char* what;
        QVariant index, payment, emission, expected;
    };
    // Serves as argument and as expectation: valueOn binds it as NULL and hands back an equally
    // empty QVariant for a NULL result.
    const QVariant null;
    // The payment date decides, then the emission date, then the latest value. The value taken is
    // the last one dated on or before that calendar day: d20 - 0.25 is 18:00 on 19 March, so the
    // 5.0 of 10 March applies, and the emission date d30, which would give 6.0, is not looked at.
    // A date before the first value falls back to that first value instead of NULL.
    const Case cases[] = {
        {"national currency", 1, d20, d20, null},
        {"index without values", 3, d20, d20, null},
        {"unknown index", 99, d20, d20, null},
        {"no index", null, d20, d20, null},
        {"payment date on a value's date", 2, d20, d10, 5.5},
        {"payment date later that day", 2, d20 + 0.75, d10, 5.5},
        {"payment date the day before", 2, d20 - 0.25, d30, 5.0},
        {"payment date between values", 2, d20 + 5, null, 5.5},
        {"no payment date: emission date", 2, null, d20 + 1, 5.5},
        {"beyond the last value", 2, d30 + 400, null, 6.0},
        {"before the first value", 2, d10 - 400, null, 5.0},
        {"no date at all: latest value", 2, null, null, 6.0},
        {"index bound as text", QStringLiteral("2"), d10, null, 5.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value("SELECT ORVIK_FIN__VALOR_INDICE_FUTURO(?1, ?2, ?3)", {c.index, c.payment, c.emission}),
                  c.expected)
            << c.what;
}

TEST_F(BusinessObjects, LatestPaymentDateOfAnOrder)
{
    exec("INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (1, 'Boleto'), (2, 'Cheque')");
    const double early = day(2024, 5, 1), late = day(2024, 6, 15);
    // Order 2024/7 and its mirror 7/2024 catch swapped arguments (number first, then year).
    value("INSERT INTO ORVIK_MAT__PAGAMENTO_ORDEM (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA)"
          " VALUES (2024, 7, 1, ?1), (2024, 7, 2, ?2), (2024, 7, 1, NULL), (7, 2024, 1, ?1), (2024, 8, 1, NULL)",
          {early, late});
    struct Case {
        // Bound as doubles, so the function has to find order 7 when it is given 7.0.
        double number, year;
        QVariant expected;
    };
    // The maximum runs over every payment form of the order and skips NULL dates: 7/2024 has 1
    // May, 15 June and a NULL, which gives 15 June. Order 8 has just a NULL date and order 9 has
    // no payments, and both give NULL.
    const Case cases[] = {{7, 2024, late}, {2024, 7, early}, {8, 2024, QVariant()}, {9, 2024, QVariant()}};
    for (const Case& c : cases)
        EXPECT_EQ(value("SELECT ORVIK_MAT__PKG_ORDEM_COMPRA__MAIOR_DATA_PAGAMENTO(?1, ?2)", {c.number, c.year}),
                  c.expected)
            << c.number << "/" << c.year;
}

TEST_F(BusinessObjects, ItemsOfASeparatedList)
{
    struct Case {
        QVariant text, sep;
        qint64 expected;
    };
    // The result is the number of separators plus one, so a lone comma makes two items. A longer
    // separator counts as a whole: "a;;b;;c" holds two of them and gives 3, where counting single
    // semicolons would give 5. Without a separator the text is one item, and a NULL text has none.
    const Case cases[] = {
        {QStringLiteral("LOJA 1,LOJA 2,LOJA 3"), QStringLiteral(","), 3},
        {QStringLiteral("LOJA 1"), QStringLiteral(","), 1},
        {QStringLiteral(","), QStringLiteral(","), 2},
        {QStringLiteral("a;;b;;c"), QStringLiteral(";;"), 3},
        {QStringLiteral(""), QStringLiteral(","), 0},
        {QVariant(), QStringLiteral(","), 0},
        {QStringLiteral("a,b"), QVariant(), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value("SELECT ORVIK__CONTA_CARACTER(?1, ?2)", {c.text, c.sep}), QVariant(c.expected))
            << c.text.toString().toStdString();
}

TEST_F(BusinessObjects, StockOfAProductInAWarehouseOnADate)
{
    const double d1 = day(2024, 2, 1), d5 = day(2024, 2, 5), d9 = day(2024, 2, 9);
    // Entries ('E') add and exits ('S') subtract, so product 10 in warehouse 1 stands at 10, then
    // 7, then 11. The rows for warehouse 2 and product 11 would distort these sums if either
    // filter were dropped.
    value("INSERT INTO ORVIK_VEN__CONTA_CORRENTE_PRODUTO"
          " (SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, OPERACAO, DATA_SALDO, QUANTIDADE) VALUES"
          " (10, 1, 'E', ?1, 10), (10, 1, 'S', ?2, 3), (10, 1, 'E', ?3, 4), (10, 2, 'E', ?1, 100), (11, 1, 'E', ?1, 50)",
          {d1, d5 + 0.5, d9});
    struct Case {
        QVariant product, warehouse, date, expected;
    };
    // The date includes its whole day: asking for d5 at midnight already takes off the exit of 3
    // made at noon, 10 - 3 = 7. Without a date the full history counts. No movements give 0.0,
    // while a NULL product gives NULL.
    const Case cases[] = {
        {10, 1, d5 - 1, 10.0},
        {10, 1, d5, 7.0},  // an exit later that day counts
        {10, 1, d9 + 30, 11.0},
        {10, 1, QVariant(), 11.0},
        {10, 1, d1 - 1, 0.0},
        {10, 3, d9, 0.0},
        {QVariant(), 1, d9, QVariant()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value("SELECT ORVIK_VEN__ESTOQUE_ATUAL(?1, ?2, ?3)", {c.product, c.warehouse, c.date}), c.expected)
            << c.product.toString().toStdString() << "/" << c.warehouse.toString().toStdString();
}

TEST_F(BusinessObjects, ProductQuantityInTheMaterialsUnitAndAccountChildren)
{
    exec("INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, FATOR_CONVERSAO)"
         " VALUES (1, 'CX12', 'Caixa com 12', 5, 12), (2, 'UN', 'Unidade', 5, 1);"
         "INSERT INTO ORVIK_FIS__CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, CODIGO_CONTA_PAI)"
         " VALUES (100, 1, 3, 'Despesas', NULL), (101, 1, 31, 'Material', 100), (102, 1, 32, 'Serviços', 100)");
    // The quantity is multiplied by the product's FATOR_CONVERSAO: 2.5 boxes of 12 are 30 units,
    // and a factor of 1 leaves 2.5 as it is.
    EXPECT_EQ(value("SELECT ORVIK_VEN__PKG_CONTA_CORRENTE_PRODUTO__QUANTIDADE_CONVERTIDA(1, 2.5)"), QVariant(30.0));
    EXPECT_EQ(value("SELECT ORVIK_VEN__PKG_CONTA_CORRENTE_PRODUTO__QUANTIDADE_CONVERTIDA(2, 2.5)"), QVariant(2.5));
    // An unknown product or a NULL quantity gives NULL, not zero.
    EXPECT_TRUE(value("SELECT ORVIK_VEN__PKG_CONTA_CORRENTE_PRODUTO__QUANTIDADE_CONVERTIDA(9, 2.5)").isNull());
    EXPECT_TRUE(value("SELECT ORVIK_VEN__PKG_CONTA_CORRENTE_PRODUTO__QUANTIDADE_CONVERTIDA(1, NULL)").isNull());

    // The ordered subquery is there to feed the accounts to GROUP_CONCAT by code. Account 100 is
    // the parent of 101 and 102, hence 1 followed by two zeros.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(ORVIK_FIS__PKG_CONTA_CONTABIL__POSSUI_FILHOS(CODIGO_CONTA_CONTABIL))"
                    " FROM (SELECT CODIGO_CONTA_CONTABIL FROM ORVIK_FIS__CONTA_CONTABIL ORDER BY 1)"),
              QVariant(QStringLiteral("1,0,0")));
    // A NULL account answers 0, so a caller can use the result as a flag without a NULL check.
    EXPECT_EQ(value("SELECT ORVIK_FIS__PKG_CONTA_CONTABIL__POSSUI_FILHOS(NULL)"), QVariant(qint64(0)));
}

TEST_F(BusinessObjects, EntryNoteValidation)
{
    exec("INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (1, 'Fornecedor')");
    // The key and the printed number differ on purpose in these rows: the refusal of a cancelled
    // note quotes NUMERO_NOTA (502 for key 2), while the not-found message can quote just the key
    // it was given (9).
    exec("INSERT INTO ORVIK_MAT__NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA,"
         " SITUACAO) VALUES (1, 1, 1, 501, 'A'), (2, 1, 1, 502, 'C')");
    // Fixes the connection's clock at noon on 2 April 2024, so the validation date written by the
    // function can be compared exactly.
    db::sqlite::state(db_).pinnedNow = day(2024, 4, 2) + 0.5;
    EXPECT_EQ(errorOf("SELECT ORVIK_MAT__PKG_NOTA_ENTRADA__VALIDAR_NOTA(1.0)"), "");
    EXPECT_EQ(value("SELECT DATA_VALIDACAO FROM ORVIK_MAT__NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"),
              QVariant(day(2024, 4, 2) + 0.5));
    EXPECT_EQ(errorOf("SELECT ORVIK_MAT__PKG_NOTA_ENTRADA__VALIDAR_NOTA(2)"),
              "ORA-20102: A nota de entrada 502 está cancelada e não pode ser validada.");
    EXPECT_EQ(errorOf("SELECT ORVIK_MAT__PKG_NOTA_ENTRADA__VALIDAR_NOTA(9)"),
              "ORA-20101: Nota de entrada 9 não encontrada.");
    // The refused call must not have stamped the cancelled note.
    EXPECT_TRUE(value("SELECT DATA_VALIDACAO FROM ORVIK_MAT__NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2").isNull());
}

TEST_F(BusinessObjects, RateTableReplacesTheItemsDistribution)
{
    // Cost row 7 is inserted with an explicit id, so the sequence is moved to 7 by hand; the next
    // id drawn is then 8 and cannot collide with it. Table 2 adds up to 90% and table 3 is
    // inactive, one for each refusal below.
    exec(R"SQL(
        INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (1, 'Fornecedor');
        INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DATA_EMISSAO)
            VALUES (2024, 1, 1, 1, 45300);
        INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, VALOR_TOTAL)
            VALUES (50, 2024, 1, 1, 100.01);
        INSERT INTO ORVIK_GER__EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (31, 'Material'), (32, 'Serviços'), (33, 'Frete');
        INSERT INTO ORVIK_GER__TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO, ATIVO) VALUES (1, 'Três partes', 1), (2, 'Errada', 1), (3, 'Antiga', 0);
        INSERT INTO ORVIK_GER__TABELA_RATEIO_ITEM (ID_TABELA_RATEIO, SEQUENCIA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL)
            VALUES (1, 1, 31, NULL, 33.33), (1, 2, 32, NULL, 33.33), (1, 3, 33, NULL, 33.34), (2, 1, 31, NULL, 90);
        INSERT INTO ORVIK_MAT__ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, VALOR) VALUES (7, 50, 31, 100.01);
        UPDATE ORACLE_SEQUENCES SET LAST_VALUE = 7 WHERE NAME = 'ORVIK_MAT.SQ_ITEM_COMPRA_CUSTO';
    )SQL");
    const char* apply = "SELECT ORVIK_GER__PKG_TABELA_RATEIO_ITEM__INCLUIR_DISTRIBUICAO_COMPRA(?1, ?2)";
    // Folds the item's rows into one string such as "7:31=100.01", id, then CODIGO_EMPENHO, then
    // amount, so a single comparison covers which rows exist, their ids and their values. The
    // printf keeps floating-point digits out of the text.
    const char* rows = "SELECT GROUP_CONCAT(ID_ITEM_COMPRA_CUSTO || ':' || CODIGO_EMPENHO || '=' || printf('%.2f', VALOR), ' ')"
                       " FROM (SELECT * FROM ORVIK_MAT__ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = 50 ORDER BY 1)";

    // Refusals leave the existing distribution alone.
    EXPECT_EQ(errorOf(apply, {2.0, 50.0}), "ORA-20204: Os percentuais da tabela de rateio 2 somam 90,00%; devem somar 100%.");
    // An inactive table is refused with the same message as a missing one.
    EXPECT_EQ(errorOf(apply, {3.0, 50.0}), "ORA-20201: Tabela de rateio 3 não encontrada ou inativa.");
    EXPECT_EQ(errorOf(apply, {1.0, 51.0}), "ORA-20202: Item de compra 51 não encontrado.");
    EXPECT_EQ(value(rows), QVariant(QStringLiteral("7:31=100.01")));

    // Row 7 is replaced and the new ids go on from the sequence. The last line gets 100.01 - 33.33
    // - 33.33 = 33.35; its own 33.34% would round to 33.34 and leave the total one cent short.
    EXPECT_EQ(errorOf(apply, {1.0, 50.0}), "");
    // 33.33% of 100.01 is 33.33; the last line takes the remainder, so the rows add up to the item's total.
    EXPECT_EQ(value(rows), QVariant(QStringLiteral("8:31=33.33 9:32=33.33 10:33=33.35")));
    // The sum of doubles can be off in the last digits, so it is rounded to cents before the exact
    // comparison.
    EXPECT_EQ(value("SELECT ROUND(SUM(VALOR), 2) FROM ORVIK_MAT__ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = 50"),
              QVariant(100.01));
}
