// The purchase order screens on the server, driven as a buyer drives them: the same small database is
// copied to the server, then the same keys and clicks change an order on the file and on the server (an
// item kept in lots, an item of direct application with its distribution by a rate table and by hand, a
// new item, the payment schedule, the header's save). The screens must show the same lot total and stock
// per size, say the same things, and leave the same rows behind. The server routines behind them answer
// as the file's do, rights included, an order is deleted whole, and a rate table applied by two buyers at
// once leaves one set of rows.
#include "erpdb/ServerCopy.h"
#include "tests/common/PgTestServer.h"
#include "tests/framework/Printers.h"
#include "tests/purchase/DistributionFixture.h"
#include "tests/purchase/ScreenInput.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/oracle/Translator.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "purchase/DistributionRules.h"
#include "purchase/ItemDistribution.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/U_Compra_Direta_Altera_Item.h"
#include "purchase/U_Compra_Direta_Altera_Item_Grade.h"
#include "purchase/U_Compra_Direta_Altera_Pagamento.h"
#include "purchase/U_DistribuicaoUtilizacao.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <thread>

using namespace purchasetest;

namespace {

// Login roles belong to the whole server: every test that loads a database gives its buyers this password.
const QString kPassword = QStringLiteral("senha-dos-compradores");

// What one run of the buyer's steps left: what the screens showed and said, and the rows read back.
struct Outcome {
    QStringList shown;
    QStringList messages;
    QStringList rows;
};

class PgOrderScreen : public DistributionFixture {
protected:
    void SetUp() override
    {
        DistributionFixture::SetUp();
        // A unified chart with size grades in use. Item 501 (material 10, in lots) holds 26 units: 2 loose and
        // two boxes of 12. Item 502 (800) is of direct application. Item 510 is a shirt bought by size, with
        // stock in both companies; movements late on the clock's day count, those of the next day do not.
        // Payment form 2 is informed by date, as the schedule's August line. Rate table 3 has no lines, 4 adds up
        // to 89.5 %.
        const int today = day(2025, 6, 15);
        exec(QStringLiteral(R"SQL(
            UPDATE ORVIK__CONFIG_ORVIK SET COMPRA_GRADE = 1, PLANO_CONTAS_UNIFICADO = 1;
            UPDATE ORVIK_MAT__ITEM_COMPRA SET TIPO_APLICACAO = 'A' WHERE ID_ITEM_COMPRA = 502;
            UPDATE ORVIK_MAT__ITEM_COMPRA SET QUANTIDADE = 26, VALOR_UNITARIO = 10, VALOR_TOTAL = 260
             WHERE ID_ITEM_COMPRA = 501;
            INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL,
                FATOR_CONVERSAO) VALUES (2, '10-12', 'Parafuso caixa', 10, 12);
            INSERT INTO ORVIK_MAT__LOTE_VALIDADE (ID_LOTE_VALIDADE, ID_ITEM_COMPRA, SEQUENCIAL_PRODUTO, QUANTIDADE)
                VALUES (2, 501, 2, 2);
            INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (2, 'DUPLICATA 30 DIAS', 1, 30, 'PR');
            UPDATE ORVIK_MAT__PAGAMENTO_ORDEM SET CODIGO_FORMA_PAGAMENTO = 2 WHERE PERCENTUAL_PAGAMENTO = 40;
            INSERT INTO ORVIK_MAT__ALMOXARIFADO VALUES (4, 'Beta central', 2, 1);
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA,
                FORMA_COMPRA, TIPO_MATERIAL) VALUES (60, 'Camisa', 2, 1, 'UN', 'DI', 'P');
            INSERT INTO ORVIK_VEN__TAMANHO (ID_TAMANHO, SIGLA) VALUES (1, 'P'), (2, 'M'), (3, 'G');
            INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, ID_TAMANHO)
                VALUES (61, '60-1', 'Camisa P', 60, 1), (62, '60-2', 'Camisa M', 60, 2), (63, '60-3', 'Camisa G', 60, 3);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,
                QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, APROVADO) VALUES (510, 2025, 1, 60, 0, 10, 0, 1);
            INSERT INTO ORVIK_MAT__TIPO_MOVIMENTACAO VALUES (1, 'Compra', 'C', 'E'), (2, 'Venda', 'V', 'S');
            INSERT INTO ORVIK_VEN__CONTA_CORRENTE_PRODUTO VALUES
                (1, 61, 1, 1, 'E', %1, 30), (2, 62, 2, 1, 'E', %1, 20.5), (3, 63, 4, 1, 'E', %1, 7),
                (4, 61, 1, 2, 'S', %2, 4), (5, 62, 2, 2, 'S', %3, 5), (6, 61, 1, 1, 'E', %4, 3),
                (7, 63, 4, 1, 'E', %5, 100);
            INSERT INTO ORVIK_GER__TABELA_RATEIO VALUES (3, 'Vazia', 1), (4, 'Incompleta', 1);
            INSERT INTO ORVIK_GER__TABELA_RATEIO_ITEM VALUES (4, 1, 101, 11, 60), (4, 2, 102, NULL, 29.5);
        )SQL")
                 .arg(today - 90)
                 .arg(today - 3)
                 .arg(today - 60)
                 .arg(today + 0.75)
                 .arg(today + 1));
        server_ = std::make_unique<pgtest::Database>();
        PGTEST_REQUIRE_SERVER(*server_);
        erpdb::copyToServer(path_, server_->url(), kPassword);
    }

    // The session's database becomes the server's copy, opened by the same buyer.
    void openServer(const QString& user = QStringLiteral("COMPRADOR"))
    {
        db_->close();
        db_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        db_->setParams({QStringLiteral("SERVER NAME=") + pgtest::withoutUser(server_->url()),
                        QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + kPassword,
                        QStringLiteral("PINNED CLOCK=15/06/2025 12:00:00")});
        db_->open();
    }

    // Rows through the session's connection, columns joined by "|".
    static QStringList read(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cols;
            for (int i = 0; i < q.fieldCount(); ++i)
                cols << q.field(i).asString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

    // The first column of a statement's first row ("" for NULL), or the failure's text.
    static QString value(const QString& sql, const QVariantList& binds = {})
    {
        try {
            db::Query q;
            q.setSql(sql);
            for (int i = 0; i < binds.size(); ++i) {
                db::Param& p = q.paramByName(QStringLiteral("p%1").arg(i + 1));
                if (binds[i].typeId() == QMetaType::QDateTime) {
                    p.setAsDateTime(binds[i].toDateTime());
                } else if (binds[i].isNull()) {
                    p.setDataType(db::FieldType::Float);   // a number left empty
                    p.clear();
                } else {
                    p.setValue(binds[i]);
                }
            }
            if (db::oracle::isBlock(sql)) {
                q.execSql();
                return QStringLiteral("ok");
            }
            q.open();
            return q.field(0).asString();
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
    }

    // The texts a grid shows, row by row, its visible columns joined by "|".
    static QStringList gridTexts(ui::DataGrid* grid)
    {
        QAbstractItemModel* m = grid->model();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cols;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    cols << m->index(r, c).data().toString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

    static void lotsItem(TF_Compra_Direta_Altera& s, Outcome& o)
    {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            o.shown << QStringLiteral("lotes ") + item.lblTotalLote->text();
            // 14 units are no longer covered by the lots: refused; one box fewer covers them.
            typeInto(item.DBEdit2, QStringLiteral("14"));
            item.B_Grava->click();
            EXPECT_TRUE(item.isVisible());
            item.PageControl1->setCurrentIndex(1);
            ASSERT_TRUE(item.Q_LoteValidade.locate({QStringLiteral("SEQUENCIAL_PRODUTO")}, {2}));
            typeInCell(item.DBGrid1, 3, QStringLiteral("1"));
            item.B_Grava->click();
            EXPECT_FALSE(item.isVisible());
        });
        s.b_modifica->click();
    }

    // "Adiciona" on the distribution, the row typed into the entry screen, "Grava".
    static void addRow(TF_Compra_Direta_Altera_Item& item, const QString& valor, const QString& empenho)
    {
        whenShown<TF_DistribuicaoUtilizacao>(F_DistribuicaoUtilizacao, [&](TF_DistribuicaoUtilizacao& e) {
            typeInto(e.dbValor, valor);
            typeInto(e.dbEmpenho, empenho);
            QApplication::processEvents();
            QTest::mouseClick(e.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(item.gbDistribUtilizacao->b_adicionaDistrib, Qt::LeftButton);
    }

    static void distributedItem(TF_Compra_Direta_Altera& s, ui::ScriptedMessages& messages)
    {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            TDistribuicaoItem& g = *item.gbDistribUtilizacao;
            // The rate table splits the stored 800 in halves; the item then grows to 1,000 and the rest goes
            // to an account without children (106 has some: refused).
            typeInto(g.Edit1, QStringLiteral("1"));
            messages.answer(ui::Button::Yes);
            QTest::mouseClick(g.SpeedButton2, Qt::LeftButton);
            typeInto(item.DBEdit2, QStringLiteral("5"));
            addRow(item, QStringLiteral("200"), QStringLiteral("106"));
            addRow(item, QStringLiteral("200"), QStringLiteral("107"));
            item.B_Grava->click();
            EXPECT_FALSE(item.isVisible());
        });
        s.b_modifica->click();
    }

    static void newItem(TF_Compra_Direta_Altera& s)
    {
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [](TF_Compra_Direta_Altera_Item& item) {
            typeInto(item.DBEdit1, QStringLiteral("20"));
            typeInto(item.DBEdit2, QStringLiteral("2"));
            typeInto(item.DBEdit3, QStringLiteral("7,5"));
            item.B_Grava->click();
            EXPECT_FALSE(item.isVisible());
        });
        s.b_adiciona->click();
    }

    static void sizeItem(TF_Compra_Direta_Altera& s, Outcome& o)
    {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {510}));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                for (const QString& line : gridTexts(grade.DBGrid2))
                    o.shown << QStringLiteral("estoque ") + line;
                grade.reject();
            });
        s.b_modifica->click();
    }

    static void schedule(TF_Compra_Direta_Altera& s)
    {
        // The August line drops to 30 %, and a new line by date takes the 10 % left.
        ASSERT_TRUE(s.Q_Pagamento_Ordem.locate({QStringLiteral("PERCENTUAL_PAGAMENTO")}, {40}));
        whenShown<TF_Compra_Direta_Altera_Pagamento>(F_Compra_Direta_Altera_Pagamento,
                                                     [](TF_Compra_Direta_Altera_Pagamento& l) {
                                                         typeInto(l.DBEdit2, QStringLiteral("30"));
                                                         l.B_Grava->click();
                                                     });
        s.b_modifica2->click();
        whenShown<TF_Compra_Direta_Altera_Pagamento>(F_Compra_Direta_Altera_Pagamento,
                                                     [](TF_Compra_Direta_Altera_Pagamento& l) {
                                                         typeInto(l.DBEdit1, QStringLiteral("2"));
                                                         typeInto(l.DBDateEdit1, QStringLiteral("15072025"));
                                                         l.B_Grava->click();
                                                     });
        s.b_adiciona2->click();
    }

    // The buyer's steps on order 2025/1 of the session's database.
    Outcome drive()
    {
        Outcome o;
        ui::ScriptedMessages messages;
        {
            TF_Compra_Direta_Altera screen;
            screen.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
            screen.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(1);
            screen.Q_Ordem_Compra.open();
            whenShown<TF_Compra_Direta_Altera>(F_Compra_Direta_Altera, [&](TF_Compra_Direta_Altera& s) {
                lotsItem(s, o);
                distributedItem(s, messages);
                newItem(s);
                sizeItem(s, o);
                schedule(s);
                o.shown << QStringLiteral("total ") + s.lblValorTotal->text();
                activate(&s);
                s.B_Grava->click();
                EXPECT_FALSE(s.isVisible());
            });
            screen.AlteraRegistro(screen.Q_Ordem_Compra);
        }
        o.messages = messages.texts();
        const QStringList queries = {
            QStringLiteral("SELECT VALOR_TOTAL, IPI, FRETE FROM ORVIK_MAT.ORDEM_COMPRA"
                           " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 1"),
            QStringLiteral("SELECT ID_ITEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, TIPO_APLICACAO"
                           " FROM ORVIK_MAT.ITEM_COMPRA ORDER BY ID_ITEM_COMPRA"),
            QStringLiteral("SELECT ID_LOTE_VALIDADE, ID_ITEM_COMPRA, SEQUENCIAL_PRODUTO, QUANTIDADE"
                           " FROM ORVIK_MAT.LOTE_VALIDADE ORDER BY ID_LOTE_VALIDADE"),
            QStringLiteral("SELECT ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR"
                           " FROM ORVIK_MAT.ITEM_COMPRA_CUSTO ORDER BY ID_ITEM_COMPRA_CUSTO"),
            QStringLiteral("SELECT CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO FROM ORVIK_MAT.PAGAMENTO_ORDEM"
                           " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 1 ORDER BY DATA"),
        };
        for (const QString& sql : queries)
            o.rows << read(sql) << QStringLiteral("--");
        return o;
    }

    std::unique_ptr<pgtest::Database> server_;
};

TEST_F(PgOrderScreen, theBuyersStepsLeaveTheSameRowsOnTheServerAsOnTheFile)
{
    const Outcome file = drive();
    // What the steps give, so that two runs doing nothing cannot agree.
    EXPECT_EQ(file.shown, (QStringList{
                              QStringLiteral("lotes 26,000"),
                              QStringLiteral("estoque 1|Estoque|29|16|0|45"),
                              QStringLiteral("estoque 1|Venda|4|0|0|4"),
                              QStringLiteral("estoque 2|Estoque|0|0|7|7"),
                              QStringLiteral("total 1.089,50"),
                          }));
    EXPECT_EQ(file.messages, (QStringList{
                                 QStringLiteral("Quantidade de compra divergente da quantidade do Lote!"),
                                 QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela Metade?"),
                                 purchase::distrib::msg::contaInvalida,
                             }));
    EXPECT_EQ(file.rows, (QStringList{
                             QStringLiteral("1089.5|0|50"), QStringLiteral("--"),
                             QStringLiteral("501|10|14|10|140|"), QStringLiteral("502|20|5|200|1000|A"),
                             QStringLiteral("503|10|3|10|30|"), QStringLiteral("510|60|0|10|0|"), QStringLiteral("601|20|2|7.5|15|E"),
                             QStringLiteral("--"),
                             QStringLiteral("1|501|1|2"), QStringLiteral("2|501|2|1"), QStringLiteral("--"),
                             // 703 went to the refused row.
                             QStringLiteral("701|502|101|11|400"), QStringLiteral("702|502|102|12|400"),
                             QStringLiteral("704|502|107||200"), QStringLiteral("--"),
                             QStringLiteral("1|01/07/2025|60"), QStringLiteral("2|15/07/2025|10"),
                             QStringLiteral("2|01/08/2025|30"), QStringLiteral("--"),
                         }));

    openServer();
    const Outcome server = drive();
    EXPECT_EQ(server.shown, file.shown);
    EXPECT_EQ(server.messages, file.messages);
    EXPECT_EQ(server.rows, file.rows);
}

// The routines behind those screens answer on the server as on the file, also at their edges.
TEST_F(PgOrderScreen, theRoutinesFollowTheSameRulesOnBothEngines)
{
    const QDateTime clockDay(QDate(2025, 6, 15), QTime(0, 0));
    const QString stock = QStringLiteral("SELECT ORVIK_VEN.ESTOQUE_ATUAL(:p1, :p2, :p3) X FROM DUAL");
    const QString converted = QStringLiteral("SELECT ORVIK_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(:p1, :p2) X FROM DUAL");
    const QString children = QStringLiteral("SELECT ORVIK_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:p1) X FROM DUAL");
    const QString rateTable = QStringLiteral(
        "BEGIN ORVIK_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA(:p1, :p2); END;");
    const struct {
        QString sql;
        QVariantList binds;
        QString expected;
    } cases[] = {
        {stock, {61, 1, clockDay}, QStringLiteral("29")},          // up to the end of the day
        {stock, {63, 4, clockDay}, QStringLiteral("7")},
        {stock, {63, 4, QDateTime()}, QStringLiteral("107")},       // every movement
        {stock, {62, 2, clockDay}, QStringLiteral("15.5")},
        {stock, {61, 99, clockDay}, QStringLiteral("0")},
        {stock, {QVariant(), 1, clockDay}, QString()},
        {converted, {2, 3}, QStringLiteral("36")},
        {converted, {1, 2.5}, QStringLiteral("2.5")},
        {converted, {99, 3}, QString()},
        {converted, {2, QVariant()}, QString()},
        {children, {1}, QStringLiteral("1")},
        {children, {2}, QStringLiteral("0")},
        {children, {QVariant()}, QStringLiteral("0")},
        {rateTable, {2, 502}, QStringLiteral("ORA-20201: Tabela de rateio 2 não encontrada ou inativa.")},
        {rateTable, {QVariant(), 502}, QStringLiteral("ORA-20201: Tabela de rateio  não encontrada ou inativa.")},
        {rateTable, {1, 999}, QStringLiteral("ORA-20202: Item de compra 999 não encontrado.")},
        {rateTable, {3, 502}, QStringLiteral("ORA-20203: A tabela de rateio 3 não tem itens.")},
        {rateTable, {4, 502}, QStringLiteral("ORA-20204: Os percentuais da tabela de rateio 4 somam 89,50%; devem somar 100%.")},
    };
    auto answers = [&] {
        QStringList out;
        for (const auto& c : cases)
            out << value(c.sql, c.binds);
        return out;
    };
    QStringList expected;
    for (const auto& c : cases)
        expected << c.expected;
    const QStringList onFile = answers();
    EXPECT_EQ(onFile, expected);
    openServer();
    EXPECT_EQ(answers(), expected);
    // A refused table leaves the item's rows alone.
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA_CUSTO")), QStringList{QStringLiteral("0")});

    // A table's rows, the last taking what the rounding left: 33.33 % of 800 three times.
    pgtest::exec(server_->url(), QStringLiteral("INSERT INTO orvik_ger.tabela_rateio_item VALUES (3, 1, 101, 11, 33.33),"
                                                " (3, 2, 102, 12, 33.33), (3, 3, 107, NULL, 33.34)"));
    EXPECT_EQ(value(rateTable, {3, 502}), QStringLiteral("ok"));
    EXPECT_EQ(read(QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM ORVIK_MAT.ITEM_COMPRA_CUSTO"
                                  " ORDER BY ID_ITEM_COMPRA_CUSTO")),
              (QStringList{QStringLiteral("101|11|266.64"), QStringLiteral("102|12|266.64"), QStringLiteral("107||266.72")}));
}

// The screens ask the same rights of the same users on both engines: SEM_EXCLUSAO may not delete orders.
TEST_F(PgOrderScreen, aScreensRightsFollowTheUsersPermissions)
{
    const QString sql = QStringLiteral("SELECT ORVIK.PKG_ORVIK.VERIFICA_PERMISSAO(:p1, :p2) X FROM DUAL");
    auto rights = [&] {
        QStringList out;
        for (const char* action : {"delete", "update"})
            out << value(sql, {QString::fromLatin1(action), QStringLiteral("F_Compra_Direta_Altera")});
        return out;
    };
    for (const QString& user : {QStringLiteral("COMPRADOR"), QStringLiteral("SEM_EXCLUSAO")}) {
        const QStringList expected = user == QLatin1String("COMPRADOR") ? QStringList{"1", "1"} : QStringList{"0", "1"};
        open(user);
        EXPECT_EQ(rights(), expected) << user.toStdString() << " on the file";
        openServer(user);
        EXPECT_EQ(rights(), expected) << user.toStdString() << " on the server";
    }
}

// "Exclui" on the order screen takes the order with its items, lots and schedule on both engines.
TEST_F(PgOrderScreen, anOrderIsDeletedWithItsRows)
{
    auto deleteOrder = [&] {
        ui::ScriptedMessages messages;
        messages.answer(ui::Button::Yes);
        TF_Compra_Direta_Altera screen;
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(1);
        screen.Q_Ordem_Compra.open();
        whenShown<TF_Compra_Direta_Altera>(F_Compra_Direta_Altera, [](TF_Compra_Direta_Altera& s) {
            s.B_Novo->click();
            EXPECT_FALSE(s.isVisible());
        });
        screen.AlteraRegistro(screen.Q_Ordem_Compra);
        EXPECT_EQ(messages.texts(), QStringList{purchase::msg::excluirRegistro});
        QStringList left;
        for (const char* table : {"ORDEM_COMPRA", "ITEM_COMPRA", "PAGAMENTO_ORDEM"})
            left << value(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.%1 WHERE ANO_ORDEM_COMPRA = 2025"
                                         " AND NUMERO_ORDEM_COMPRA = 1").arg(QString::fromLatin1(table)));
        left << value(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.LOTE_VALIDADE"));
        left << value(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA"));
        return left;
    };
    const QStringList expected{"0", "0", "0", "0", "1"};
    EXPECT_EQ(deleteOrder(), expected);
    openServer();
    EXPECT_EQ(deleteOrder(), expected);
}

// Two buyers applying a rate table to the same item at once: the second replaces the first one's rows
// instead of adding its own beside them.
TEST_F(PgOrderScreen, aRateTableAppliedTwiceAtOnceLeavesOneSetOfRows)
{
    pgtest::exec(server_->url(), QStringLiteral("INSERT INTO orvik_mat.item_compra_custo VALUES (1, 502, 11, 101, 800)"));
    QString conninfo = pgtest::withoutUser(server_->url());
    conninfo += (conninfo.contains(u'?') ? u'&' : u'?') + QStringLiteral("user=comprador&password=") + kPassword;
    auto connect = [&] {
        PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        return c;
    };
    auto run = [](PGconn* c, const char* sql) {
        PGresult* r = PQexec(c, sql);
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
    };
    const char* apply = "SELECT orvik_ger.pkg_tabela_rateio_item__incluir_distribuicao_compra(1, 502)";
    PGconn* first = connect();
    PGconn* second = connect();
    run(first, "BEGIN");
    run(first, apply);
    // The second buyer's call waits for the first one's transaction.
    ASSERT_EQ(PQsendQuery(second, apply), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(PQconsumeInput(second), 1);
    EXPECT_EQ(PQisBusy(second), 1);
    run(first, "COMMIT");
    while (PGresult* r = PQgetResult(second)) {
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(first);
    PQfinish(second);
    openServer();
    EXPECT_EQ(read(QStringLiteral("SELECT CODIGO_EMPENHO, VALOR FROM ORVIK_MAT.ITEM_COMPRA_CUSTO ORDER BY CODIGO_EMPENHO")),
              (QStringList{QStringLiteral("101|400"), QStringLiteral("102|400")}));
}

} // namespace
