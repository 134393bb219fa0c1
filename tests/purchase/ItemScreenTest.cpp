// The item screens driven through their widgets: the item's value, the material checks, lots that must cover
// the item's quantity, and a size-grade item with its quantity lines.
#include "PurchaseFixture.h"
#include "ScreenInput.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "purchase/ItemDistribution.h"
#include "purchase/ItemValue.h"
#include "purchase/OrderSums.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/U_Compra_Direta_Altera_Item.h"
#include "purchase/U_Compra_Direta_Altera_Item_Grade.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace purchasetest;

namespace {

// Picks the row whose column `field` holds `key` in the next lookup dialog.
void chooseInLookup(const QString& field, const QVariant& key, int tries = 200)
{
    QTimer::singleShot(10, [field, key, tries] {
        auto* lookup = qobject_cast<TF_PesquisaGlobal*>(QApplication::activeModalWidget());
        if (!lookup) {
            // The dialog opens only after the item is saved.
            ASSERT_GT(tries, 0) << "no lookup dialog";
            chooseInLookup(field, key, tries - 1);
            return;
        }
        ASSERT_TRUE(lookup->Query.locate({field}, {key}));
        lookup->B_OK->click();
    });
}

// The codes the next lookup dialog lists in its column `field`; the dialog is then cancelled.
void listInLookup(const QString& field, QStringList& codes, int tries = 200)
{
    QTimer::singleShot(10, [field, &codes, tries] {
        auto* lookup = qobject_cast<TF_PesquisaGlobal*>(QApplication::activeModalWidget());
        if (!lookup) {
            // The lot lookup opens only after the item is saved.
            ASSERT_GT(tries, 0) << "no lookup dialog";
            listInLookup(field, codes, tries - 1);
            return;
        }
        for (lookup->Query.first(); !lookup->Query.eof(); lookup->Query.next())
            codes << lookup->Query.fieldByName(field).asString();
        lookup->B_Cancela->click();
    });
}

} // namespace

TEST(ItemValue, discountsFollowOneAnotherThenIpiThenSurcharge)
{
    const struct {
        const char* what;
        purchase::ItemValues v;
        double item;
        double sizeGrade;
    } cases[] = {
        {"no discount", {3, 10, 0, 0, 0, 0, 0}, 30, 30},
        {"15 % and 10 % take 23.5 %", {1, 100, 15, 10, 0, 0, 0}, 76.5, 76.5},
        {"three discounts in turn", {1, 100, 10, 10, 10, 0, 0}, 72.9, 72.9},
        {"IPI on the discounted price", {2, 100, 10, 0, 0, 10, 0}, 198, 198},
        {"surcharge after IPI; none on a size-grade item", {2, 100, 10, 0, 0, 10, 5}, 207.9, 198},
        {"no rounding to cents", {1, 1.005, 0, 0, 0, 0, 0}, 1.005, 1.005},
        {"a third of a unit", {1.0 / 3, 3, 0, 0, 0, 0, 0}, 1, 1},
        {"empty fields count as 0", {0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"a full discount leaves nothing to tax", {4, 50, 100, 0, 0, 10, 10}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(purchase::itemTotal(c.v), c.item, 1e-12) << c.what;
        EXPECT_NEAR(purchase::sizeGradeItemTotal(c.v), c.sizeGrade, 1e-12) << c.what;
    }
    EXPECT_NE(purchase::itemTotal({1, 1.005, 0, 0, 0, 0, 0}), 1.01);
    EXPECT_TRUE(purchase::lotTotalMatches(24, 24));
    EXPECT_FALSE(purchase::lotTotalMatches(24.0001, 24));
}

class ItemScreen : public PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        // Material 40 must be applied directly; 50 also, but as a service it is never forced. Product 2 is a
        // box of 12 units of material 10.
        exec(QStringLiteral(R"SQL(
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA,
                FORMA_COMPRA, TIPO_MATERIAL, APLICACAO_DIRETA) VALUES
                (40, 'Tinta', 2, 1, 'LT', 'DI', 'M', 1), (50, 'Pintura', 2, 1, 'SV', 'DI', 'S', 1);
            INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL,
                CODIGO_UNIDADE_MEDIDA, FATOR_CONVERSAO) VALUES (2, '10-12', 'Parafuso caixa 12', 10, 'CX', 12);
            INSERT OR REPLACE INTO ORACLE_SEQUENCES (NAME, LAST_VALUE) VALUES ('ORVIK_MAT.SQ_LOTE_VALIDADE', 50);
        )SQL"));
    }

    void edit(std::function<void(TF_Compra_Direta_Altera&)> body)
    {
        TF_Compra_Direta_Altera screen;
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(1);
        screen.Q_Ordem_Compra.open();
        whenShown(F_Compra_Direta_Altera, body);
        screen.AlteraRegistro(screen.Q_Ordem_Compra);
    }
};

TEST_F(ItemScreen, theMaterialIsCheckedByPurchaseFormAndApplicationType)
{
    const struct {
        const char* material;
        int application;   // radio index: 0 stock, 1 direct application
        bool accepted;
    } cases[] = {
        {"20", 0, true},
        {"30", 0, false},    // not bought directly
        {"30", 1, false},
        {"40", 0, false},    // must be applied directly
        {"40", 1, true},
        {"99", 1, false},    // unknown
    };
    for (const auto& c : cases) {
        ui::ScriptedMessages messages;
        edit([&](TF_Compra_Direta_Altera& s) {
            whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
                EXPECT_TRUE(item.rgAplicacao->hasFocus() || item.rgAplicacao->isAncestorOf(QApplication::focusWidget()));
                choose(item.rgAplicacao, c.application);
                typeInto(item.DBEdit1, QString::fromLatin1(c.material));
                if (c.accepted) {
                    EXPECT_TRUE(messages.texts().isEmpty()) << c.material;
                    EXPECT_FALSE(item.DBText1->text().isEmpty()) << c.material;
                } else {
                    EXPECT_EQ(messages.texts(), QStringList{purchase::msg::materialInvalidoItem}) << c.material;
                    EXPECT_TRUE(item.DBEdit1->hasFocus()) << c.material;
                }
            });
            s.b_adiciona->click();
            s.reject();
        });
    }
}

TEST_F(ItemScreen, aMaterialOfDirectApplicationForcesTheTypeUnlessItIsAService)
{
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                        " CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, TIPO_APLICACAO, APROVADO) VALUES"
                        " (504, 2025, 2, 40, 1, 5, 5, 'A', 1), (505, 2025, 2, 50, 1, 5, 5, 'A', 1)"));
    const struct {
        int id;
        const char* expected;
        bool warned;
    } cases[] = {{504, "A", true}, {505, "E", false}};
    for (const auto& c : cases) {
        ui::ScriptedMessages messages;
        TF_Compra_Direta_Altera screen;
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(2);
        screen.Q_Ordem_Compra.open();
        whenShown<TF_Compra_Direta_Altera>(F_Compra_Direta_Altera, [&](TF_Compra_Direta_Altera& s) {
            ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {c.id}));
            whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
                // Direct application shows the distribution group.
                EXPECT_TRUE(item.gbDistribUtilizacao->isVisible());
                choose(item.rgAplicacao, 0);
                EXPECT_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("TIPO_APLICACAO")).asString(),
                          QString::fromLatin1(c.expected));
                EXPECT_EQ(messages.texts().contains(purchase::msg::aplicacaoDireta), c.warned);
            });
            s.b_modifica->click();
            s.reject();
        });
        screen.AlteraRegistro(screen.Q_Ordem_Compra);
    }
}

TEST_F(ItemScreen, aNewItemIsStoredWithLotsThatCoverItsQuantityInTheMaterialsUnit)
{
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            EXPECT_FALSE(item.PageControl1->isTabVisible(1));
            typeInto(item.DBEdit1, QStringLiteral("10"));
            EXPECT_TRUE(item.PageControl1->isTabVisible(1));
            typeInto(item.DBEdit2, QStringLiteral("24"));
            // Letters are refused where they are typed.
            typeInto(item.DBEdit3, QStringLiteral("x2,5"));
            EXPECT_EQ(item.DBText2->text(), QStringLiteral("60,00"));
            item.PageControl1->setCurrentIndex(1);
            chooseInLookup(QStringLiteral("Chave"), 2);
            item.b_Adiciona->click();
            activate(&item);
            ASSERT_EQ(item.Q_LoteValidade.recordCount(), 1);
            // Two boxes of 12 cover the 24 units.
            typeInCell(item.DBGrid1, 3, QStringLiteral("2"));
            item.B_Grava->click();
            EXPECT_FALSE(item.isVisible());
        });
        s.b_adiciona->click();
        s.reject();
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(firstRow("SELECT I.QUANTIDADE, I.VALOR_TOTAL, L.QUANTIDADE, L.SEQUENCIAL_PRODUTO"
                       " FROM ORVIK_MAT__ITEM_COMPRA I JOIN ORVIK_MAT__LOTE_VALIDADE L ON L.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA"
                       " WHERE I.ID_ITEM_COMPRA > 503", u'/'),
              "24.0/60.0/2.0/2");
}

TEST_F(ItemScreen, aChangeTheLotsDoNotCoverIsRefusedOnSaveAndOnClose)
{
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            EXPECT_TRUE(item.DBEdit2->hasFocus());
            EXPECT_FALSE(item.DBEdit1->isEnabled());
            EXPECT_TRUE(item.PageControl1->isTabVisible(1));
            typeInto(item.DBEdit2, QStringLiteral("3"));
            item.B_Grava->click();
            EXPECT_EQ(messages.texts(), QStringList{purchase::msg::loteDivergente});
            EXPECT_EQ(s.Q_Item_Compra.state(), db::DataSetState::Edit);
            EXPECT_TRUE(item.isVisible());
            // Leaving: the changes are kept for saving, which the lots refuse again; then dropped.
            messages.clear();
            messages.answer(ui::Button::Yes);
            item.B_Sair->click();
            EXPECT_EQ(messages.texts(), (QStringList{purchase::msg::dadosAlterados, purchase::msg::loteDivergente}));
            EXPECT_TRUE(item.isVisible());
            messages.clear();
            messages.answer(ui::Button::No);
            item.B_Sair->click();
            EXPECT_FALSE(item.isVisible());
        });
        s.b_modifica->click();
        s.reject();
    });
    EXPECT_EQ(text("SELECT QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 501"), "2.0");
}

// The total is stored as the item screen shows it, surcharge included, whether or not the size grade is in
// use; a lot split whose sum only differs in binary noise covers the quantity.
TEST_F(ItemScreen, anItemIsStoredAtTheTotalItShowsAndItsLotsAtTheirScale)
{
    for (const int compraGrade : {0, 1}) {
        SCOPED_TRACE(compraGrade);
        exec(QStringLiteral("UPDATE ORVIK__CONFIG_ORVIK SET COMPRA_GRADE = %1;"
                            "UPDATE ORVIK_MAT__ITEM_COMPRA SET ACRESCIMO_PERCENTUAL = 0, VALOR_TOTAL = 800 WHERE ID_ITEM_COMPRA = 502")
                 .arg(compraGrade));
        ui::ScriptedMessages messages;
        QString shown;
        edit([&](TF_Compra_Direta_Altera& s) {
            ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
            whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
                typeInto(item.DBEdit8, QStringLiteral("10,5"));
                typeInto(item.DBEdit7, QStringLiteral("0"));
                shown = item.DBText2->text();
                item.B_Grava->click();
                EXPECT_FALSE(item.isVisible());
            });
            s.b_modifica->click();
            s.reject();
        });
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shown, QStringLiteral("884,00"));
        EXPECT_EQ(text("SELECT VALOR_TOTAL FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 502"), "884.0");
    }
    // 0,3 split as 0,1 + 0,2 covers the item; 0,1 + 0,2001 does not.
    exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA SET QUANTIDADE = 0.3 WHERE ID_ITEM_COMPRA = 501;"
                        "UPDATE ORVIK_MAT__LOTE_VALIDADE SET QUANTIDADE = 0.1 WHERE ID_LOTE_VALIDADE = 1;"
                        "INSERT INTO ORVIK_MAT__LOTE_VALIDADE (ID_LOTE_VALIDADE, ID_ITEM_COMPRA, SEQUENCIAL_PRODUTO, QUANTIDADE)"
                        " VALUES (2, 501, 1, 0.2)"));
    for (const char* second : {"0.2", "0.2001"}) {
        exec(QStringLiteral("UPDATE ORVIK_MAT__LOTE_VALIDADE SET QUANTIDADE = %1 WHERE ID_LOTE_VALIDADE = 2").arg(QString::fromLatin1(second)));
        ui::ScriptedMessages messages;
        edit([&](TF_Compra_Direta_Altera& s) {
            ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
            whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
                item.B_Grava->click();
                if (!item.isVisible())
                    return;
                // Refused: the lots are mended behind the screen so that it may close.
                exec(QStringLiteral("UPDATE ORVIK_MAT__LOTE_VALIDADE SET QUANTIDADE = 0.2 WHERE ID_LOTE_VALIDADE = 2"));
                item.B_Grava->click();
                EXPECT_FALSE(item.isVisible());
            });
            s.b_modifica->click();
            s.reject();
        });
        EXPECT_EQ(messages.texts().contains(purchase::msg::loteDivergente), QLatin1String(second) != QLatin1String("0.2"))
            << second;
    }
}

// A lot row left without a product, or with one that does not exist, is dropped when the buyer leaves its
// last column; nothing of it is stored.
TEST_F(ItemScreen, aLotRowWithoutAKnownProductIsDroppedOnLeavingItsLastColumn)
{
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            item.PageControl1->setCurrentIndex(1);
            for (const QVariant& product : {QVariant(), QVariant(QStringLiteral("99-9"))}) {
                item.Q_LoteValidade.append();
                item.Q_LoteValidade.fieldByName(QStringLiteral("CODIGO_PRODUTO")).setValue(product);
                item.Q_LoteValidade.fieldByName(QStringLiteral("QUANTIDADE")).setValue(1.0);
                activate(&item);
                item.DBGrid1->setFocus();
                item.DBGrid1->setSelectedIndex(item.DBGrid1->columnCount() - 1);
                QTest::keyClick(item.DBGrid1, Qt::Key_Return);
                EXPECT_EQ(item.Q_LoteValidade.state(), db::DataSetState::Browse) << product.toString().toStdString();
                EXPECT_EQ(item.Q_LoteValidade.recordCount(), 1) << product.toString().toStdString();
            }
            // Opening filled in the item's unit; that change is not kept.
            messages.answer(ui::Button::No);
            item.B_Sair->click();
            EXPECT_FALSE(item.isVisible());
        });
        s.b_modifica->click();
        s.reject();
    });
    EXPECT_EQ(messages.texts(), QStringList{purchase::msg::dadosAlterados});
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__LOTE_VALIDADE WHERE ID_ITEM_COMPRA = 501"), "1");
}

// A quantity takes no more digits than its column holds: the twentieth digit of a buyer's slip never gets in.
TEST_F(ItemScreen, aQuantityTakesNoMoreDigitsThanItsColumnHolds)
{
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            typeInto(item.DBEdit2, QStringLiteral("12345678901234567890"));
            EXPECT_DOUBLE_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 123456789012345.0);
            messages.answer(ui::Button::No);
            item.B_Sair->click();
        });
        s.b_modifica->click();
        s.reject();
    });
}

// What is still being typed when the item screen is left, by Esc or by the window's close, is a change like
// one already left: the close question comes, and "Sim" stores it.
TEST_F(ItemScreen, aValueStillBeingTypedIsAskedAboutWhenTheScreenCloses)
{
    const struct {
        const char* how;
        void (*leave)(TF_Compra_Direta_Altera_Item&);
        const char* quantity;
    } cases[] = {
        {"Esc", [](TF_Compra_Direta_Altera_Item&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, "700"},
        {"the window's close", [](TF_Compra_Direta_Altera_Item& item) { item.close(); }, "800"},
    };
    for (const auto& c : cases) {
        ui::ScriptedMessages messages;
        messages.answer(ui::Button::Yes);
        edit([&](TF_Compra_Direta_Altera& s) {
            ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
            whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
                QTest::mouseClick(item.DBEdit2, Qt::LeftButton);
                ASSERT_TRUE(item.DBEdit2->hasFocus());
                QTest::keyClick(item.DBEdit2, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(item.DBEdit2, QString::fromLatin1(c.quantity));
                c.leave(item);
                EXPECT_FALSE(item.isVisible()) << c.how;
            });
            s.b_modifica->click();
            s.reject();
        });
        EXPECT_EQ(messages.texts(), QStringList{purchase::msg::dadosAlterados}) << c.how;
        EXPECT_EQ(text("SELECT QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 502"),
                  QString::fromLatin1(c.quantity) + QStringLiteral(".0"))
            << c.how;
    }
}

// A user who may not use the order's company stores no change of its items.
TEST_F(ItemScreen, aUserOutsideTheOrdersCompanyStoresNoChange)
{
    open(QStringLiteral("FILIAL"));
    if (serverHidesOrder())
        return;
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            typeInto(item.DBEdit2, QStringLiteral("24"));
            item.B_Grava->click();
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_NE(messages.texts().first().indexOf(QStringLiteral("empresa não permitida")), -1);
            EXPECT_TRUE(item.isVisible());
            messages.answer(ui::Button::No);
            item.B_Sair->click();
        });
        s.b_modifica->click();
        s.reject();
    });
    EXPECT_EQ(text("SELECT QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 501"), "2.0");
}

// The lot lookup lists the products of the item's material only; the material is a bound value of the
// statement.
TEST_F(ItemScreen, theLotLookupListsTheProductsOfTheItemsMaterial)
{
    exec(QStringLiteral("INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL)"
                        " VALUES (3, '30-1', 'Arruela unidade', 30), (4, '20-1', 'Porca caixa', 20)"));
    ui::ScriptedMessages messages;
    QStringList products;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            item.PageControl1->setCurrentIndex(1);
            listInLookup(QStringLiteral("Chave"), products);
            item.b_Adiciona->click();
            item.B_Sair->click();
        });
        s.b_modifica->click();
        s.reject();
    });
    products.sort();
    EXPECT_EQ(products, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

class SizeGradeScreen : public ItemScreen {
protected:
    void SetUp() override
    {
        ItemScreen::SetUp();
        // Size grade in use; the order's last item (by material) is kept by sizes, so adding opens the
        // size-grade screen. Material 60 has the sizes P, M and G.
        exec(QStringLiteral(R"SQL(
            UPDATE ORVIK__CONFIG_ORVIK SET COMPRA_GRADE = 1;
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA,
                FORMA_COMPRA, TIPO_MATERIAL) VALUES (60, 'Camisa', 2, 1, 'UN', 'DI', 'P'), (70, 'Calca', 2, 1, 'UN', 'DI', 'P');
            INSERT INTO ORVIK_VEN__TAMANHO (ID_TAMANHO, SIGLA) VALUES (1, 'P'), (2, 'M'), (3, 'G');
            INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, ID_TAMANHO)
                VALUES (11, '60-1', 'Camisa P', 60, 1), (12, '60-2', 'Camisa M', 60, 2), (13, '60-3', 'Camisa G', 60, 3),
                       (21, '70-1', 'Calca P', 70, 1);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,
                QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, APROVADO) VALUES (506, 2025, 1, 70, 0, 4, 0, 1);
        )SQL"));
    }

    // The size rows of item 506, map first.
    QStringList gradeRows()
    {
        return rows(QStringLiteral("SELECT TIPO, T1 FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA = 506"
                                   " ORDER BY TIPO"));
    }

    // Types a line of 3 of the first size for destination 1 and then the item's unit value 4, by keys.
    void typeOneLine(TF_Compra_Direta_Altera_Item_Grade& grade)
    {
        ui::DataGrid* lines = grade.DBGrid1;
        lines->setFocus();
        QTest::keyClick(lines, Qt::Key_Return);
        typeInCell(lines, 0, QStringLiteral("3"));
        typeInCell(lines, lines->columnByField(QStringLiteral("DESTINO"))->index, QStringLiteral("1"));
        typeInto(grade.DBEdit11, QStringLiteral("4"));
    }

    // "Modifica" on item 506 while its size map cannot be stored: the one message names why, the screen
    // never shows and no size row is written.
    void expectMapRefused(TF_Compra_Direta_Altera& s, ui::ScriptedMessages& messages, const QString& why)
    {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {506}));
        s.b_modifica->click();
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().first().contains(why)) << messages.texts().first().toStdString();
        EXPECT_EQ(gradeRows(), QStringList{});
        messages.clear();
    }
};

TEST_F(SizeGradeScreen, anItemIsAddedWithItsLinesAndChangedLater)
{
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {506}));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                EXPECT_TRUE(grade.DBEdit1->hasFocus());
                typeInto(grade.DBEdit1, QStringLiteral("60"));
                // The sizes of the material caption the columns; the item is stored and its material fixed.
                EXPECT_EQ(grade.DBGrid1->column(0).caption, QStringLiteral("P"));
                EXPECT_EQ(grade.DBGrid1->column(2).caption, QStringLiteral("G"));
                EXPECT_FALSE(grade.DBGrid1->column(3).visible);
                EXPECT_FALSE(grade.DBEdit1->isEnabled());

                grade.DBGrid1->setFocus();
                QTest::keyClick(grade.DBGrid1, Qt::Key_Return);   // a first line
                typeInCell(grade.DBGrid1, 0, QStringLiteral("3"));
                typeInCell(grade.DBGrid1, 1, QStringLiteral("2"));
                typeInCell(grade.DBGrid1, grade.DBGrid1->columnByField(QStringLiteral("DESTINO"))->index,
                           QStringLiteral("1,2"));
                typeInCell(grade.DBGrid1, grade.DBGrid1->columnByField(QStringLiteral("VALOR_UNITARIO"))->index,
                           QStringLiteral("5"));
                typeInto(grade.DBEdit11, QStringLiteral("5"));
                EXPECT_EQ(grade.DBText1->text(), QStringLiteral("10,00"));
                EXPECT_EQ(grade.DBText2->text(), QStringLiteral("50,00"));
                grade.B_Grava->click();
                EXPECT_FALSE(grade.isVisible());
            });
        s.b_adiciona->click();
        EXPECT_EQ(F_Compra_Direta_Altera_Item_Grade, nullptr);
        s.reject();
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    const QString item = text("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA WHERE CODIGO_MATERIAL = 60");
    ASSERT_FALSE(item.isEmpty());
    EXPECT_EQ(firstRow("SELECT QUANTIDADE, VALOR_TOTAL FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = " + item, u'/'),
              "10.0/50.0");
    EXPECT_EQ(firstRow("SELECT T1, T2, T3, DESTINO FROM ORVIK_MAT__ITEM_COMPRA_GRADE"
                       " WHERE TIPO = 1 AND ID_ITEM_COMPRA = " + item, u'/'),
              "11.0/12.0/13.0/1");
    EXPECT_EQ(firstRow("SELECT T1, T2, DESTINO, VALOR_UNITARIO FROM ORVIK_MAT__ITEM_COMPRA_GRADE"
                       " WHERE TIPO = 2 AND ID_ITEM_COMPRA = " + item, u'/'),
              "3.0/2.0/1,2/5.0");

    // Changing it: its line is read back, a second line with a bad destination is refused, then deleted.
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {item.toInt()}));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                EXPECT_FALSE(grade.DBEdit1->isEnabled());
                EXPECT_EQ(grade.quantidade_total(), 10);
                // Enter on the last column adds a line and goes back to the first size.
                grade.DBGrid1->setFocus();
                grade.DBGrid1->setSelectedIndex(grade.DBGrid1->columnByField(QStringLiteral("VALOR_UNITARIO"))->index);
                QTest::keyClick(grade.DBGrid1, Qt::Key_Return);
                EXPECT_EQ(grade.DBGrid1->selectedIndex(), 0);
                typeInCell(grade.DBGrid1, 2, QStringLiteral("4"));
                typeInCell(grade.DBGrid1, grade.DBGrid1->columnByField(QStringLiteral("DESTINO"))->index,
                           QStringLiteral("9"));
                grade.B_Grava->click();
                EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Destino 9 não é válido.")});
                EXPECT_TRUE(grade.isVisible());
                QTest::keyClick(grade.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
                EXPECT_EQ(grade.quantidade_total(), 10);
                grade.B_Grava->click();
                EXPECT_FALSE(grade.isVisible());
            });
        s.b_modifica->click();
        s.reject();
    });
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE TIPO = 2 AND ID_ITEM_COMPRA = " + item), "1");
    EXPECT_EQ(text("SELECT QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = " + item), "10.0");
}

// Typing a line as a buyer does, a quantity and Enter for each size: each Enter writes its cell and moves one
// column right ("Total" skipped), so every quantity lands under its own size.
TEST_F(SizeGradeScreen, eachEnterAfterTypingMovesToTheNextSize)
{
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {506}));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                typeInto(grade.DBEdit1, QStringLiteral("60"));   // sizes P, M and G
                grade.DBGrid1->setFocus();
                QTest::keyClick(grade.DBGrid1, Qt::Key_Return);   // a first line, on P
                for (const char* keys : {"3", "2", "4", "1,2"}) {
                    for (const char* k = keys; *k; ++k)   // each key to whatever has the focus (the cell's editor)
                        QTest::keyClick(QApplication::focusWidget(), *k);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    QApplication::processEvents();
                }
                EXPECT_EQ(grade.DBGrid1->selectedIndex(), grade.DBGrid1->columnByField(QStringLiteral("COMPLEMENTO"))->index);
                db::Query& line = s.Q_Item_Compra_Grade;
                QStringList typed;
                for (const char* f : {"T1", "T2", "T3"})
                    typed << QString::number(line.fieldByName(QString::fromLatin1(f)).asFloat());
                typed << line.fieldByName(QStringLiteral("DESTINO")).asString();
                EXPECT_EQ(typed.join(QLatin1Char('/')), QStringLiteral("3/2/4/1,2"));
                grade.B_Grava->click();
                EXPECT_FALSE(grade.isVisible());
            });
        s.b_adiciona->click();
        s.reject();
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(firstRow("SELECT G.T1, G.T2, G.T3, G.DESTINO, I.QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA_GRADE G"
                       " JOIN ORVIK_MAT__ITEM_COMPRA I ON I.ID_ITEM_COMPRA = G.ID_ITEM_COMPRA"
                       " WHERE G.TIPO = 2 AND I.CODIGO_MATERIAL = 60", u'/'),
              "3.0/2.0/4.0/1,2/18.0");
}

// Lines are written one by one; the item's stored quantity and total follow each of them at once, so leaving
// with "Sair" keeps the stored item in step with its stored lines (at its stored price: the typed one is
// dropped with the item's edit).
TEST_F(SizeGradeScreen, theStoredQuantityFollowsEveryLineWrittenAndDeleted)
{
    ui::ScriptedMessages messages;
    const auto stored = [this] {
        return firstRow(QStringLiteral("SELECT QUANTIDADE, VALOR_TOTAL FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 506"), u'/');
    };
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {506}));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                ui::DataGrid* lines = grade.DBGrid1;
                const int destino = lines->columnByField(QStringLiteral("DESTINO"))->index;
                lines->setFocus();
                QTest::keyClick(lines, Qt::Key_Return);   // a first line
                typeInCell(lines, 0, QStringLiteral("3"));
                typeInCell(lines, destino, QStringLiteral("1,2"));
                lines->setSelectedIndex(lines->columnByField(QStringLiteral("VALOR_UNITARIO"))->index);
                QTest::keyClick(lines, Qt::Key_Return);   // the next line writes this one
                EXPECT_EQ(stored(), "6.0/24.0");
                typeInCell(lines, 0, QStringLiteral("2"));
                typeInCell(lines, destino, QStringLiteral("1"));
                typeInto(grade.DBEdit11, QStringLiteral("5"));   // leaving the lines writes the second
                EXPECT_EQ(stored(), "8.0/32.0");
                grade.B_Sair->click();
                EXPECT_FALSE(grade.isVisible());
            });
        s.b_modifica->click();
        // The order screen shows the stored item, and the order total follows it: (1000 + 32) - 10 % + 50.
        EXPECT_DOUBLE_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat(), 506);
        EXPECT_DOUBLE_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 8);
        EXPECT_NEAR(s.Q_Ordem_Compra.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 978.8, 1e-9);

        // Deleting the first line (3 to two warehouses) takes its 6 off the stored item at once.
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                grade.DBGrid1->setFocus();
                QTest::keyClick(grade.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
                EXPECT_EQ(stored(), "2.0/8.0");
                grade.B_Sair->click();
            });
        s.b_modifica->click();
        EXPECT_DOUBLE_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 2);
        s.reject();
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(firstRow("SELECT T1, DESTINO FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE TIPO = 2 AND ID_ITEM_COMPRA = 506", u'/'),
              "2.0/1");
    EXPECT_EQ(stored(), "2.0/8.0");
}

// A user who may not use the order's company writes no size line: neither the size map the screen stores
// before it first shows an item, nor a line typed once the map is there.
TEST_F(SizeGradeScreen, aUserOutsideTheOrdersCompanyWritesNoLine)
{
    open(QStringLiteral("FILIAL"));
    if (serverHidesOrder())
        return;
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        expectMapRefused(s, messages, QStringLiteral("empresa não permitida"));
        exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, TIPO, T1,"
                            " DESTINO) VALUES (800, 506, 1, 21, '1')"));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                typeOneLine(grade);
                ASSERT_EQ(messages.texts().size(), 1);
                EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("empresa não permitida")));
                messages.answer(ui::Button::No);
                grade.B_Sair->click();   // "Sair" with the pending line: drop it
            });
        s.b_modifica->click();
        s.reject();
    });
    EXPECT_EQ(gradeRows(), QStringList{"1|21.0"});
    EXPECT_EQ(text("SELECT QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 506"), "0.0");
}

// The size map is stored as the screen first opens for an item; when that fails, opening the screen again
// stores one map, not the failed one besides it, and the screen then works as usual.
TEST_F(SizeGradeScreen, aMapThatFailedIsStoredOnceWhenTheScreenOpensAgain)
{
    exec(QStringLiteral("CREATE TRIGGER GRADE_BLOQUEADA BEFORE INSERT ON ORVIK_MAT__ITEM_COMPRA_GRADE"
                        " BEGIN SELECT RAISE(ABORT, 'grade bloqueada'); END"));
    ui::ScriptedMessages messages;
    edit([&](TF_Compra_Direta_Altera& s) {
        expectMapRefused(s, messages, QStringLiteral("grade bloqueada"));
        exec(QStringLiteral("DROP TRIGGER GRADE_BLOQUEADA"));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                EXPECT_EQ(gradeRows(), QStringList{"1|21.0"});
                typeOneLine(grade);
                grade.B_Sair->click();
            });
        s.b_modifica->click();
        s.reject();
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(gradeRows(), (QStringList{"1|21.0", "2|3.0"}));
}

// A line whose item cannot take its quantity is not written either; it stays in edit and goes in once the
// item can be written.
TEST_F(SizeGradeScreen, aLineIsNotWrittenWithoutTheItemsQuantity)
{
    exec(QStringLiteral("CREATE TRIGGER ITEM_BLOQUEADO BEFORE UPDATE OF QUANTIDADE ON ORVIK_MAT__ITEM_COMPRA"
                        " WHEN NEW.QUANTIDADE > 0 BEGIN SELECT RAISE(ABORT, 'item bloqueado'); END"));
    ui::ScriptedMessages messages;
    const QString lineCount = QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE TIPO = 2");
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {506}));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& grade) {
                db::Query& g = s.Q_Item_Compra_Grade;
                typeOneLine(grade);
                ASSERT_EQ(messages.texts().size(), 1);
                EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("item bloqueado")));
                EXPECT_EQ(text(lineCount), "0");
                EXPECT_EQ(text("SELECT QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 506"), "0.0");
                EXPECT_EQ(g.state(), db::DataSetState::Edit);
                EXPECT_DOUBLE_EQ(g.fieldByName(QStringLiteral("T1")).asFloat(), 3);

                exec(QStringLiteral("DROP TRIGGER ITEM_BLOQUEADO"));
                messages.answer(ui::Button::Yes);
                grade.B_Sair->click();   // "Sair" with the pending line: keep it
            });
        s.b_modifica->click();
        s.reject();
    });
    EXPECT_EQ(text(lineCount), "1");
    EXPECT_EQ(firstRow("SELECT QUANTIDADE, VALOR_TOTAL FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 506", u'/'),
              "3.0/12.0");
}

// Both material lookups list what the order's supplier sells (the size-grade one only materials with
// products); the supplier is a bound value of the statement.
TEST_F(SizeGradeScreen, theMaterialLookupsListTheOrdersSupplier)
{
    exec(QStringLiteral(R"SQL(
        INSERT INTO ORVIK_MAT__MARCA (CODIGO_MARCA, DESCRICAO) VALUES (1, 'Ciser');
        UPDATE ORVIK_MAT__MATERIAL SET CODIGO_MARCA = 1;
        INSERT INTO ORVIK_MAT__MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR) VALUES
            (10, 100), (20, 100), (30, 100), (60, 100), (70, 200), (20, 200);
    )SQL"));
    ui::ScriptedMessages messages;
    QStringList item, grade;
    edit([&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& screen) {
            listInLookup(QStringLiteral("Código"), item);
            screen.DBEdit1->setFocus();
            QTest::keyClick(screen.DBEdit1, Qt::Key_F3);
        });
        s.b_adiciona->click();
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {506}));
        whenShown<TF_Compra_Direta_Altera_Item_Grade>(
            F_Compra_Direta_Altera_Item_Grade, [&](TF_Compra_Direta_Altera_Item_Grade& screen) {
                listInLookup(QStringLiteral("Código"), grade);
                screen.DBEdit1->setFocus();
                QTest::keyClick(screen.DBEdit1, Qt::Key_F3);
            });
        s.b_adiciona->click();
        s.reject();
    });
    item.sort();
    grade.sort();
    EXPECT_EQ(item, (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("60")}));   // 30 is not bought directly
    EXPECT_EQ(grade, (QStringList{QStringLiteral("10"), QStringLiteral("60")}));  // 20 has no product
}
