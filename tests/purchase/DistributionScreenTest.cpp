// An item's financial distribution driven through the item screen and the row entry screen: rows typed in,
// the checks made when a row is stored on both chart settings, the sum checked when the item is saved, left
// or closed, a rate table filling the list, and leaving direct application.
#include "DistributionFixture.h"
#include "ScreenInput.h"
#include "framework/PesquisaBase.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "purchase/DistributionRules.h"
#include "purchase/ItemDistribution.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/U_Compra_Direta_Altera_Item.h"
#include "purchase/U_DistribuicaoUtilizacao.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace purchasetest;
namespace distrib = purchase::distrib;

namespace {

// Drives the distribution of one item with real key presses and mouse clicks, then reads the
// database to see what was stored. The windows are nested: the order screen opens the item screen,
// which opens the row entry screen, and each has a callback that must be registered before the
// click that opens it. ScriptedMessages collects the texts of the message boxes and gives the
// answers queued beforehand. The tests work on item 502, worth 4 x 200 = 800 and set to direct
// application, and vary the chart setting, the rows and the way the screen is left.
void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// In the next lookup dialog: the values of its first column, then the row whose first column is `key`.
void pickInLookup(QStringList& listed, const QVariant& key, int tries = 200)
{
    // The timer has to be started before the key press that opens the dialog: that press does not
    // return until the dialog closes, and the timer fires inside the dialog's own event loop. The
    // list is captured by reference and must outlive the dialog.
    QTimer::singleShot(10, [&listed, key, tries] {
        auto* lookup = qobject_cast<TPesquisaBase*>(QApplication::activeModalWidget());
        // The dialog may not be there yet, or its query may not be open. The function then starts
        // itself again, up to 200 times at 10 ms, which gives the dialog about two seconds.
        if (!lookup || !lookup->Query.active()) {
            // ASSERT leaves this lambda only, which ends the retries; the test itself runs on.
            ASSERT_GT(tries, 0) << "no lookup dialog";
            pickInLookup(listed, key, tries - 1);
            return;
        }
        // The loop leaves the query past its last row, so locate must bring it back to the wanted
        // row before OK is clicked.
        for (lookup->Query.first(); !lookup->Query.eof(); lookup->Query.next())
            listed << lookup->Query.field(0).asString();
        // The key is matched against the first column, which is the code in some lookups and the
        // description in the one for commitments.
        ASSERT_TRUE(lookup->Query.locate({lookup->Query.field(0).fieldName()}, {key}));
        lookup->B_OK->click();
    });
}

// The texts as a buyer types them, with a decimal comma, in the order of the entry screen's
// fields.
struct Row {
    const char* valor;
    const char* empenho;
    const char* objeto;   // nullptr: left as the account leaves it
};

// Holds the steps the tests share. editItem returns after the order screen has closed, so a
// storedRows call placed after it sees what finally remained, while a call inside the body sees
// what is stored with the screen still open.
class DistributionScreen : public DistributionFixture {
protected:
    void SetUp() override
    {
        // The base fixture must run first, since the item changed below comes from its data.
        DistributionFixture::SetUp();
        // Item 502 (material 20, 4 x 200 = 800) is bought for direct application.
        exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA SET TIPO_APLICACAO = 'A' WHERE ID_ITEM_COMPRA = 502"));
    }

    // Opens order 2025/1 and its item 502 on the item screen.
    void editItem(std::function<void(TF_Compra_Direta_Altera&, TF_Compra_Direta_Altera_Item&)> body)
    {
        // This screen only supplies the opened order query. The window the test works on is the
        // one AlteraRegistro opens, reached through F_Compra_Direta_Altera.
        TF_Compra_Direta_Altera screen;
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(1);
        screen.Q_Ordem_Compra.open();
        whenShown<TF_Compra_Direta_Altera>(F_Compra_Direta_Altera, [&](TF_Compra_Direta_Altera& s) {
            // "Modifica" opens the current row, so the query must stand on item 502 before the
            // click.
            ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
            whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item,
                                                    [&](TF_Compra_Direta_Altera_Item& item) { body(s, item); });
            // The click returns once the item screen has closed; only then is the order screen
            // closed as well.
            s.b_modifica->click();
            s.reject();
        });
        screen.AlteraRegistro(screen.Q_Ordem_Compra);
    }

    // "Adiciona", the row typed into the entry screen, "Grava"; true when the entry screen closed.
    static bool addRow(TF_Compra_Direta_Altera_Item& item, const Row& r)
    {
        // Set by the callback while the click below is still running, so it is ready when addRow
        // returns. It stays false if the entry screen never opens.
        bool closed = false;
        whenShown<TF_DistribuicaoUtilizacao>(F_DistribuicaoUtilizacao, [&](TF_DistribuicaoUtilizacao& e) {
            // The commitment goes in before the cost object, because leaving the commitment field
            // can fill in or clear the object.
            typeInto(e.dbValor, QString::fromLatin1(r.valor));
            typeInto(e.dbEmpenho, QString::fromLatin1(r.empenho));
            if (r.objeto)
                typeInto(e.dbObjCusto, QString::fromLatin1(r.objeto));
            // Lets work queued by leaving the last field finish before the row is stored.
            QApplication::processEvents();
            click(e.B_Grava);
            closed = !e.isVisible();
        });
        click(item.gbDistribUtilizacao->b_adicionaDistrib);
        return closed;
    }

    // One text per row with its columns separated by |. A null column is empty, so a row without a
    // cost object reads "102||300.0".
    QStringList storedRows() const
    {
        return rows(QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM ORVIK_MAT__ITEM_COMPRA_CUSTO"
                                   " WHERE ID_ITEM_COMPRA = 502 ORDER BY ID_ITEM_COMPRA_CUSTO"));
    }
};

// Follows one item from its first row to the save: 500 is stored, saving is refused with 300
// missing, the second row fills the gap, and an edit that goes one cent too far is turned down.
TEST_F(DistributionScreen, aBuyerDistributesTheItemOverTwoCommitmentsAndSavesItWhenTheRowsAddUp)
{
    ui::ScriptedMessages messages;
    editItem([&](TF_Compra_Direta_Altera&, TF_Compra_Direta_Altera_Item& item) {
        EXPECT_TRUE(item.gbDistribUtilizacao->isVisible());
        EXPECT_FALSE(item.gbDistribUtilizacao->Panel4->isVisible());
        whenShown<TF_DistribuicaoUtilizacao>(F_DistribuicaoUtilizacao, [&](TF_DistribuicaoUtilizacao& e) {
            EXPECT_TRUE(e.dbValor->hasFocus());
            EXPECT_EQ(e.Label4->text(), QStringLiteral("Empenho"));
            // Nothing is distributed yet, so the whole 800 is offered.
            EXPECT_EQ(e.dbLbl_ADistribuir->text(), QStringLiteral("800,00"));
            // A sign or a letter never reaches the amount.
            e.dbValor->setFocus();
            e.dbValor->selectAll();
            QTest::keyClicks(e.dbValor, QStringLiteral("-5x00"));
            EXPECT_EQ(e.dbValor->text(), QStringLiteral("500"));
            QTest::keyClick(e.dbValor, Qt::Key_Tab);
            EXPECT_TRUE(e.dbEmpenho->hasFocus());
            // 104 is not in the material's group: refused, the focus stays.
            QTest::keyClicks(e.dbEmpenho, QStringLiteral("104"));
            // The commitment is checked when the field is left, not while it is being typed.
            QTest::keyClick(e.dbEmpenho, Qt::Key_Tab);
            EXPECT_EQ(messages.texts(), QStringList{distrib::commitmentRefusal(distrib::CommitmentCheck::MaterialGroup)});
            EXPECT_TRUE(e.dbEmpenho->hasFocus());
            // typeInto also leaves the field, which is why the description and the next field's
            // focus can be checked right after it.
            typeInto(e.dbEmpenho, QStringLiteral("101"));
            EXPECT_EQ(e.dbLbl_Empenho->text(), QStringLiteral("Consumo"));
            EXPECT_TRUE(e.dbObjCusto->hasFocus());
            // An inactive cost object only warns.
            messages.clear();
            QTest::keyClicks(e.dbObjCusto, QStringLiteral("13"));
            QTest::keyClick(e.dbObjCusto, Qt::Key_Tab);
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("\"Objeto de Custo\" não ativado!")});
            EXPECT_EQ(messages.last().caption, distrib::msg::advertencia);
            // Pending events run first, so that the check sees where the focus finally settles.
            QApplication::processEvents();
            EXPECT_TRUE(e.dbObjCusto->hasFocus());
            typeInto(e.dbObjCusto, QStringLiteral("11"));
            EXPECT_EQ(e.dbLbl_Objeto->text(), QStringLiteral("Producao"));
            click(e.B_Grava);
            EXPECT_FALSE(e.isVisible());
        });
        click(item.gbDistribUtilizacao->b_adicionaDistrib);
        // The entry screen's "Grava" writes the row at once, before the item itself is saved.
        EXPECT_EQ(storedRows(), QStringList{"101|11|500.0"});

        // Saving with 300 still to distribute is refused.
        messages.clear();
        click(item.B_Grava);
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Valor da distribuição divergente!\nValor do Item: 800,00 , Valor distribuido: 500,00'")});
        EXPECT_EQ(messages.last().caption, distrib::msg::atencao);
        EXPECT_TRUE(item.isVisible());

        messages.clear();
        EXPECT_TRUE(addRow(item, {"300", "102", nullptr}));
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(item.gbDistribUtilizacao->Q_Distrib.recordCount(), 2);

        // A changed row may take what is left plus what it held: nothing more.
        whenShown<TF_DistribuicaoUtilizacao>(F_DistribuicaoUtilizacao, [&](TF_DistribuicaoUtilizacao& e) {
            EXPECT_EQ(e.dbValor->text(), QStringLiteral("300"));
            // Nothing is left and the row held 300, so its limit is 0 + 300 and one cent more is
            // refused.
            typeInto(e.dbValor, QStringLiteral("300,01"));
            click(e.B_Grava);
            EXPECT_EQ(messages.texts(), QStringList{distrib::msg::valorUltrapassado});
            EXPECT_TRUE(e.isVisible());
        });
        // Opens the current row, here the 300 just added. The click goes to the viewport because a
        // Qt scroll area gets its mouse events there.
        QTest::mouseDClick(item.gbDistribUtilizacao->grdDistribUtilizacao->viewport(), Qt::LeftButton);
        messages.clear();
        EXPECT_EQ(storedRows(), (QStringList{"101|11|500.0", "102||300.0"}));
        click(item.B_Grava);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(item.isVisible());
    });
    EXPECT_EQ(storedRows(), (QStringList{"101|11|500.0", "102||300.0"}));
}

// Each case stores one row on a fresh screen. With setting 0 an inactive object or account 106
// does not stop the row; with setting 1 the pair of account and object and the account itself are
// checked, and a missing object may be filled in from the account.
TEST_F(DistributionScreen, aRowIsStoredOnlyWhenItsChecksPassOnEachChartSetting)
{
    const QString stored;
    const struct {
        int unified;
        Row row;
        // Empty when the row is expected to be stored.
        QString refusal;
        // nullptr when nothing may be stored.
        const char* kept;   // the row as stored
    } cases[] = {
        {0, {"0", "101", "11"}, distrib::msg::valorMaiorQueZero, nullptr},
        {0, {"800,01", "101", "11"}, distrib::msg::valorUltrapassado, nullptr},
        {0, {"800", "102", "13"}, stored, "102|13|800.0"},          // inactive object: only warned
        {0, {"100", "106", nullptr}, stored, "106||100.0"},         // no account checks
        {1, {"0", "101", nullptr}, distrib::msg::valorMaiorQueZero, nullptr},
        {1, {"100", "102", "13"}, distrib::msg::objetoNaoPermitido, nullptr},
        {1, {"100", "106", nullptr}, distrib::msg::contaInvalida, nullptr},
        {1, {"100", "101", nullptr}, stored, "101|11|100.0"},       // the account's only object
        {1, {"100", "107", nullptr}, stored, "107||100.0"},         // no cost centre, no object
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.unified).arg(QString::fromLatin1(c.row.valor),
                                                                    QString::fromLatin1(c.row.empenho)).toStdString());
        // Rows of the case before would use up the item's value: the third case stores 800, and
        // the 100 of the fourth would then be refused as too much.
        exec(QStringLiteral("DELETE FROM ORVIK_MAT__ITEM_COMPRA_CUSTO"));
        // Set before the item screen opens, so that the screen comes up with the rate table panel
        // shown or hidden accordingly.
        setUnifiedChart(c.unified);
        ui::ScriptedMessages messages;
        editItem([&](TF_Compra_Direta_Altera&, TF_Compra_Direta_Altera_Item& item) {
            EXPECT_EQ(item.gbDistribUtilizacao->Panel4->isVisible(), c.unified == 1);
            const bool closed = addRow(item, c.row);
            EXPECT_EQ(closed, c.refusal.isEmpty());
            // Only the last message is compared, as typing the row can raise others before "Grava"
            // does. The condition also keeps last() away from an empty list.
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(messages.texts().last(), c.refusal);
            }
            item.gbDistribUtilizacao->Q_Distrib.close();   // leave without the close checks
            item.reject();
        });
        EXPECT_EQ(storedRows(), c.kept ? QStringList{QString::fromLatin1(c.kept)} : QStringList{});
    }
}

// A user who may not use the order's company stores no row: "Adiciona" stores the item first, which is
// refused, so the entry screen never opens.
TEST_F(DistributionScreen, aUserOutsideTheOrdersCompanyStoresNoRow)
{
    open(QStringLiteral("FILIAL"));
    // The test ends here as passed when this is true, because editItem has to find the order and
    // its item.
    if (serverHidesOrder())
        return;
    ui::ScriptedMessages messages;
    editItem([&](TF_Compra_Direta_Altera&, TF_Compra_Direta_Altera_Item& item) {
        // No callback is registered for the entry screen, because the refusal comes before it
        // would open.
        click(item.gbDistribUtilizacao->b_adicionaDistrib);
        // ASSERT, since first() below needs a message to read.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("empresa não permitida")));
        EXPECT_TRUE(item.isVisible());
        item.gbDistribUtilizacao->Q_Distrib.close();   // leave without the close checks
        item.reject();
    });
    EXPECT_EQ(storedRows(), QStringList{});
}

// The buttons and the window's close use different checks with different texts: "Grava" and "Sair"
// compare the sum with the item's total, while close() reports what is left or exceeded.
TEST_F(DistributionScreen, theSumIsCheckedWhenTheItemIsSavedLeftOrClosed)
{
    // 500 + 299.99 = 799.99, one cent short of 800.
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA_CUSTO VALUES (1, 502, 11, 101, 500), (2, 502, NULL, 102, 299.99)"));
    ui::ScriptedMessages messages;
    editItem([&](TF_Compra_Direta_Altera& s, TF_Compra_Direta_Altera_Item& item) {
        const QString divergent =
            QStringLiteral("Valor da distribuição divergente!\nValor do Item: 800,00 , Valor distribuido: 799,99'");
        for (ui::ToolButton* b : {item.B_Grava, item.B_Sair}) {
            messages.clear();
            click(b);
            EXPECT_EQ(messages.texts(), QStringList{divergent});
            EXPECT_TRUE(item.isVisible());
        }
        messages.clear();
        item.close();
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Ainda existe valor a ser distribuído ...\nDistribuído  =>799.99\nA Distribuir =>0.01")});
        EXPECT_EQ(messages.last().caption, distrib::msg::advertencia);
        EXPECT_TRUE(item.isVisible());
        // The refused close leaves the item's edit open, so nothing typed is lost.
        EXPECT_EQ(s.Q_Item_Compra.state(), db::DataSetState::Edit);

        // The row is changed behind the open screen, and the close check still reports 500 + 310 =
        // 810. It therefore works from the stored rows and not from the list on the screen.
        exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA_CUSTO SET VALOR = 310 WHERE ID_ITEM_COMPRA_CUSTO = 2"));
        messages.clear();
        item.close();
        EXPECT_EQ(messages.texts(), QStringList{distrib::closingMessage(distrib::Balance::Exceeded, 810, -10)});
        EXPECT_TRUE(item.isVisible());

        // Even rows, but the quantity typed makes the item worth 1000: the close question's save is refused
        // and nothing of the item is stored.
        exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA_CUSTO SET VALOR = 300 WHERE ID_ITEM_COMPRA_CUSTO = 2"));
        // 5 x 200 = 1000, while the rows add up to 800.
        typeInto(item.DBEdit2, QStringLiteral("5"));
        messages.clear();
        // The answer is queued before close(), because the question appears while that call is
        // running.
        messages.answer(ui::Button::Yes);
        item.close();
        EXPECT_EQ(messages.texts(), (QStringList{purchase::msg::dadosAlterados,
                                                 QStringLiteral("Valor da distribuição divergente!\nValor do Item: 1.000,00 , "
                                                                "Valor distribuido: 800,00'")}));
        EXPECT_TRUE(item.isVisible());
        // With 4 again the item is worth 800, the rows match it and the save goes through.
        typeInto(item.DBEdit2, QStringLiteral("4"));
        messages.clear();
        click(item.B_Grava);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(item.isVisible());
    });
    // The quantity of 5 was never stored.
    EXPECT_EQ(firstRow(QStringLiteral("SELECT QUANTIDADE, VALOR_TOTAL FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 502"), u'|'),
              QStringLiteral("4.0|800.0"));
}

// The item starts with a row that already uses up its 800, so rows added to it instead of
// replacing it would break the sum.
TEST_F(DistributionScreen, aRateTableFillsTheList)
{
    setUnifiedChart(1);
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA_CUSTO VALUES (1, 502, 11, 101, 800)"));
    ui::ScriptedMessages messages;
    editItem([&](TF_Compra_Direta_Altera&, TF_Compra_Direta_Altera_Item& item) {
        TDistribuicaoItem& g = *item.gbDistribUtilizacao;
        ASSERT_TRUE(g.Panel4->isVisible());
        EXPECT_EQ(g.grdDistribUtilizacao->columnByField(QStringLiteral("CODIGO_EMPENHO"))->caption,
                  QStringLiteral("Conta Contábil"));
        // Leaving the field looks up the table's code and shows its name, which the question below
        // repeats.
        typeInto(g.Edit1, QStringLiteral("1"));
        EXPECT_EQ(g.Label12->text(), QStringLiteral("Metade"));
        messages.answer(ui::Button::Yes);
        click(g.SpeedButton2);
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela Metade?")});
        EXPECT_EQ(g.Q_Distrib.recordCount(), 2);
        messages.clear();
        // The two halves of 400 make up 800, so the save passes the sum check.
        click(item.B_Grava);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    });
    // The table's rows replace what was there.
    EXPECT_EQ(storedRows(), (QStringList{"101|11|400.0", "102|12|400.0"}));
}

// Index 0 of the radio group stores "E" and index 1 stores "A". Choosing 0 while rows exist asks
// first.
TEST_F(DistributionScreen, leavingDirectApplicationAsksBeforeTheRowsGo)
{
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA_CUSTO VALUES (1, 502, 11, 101, 800)"));
    ui::ScriptedMessages messages;
    editItem([&](TF_Compra_Direta_Altera& s, TF_Compra_Direta_Altera_Item& item) {
        // "Não" has to undo the choice in both places, the field and the radio button, and keep
        // the row.
        messages.answer(ui::Button::No);
        choose(item.rgAplicacao, 0);
        EXPECT_EQ(messages.texts(), QStringList{distrib::msg::excluirDistribuicao});
        EXPECT_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("TIPO_APLICACAO")).asString(), QStringLiteral("A"));
        EXPECT_EQ(item.rgAplicacao->itemIndex(), 1);
        EXPECT_EQ(storedRows().size(), 1);

        messages.answer(ui::Button::Yes);
        choose(item.rgAplicacao, 0);
        // The rows are deleted as soon as "Sim" is given, before the item is saved.
        EXPECT_TRUE(storedRows().isEmpty());
        EXPECT_FALSE(item.gbDistribUtilizacao->isVisible());
        messages.clear();
        // An item of type "E" needs no distribution, so it is saved with no rows at all.
        click(item.B_Grava);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(text(QStringLiteral("SELECT TIPO_APLICACAO FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 502")),
              QStringLiteral("E"));
}

// Three lookups are opened with F3, and each has its pick scheduled just before the key press. The
// row they build is 102 with object 12.
TEST_F(DistributionScreen, theLookupsFillTheRowUnderAUnifiedChart)
{
    setUnifiedChart(1);
    ui::ScriptedMessages messages;
    editItem([&](TF_Compra_Direta_Altera&, TF_Compra_Direta_Altera_Item& item) {
        TDistribuicaoItem& g = *item.gbDistribUtilizacao;
        QStringList tables;
        pickInLookup(tables, 1);
        g.Edit1->setFocus();
        QTest::keyClick(g.Edit1, Qt::Key_F3);
        EXPECT_EQ(tables, (QStringList{"1", "2"}));
        EXPECT_EQ(g.Label12->text(), QStringLiteral("Metade"));

        whenShown<TF_DistribuicaoUtilizacao>(F_DistribuicaoUtilizacao, [&](TF_DistribuicaoUtilizacao& e) {
            EXPECT_EQ(e.Label4->text(), QStringLiteral("Conta Contábil"));
            typeInto(e.dbValor, QStringLiteral("100"));
            QStringList commitments;
            // Picked by description, the first column of this lookup; the row is stored with its
            // code, 102.
            pickInLookup(commitments, QStringLiteral("Equipamentos"));
            QTest::keyClick(e.dbEmpenho, Qt::Key_F3);
            commitments.sort();
            // The material's group list, by description.
            EXPECT_EQ(commitments, (QStringList{"Consultoria", "Consumo", "Despesas gerais", "Equipamentos"}));
            EXPECT_EQ(e.dbLbl_Empenho->text(), QStringLiteral("Equipamentos"));
            // The account takes one of its two cost objects.
            ASSERT_TRUE(e.b_ObjCusto->isEnabled());
            QStringList objects;
            pickInLookup(objects, 12);
            activate(&e);   // back from the lookup dialog
            e.dbObjCusto->setFocus();
            QTest::keyClick(e.dbObjCusto, Qt::Key_F3);
            // Just the two objects linked to the account are offered.
            EXPECT_EQ(objects, (QStringList{"11", "12"}));
            EXPECT_EQ(e.dbLbl_Objeto->text(), QStringLiteral("Diretoria"));
            click(e.B_Grava);
            EXPECT_FALSE(e.isVisible());
        });
        click(g.b_adicionaDistrib);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        // 100 of 800 is distributed, so the close check would hold the screen open; with the list
        // closed it can be left.
        g.Q_Distrib.close();
        item.reject();
    });
    EXPECT_EQ(storedRows(), QStringList{"102|12|100.0"});
}

} // namespace
