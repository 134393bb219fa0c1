// Preparing the size-grade grids: one column per size of the material, the item's size map, and the
// stock and sales per size of the companies the user may use.
#include "PurchaseFixture.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridColumn.h"
#include "purchase/U_Compra_Direta_Altera.h"

using namespace purchasetest;

namespace {

class SizeGrade : public PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        // Shirts in P, M and G (product codes out of size order), an item of them in order 1, and movements:
        // entries in warehouses 1 (company 1) and 4 (company 2), sales of the last month and an older one.
        const int today = day(2025, 6, 15);
        exec(QStringLiteral(R"SQL(
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Gama');
            INSERT INTO ORVIK_MAT__ALMOXARIFADO VALUES (4, 'Beta central', 2, 1), (5, 'Gama central', 3, 1);
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, FORMA_COMPRA,
                TIPO_MATERIAL) VALUES (40, 'Camiseta', 1, 1, 'DI', 'P');
            INSERT INTO ORVIK_VEN__TAMANHO (ID_TAMANHO, SIGLA) VALUES (1, 'P'), (2, 'M'), (3, 'G');
            INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, ID_TAMANHO)
                VALUES (41, '40-2M', 'Camiseta M', 40, 2), (42, '40-1P', 'Camiseta P', 40, 1), (43, '40-3G', 'Camiseta G', 40, 3);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,
                QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (510, 2025, 1, 40, 0, 10, 0);
            INSERT INTO ORVIK_MAT__TIPO_MOVIMENTACAO VALUES (1, 'Compra', 'C', 'E'), (2, 'Venda', 'V', 'S');
            INSERT INTO ORVIK_VEN__CONTA_CORRENTE_PRODUTO VALUES
                (1, 42, 1, 1, 'E', %1, 30), (2, 41, 1, 1, 'E', %1, 20), (3, 43, 4, 1, 'E', %1, 7),
                (4, 42, 1, 2, 'S', %2, 4), (5, 41, 1, 2, 'S', %3, 5), (6, 43, 5, 1, 'E', %1, 9);
        )SQL").arg(today - 90).arg(today - 3).arg(today - 60));
    }

    // The size-grade editor's two grids: 15 size columns and four more; the stock grid has two columns first.
    static void columns(ui::DataGrid& lines, ui::DataGrid& stock)
    {
        for (int n = 1; n <= 15; ++n)
            lines.addColumn(QStringLiteral("T%1").arg(n), QStringLiteral("T%1").arg(n));
        for (const char* f : {"QUANTIDADE", "DESTINO", "COMPLEMENTO", "VALOR_UNITARIO"})
            lines.addColumn(QString::fromLatin1(f));
        stock.addColumn(QStringLiteral("CODIGO_EMPRESA"));
        stock.addColumn(QStringLiteral("DESCRICAO"));
        for (int n = 1; n <= 15; ++n)
            stock.addColumn(QStringLiteral("QUANTIDADE%1").arg(n));
        stock.addColumn(QStringLiteral("QUANTIDADE_TOTAL"));
    }
};

TEST_F(SizeGrade, columnsTakeTheSizesAndTheStockFollowsThem)
{
    TF_Compra_Direta_Altera s;
    s.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
    s.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(1);
    s.Q_Ordem_Compra.open();
    s.Q_Item_Compra.paramByName(QStringLiteral("ANO_ORDEM")).setAsInteger(2025);
    s.Q_Item_Compra.paramByName(QStringLiteral("NUMERO_ORDEM")).setAsInteger(1);
    s.Q_Item_Compra.open();
    ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {510}));
    ui::DataGrid lines, stock;
    columns(lines, stock);

    s.Nomear_Nome_Coluna_Grid(&lines, &stock);
    // Sizes in the order of their product codes; the columns without a size are gone.
    EXPECT_EQ(lines.column(0).caption, QStringLiteral("P"));
    EXPECT_EQ(lines.column(1).caption, QStringLiteral("M"));
    EXPECT_EQ(lines.column(2).caption, QStringLiteral("G"));
    EXPECT_EQ(stock.column(3).caption, QStringLiteral("M"));
    EXPECT_TRUE(lines.column(2).visible);
    EXPECT_FALSE(lines.column(3).visible);
    EXPECT_FALSE(stock.column(5).visible);
    // The item's size map names the product of each column.
    EXPECT_EQ(firstRow("SELECT T1, T2, T3, T4, DESTINO FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA = 510 AND TIPO = 1", u'/'),
              "42.0/41.0/43.0/0.0/1");

    // Company 1: stock 26 P and 15 M, sales of the last 30 days 4 P (the M sale is older). Company 2: 7 G.
    // Company 3 has stock as well.
    db::Query& q = s.Q_Estoque_Produto;
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger())
                    .arg(q.fieldByName(QStringLiteral("DESCRICAO")).asString())
                    .arg(q.fieldByName(QStringLiteral("QUANTIDADE1")).displayText())
                    .arg(q.fieldByName(QStringLiteral("QUANTIDADE2")).displayText())
                    .arg(q.fieldByName(QStringLiteral("QUANTIDADE3")).displayText())
                    .arg(q.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).displayText());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 Estoque 26 15 0 41"), QStringLiteral("1 Venda 4 0 0 4"),
                                 QStringLiteral("2 Estoque 0 0 7 7"), QStringLiteral("3 Estoque 0 0 9 9")}));

    // A second preparation finds the map and does not add another.
    s.Nomear_Nome_Coluna_Grid(&lines, &stock);
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA = 510 AND TIPO = 1"), "1");
}

} // namespace
