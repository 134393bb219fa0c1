// The order screen driven offscreen through its widgets: header save and its rollback, the totals after an
// item change, deletion, the consultation lock, items located by their own key.
#include "PurchaseFixture.h"
#include "ScreenInput.h"
#include "host/data/OrderAccess.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "framework/U_PesquisaGlobal.h"
#include "purchase/OrderScreen.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/U_Compra_Direta_Altera_Item.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace purchasetest;

namespace {

// Tests hand edit a body that runs while the screen is up, then use stored to compare what the
// screen showed with what the database really holds.
class OrderScreen : public PurchaseFixture {
protected:
    // Opens the order for editing (not as a consultation) and runs body while it is shown.
    void edit(double number, std::function<void(TF_Compra_Direta_Altera&)> body)
    {
        // AlteraRegistro does not return until the screen closes, so the body is registered with
        // whenShown beforehand. Each body must end by closing the screen, through a save, a
        // deletion, B_Sair or reject, or the test would hang there.
        TF_Compra_Direta_Altera screen;
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        screen.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(number);
        screen.Q_Ordem_Compra.open();
        whenShown(F_Compra_Direta_Altera, body);
        screen.AlteraRegistro(screen.Q_Ordem_Compra);
    }
    // Reads the header straight from the table, past the screen's dataset, so unsaved edits do not
    // show. The parameter hides the fixture's number function, hence the explicit this.
    double stored(const char* column, int number = 1)
    {
        return this->number(QStringLiteral("SELECT %1 FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = %2")
                                .arg(QString::fromLatin1(column))
                                .arg(number));
    }
};

// One save writes two tables: the order takes the freight and total, while the seller's name goes
// to the supplier's row. The total moves from 1000 - 100 + 50 = 950 to 1000 - 100 + 80 = 980 as
// soon as the freight is typed, before anything is stored.
TEST_F(OrderScreen, savingTheHeaderWritesItAndTheSellerName)
{
    // Records the message texts and plays back prepared answers. It has to exist before the screen
    // opens, because the messages come up while edit is still running.
    ui::ScriptedMessages messages;
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        EXPECT_EQ(s.lblValorTotal->text(), QStringLiteral("950,00"));
        typeInto(s.DBEdit7, QStringLiteral("80"));
        // 1,000.00 of items less 10 %, plus the new freight.
        EXPECT_EQ(s.lblValorTotal->text(), QStringLiteral("980,00"));
        typeInto(s.Edit1, QStringLiteral("Bruno"));
        s.B_Grava->click();
        EXPECT_FALSE(s.isVisible());
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(stored("FRETE"), 80);
    EXPECT_DOUBLE_EQ(stored("VALOR_TOTAL"), 980);
    EXPECT_EQ(text("SELECT NOME_VENDEDOR FROM ORVIK_MAT__FORNECEDOR WHERE CODIGO_FORNECEDOR = 100"), "Bruno");
}

// The trigger blocks the order's own update, while the seller's name belongs to a table that would
// accept it. Finding "Ana" there afterwards shows that both writes share one transaction.
TEST_F(OrderScreen, aFailedSaveRollsEverythingBackAndStaysInEdit)
{
    exec(QStringLiteral("CREATE TRIGGER NO_UPDATE_OC BEFORE UPDATE ON ORVIK_MAT__ORDEM_COMPRA"
                        " BEGIN SELECT RAISE(ABORT, 'ordem bloqueada'); END"));
    ui::ScriptedMessages messages;
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        typeInto(s.DBEdit7, QStringLiteral("80"));
        typeInto(s.Edit1, QStringLiteral("Bruno"));
        s.B_Grava->click();
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(s.Q_Ordem_Compra.state(), db::DataSetState::Edit);
        // The typed 80 is still in the dataset, so the buyer can correct the cause and save again
        // without retyping.
        EXPECT_DOUBLE_EQ(s.Q_Ordem_Compra.fieldByName(QStringLiteral("FRETE")).asFloat(), 80);
        EXPECT_FALSE(db_->inTransaction());
        // Closes without the question about unsaved data: the last recorded message is still the
        // database error.
        s.reject();
    });
    // Asserted, since last() on an empty list is not allowed.
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_NE(messages.texts().last().indexOf(QStringLiteral("ordem bloqueada")), -1);
    EXPECT_DOUBLE_EQ(stored("FRETE"), 50);
    EXPECT_EQ(text("SELECT NOME_VENDEDOR FROM ORVIK_MAT__FORNECEDOR WHERE CODIGO_FORNECEDOR = 100"), "Ana");
}

// The same rule is applied twice, when the field is left and again at saving, because a buyer can
// reach the save with the bad carrier still in the field. The carrier's name is shown even though
// it is refused.
TEST_F(OrderScreen, anInactiveCarrierIsRefusedOnLeavingAndOnSaving)
{
    ui::ScriptedMessages messages;
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        typeInto(s.DBEdit13, QStringLiteral("2"));
        EXPECT_EQ(messages.texts(), QStringList{purchase::msg::transportadoraInativa});
        EXPECT_TRUE(s.DBEdit13->hasFocus());
        EXPECT_EQ(s.lblTransportadora->text(), QStringLiteral("Transportes Parado"));
        // Empties the record so that the next comparison sees only the message raised by the save.
        messages.clear();
        s.Calcula_Valor_Total();
        // Called directly instead of through the button, so that the exception itself can be
        // checked. The save stops by throwing, after the reason has been shown once.
        EXPECT_THROW(s.Grava(), db::Abort);
        EXPECT_EQ(messages.texts(), QStringList{purchase::msg::transportadoraInativa});
        s.reject();
    });
    EXPECT_DOUBLE_EQ(stored("SEQUENCIAL_TRANSPORTADORA"), 1);
}

TEST_F(OrderScreen, changingAnItemRecomputesTheOrderTotal)
{
    ui::ScriptedMessages messages;
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        // The edit button works on the current record of the item query, so the item must be
        // located first.
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
        // The inner handler is registered before the click, which opens the item editor and
        // returns only once it has closed. The form type is spelled out because it cannot be
        // deduced from a lambda.
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [](TF_Compra_Direta_Altera_Item& item) {
            typeInto(item.DBEdit2, QStringLiteral("5"));
            EXPECT_EQ(item.DBText2->text(), QStringLiteral("1.000,00"));
            item.B_Grava->click();
        });
        s.b_modifica->click();
        // (200 + 1,000) less 10 %, plus 50 of freight; the header waits for its own save.
        EXPECT_DOUBLE_EQ(s.Q_Ordem_Compra.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 1130);
        EXPECT_EQ(s.lblValorTotal->text(), QStringLiteral("1.130,00"));
        EXPECT_EQ(s.Q_Ordem_Compra.state(), db::DataSetState::Edit);
        s.reject();
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(firstRow("SELECT QUANTIDADE, VALOR_TOTAL FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = 502", u'/'),
              "5.0/1000.0");
    // The item was saved on its own, but the new total lived only in the header's dataset and was
    // dropped by reject. The stored total therefore stays at 950 although the items now add up to
    // 1200.
    EXPECT_DOUBLE_EQ(stored("VALOR_TOTAL"), 950);
}

TEST_F(OrderScreen, itemsAreDeletedByTheirOwnKey)
{
    // The same material twice in one order; the second line goes, the first stays with its lot.
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                        " CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (504, 2025, 1, 10, 1, 5, 5)"));
    ui::ScriptedMessages messages;
    // Answers are used in the order they are queued, one for each message: the first click gets No
    // and the second gets Yes.
    messages.answer(ui::Button::No).answer(ui::Button::Yes);
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {504}));
        s.b_exclui->click();   // No: nothing happens
        EXPECT_EQ(s.Q_Item_Compra.recordCount(), 3);
        s.b_exclui->click();   // Yes
        EXPECT_EQ(s.Q_Item_Compra.recordCount(), 2);
        // Back to (200 + 800) less 10 %, plus 50. If the deleted line's 5.00 still counted, the
        // total would be 954.50.
        EXPECT_DOUBLE_EQ(s.Q_Ordem_Compra.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 950);
        s.reject();
    });
    EXPECT_EQ(messages.texts(), (QStringList{purchase::msg::excluirRegistro, purchase::msg::excluirRegistro}));
    // A delete by order and material would have taken 501 as well, since both lines carry the same
    // material.
    EXPECT_EQ(rows("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1 ORDER BY 1").join(u','),
              "501,502");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__LOTE_VALIDADE WHERE ID_ITEM_COMPRA = 501"), "1");
}

// A cost distribution row that refers to the item blocks the deletion before any question is
// asked. An item without one is deleted after the usual confirmation, together with its lots.
TEST_F(OrderScreen, itemDeletionTakesItsLotsAndStopsAtACostDistribution)
{
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA_CUSTO VALUES (1, 502, NULL, 7, 800)"));
    ui::ScriptedMessages messages;
    // OK closes the warning for item 502, and Yes confirms the deletion of item 501.
    messages.answer(ui::Button::OK).answer(ui::Button::Yes);
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
        s.b_exclui->click();
        // Exactly one message means the warning took the place of the confirmation. It is asserted
        // because last() is read next.
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().caption, purchase::msg::advertencia);
        EXPECT_EQ(messages.last().text, purchase::msg::distribuicaoCusto);
        ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
        s.b_exclui->click();
        s.reject();
    });
    EXPECT_EQ(rows("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1 ORDER BY 1").join(u','), "502");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__LOTE_VALIDADE"), "0");
}

// An item the database keeps (an entry note received it) is refused; the grid then shows every item as
// stored, on the item the buyer chose, and trying again deletes nothing else.
TEST_F(OrderScreen, aRefusedItemDeletionLeavesTheGridAsStoredOnTheSameItem)
{
    // Both items get a line in an entry note, so whichever one is tried, the refusal comes from
    // the database and not from a check in the screen.
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                        " NUMERO_NOTA) VALUES (1, 1, 100, 55);"
                        "INSERT INTO ORVIK_MAT__ITEM_NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIA, ID_ITEM_COMPRA,"
                        " CODIGO_MATERIAL, QUANTIDADE) VALUES (1, 1, 501, 10, 1), (1, 2, 502, 20, 1)"));
    ui::ScriptedMessages messages;
    // Reads the first column from the grid's model, which is what the buyer sees, not the query
    // behind it. A row that vanished from the display alone would be noticed.
    const auto shownMaterials = [](TF_Compra_Direta_Altera& s) {
        QStringList out;
        QAbstractItemModel* m = s.DBGrid1->model();
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->data(m->index(row, 0)).toString();
        return out;
    };
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        const QStringList before = shownMaterials(s);
        ASSERT_EQ(before.size(), 2);
        // Going back to 502 after 501 shows that no earlier attempt was left waiting: a pending
        // delete would go out with the next one and change the rows or the position.
        for (int id : {502, 501, 502}) {
            ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {id}));
            messages.answer(ui::Button::Yes);
            s.DBGrid1->setFocus();
            QTest::keyClick(s.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(shownMaterials(s), before) << id;
            EXPECT_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asInteger(), id);
            // Record numbers start at 1 and grid rows at 0.
            EXPECT_EQ(s.DBGrid1->currentIndex().row(), s.Q_Item_Compra.recNo() - 1) << id;
        }
        s.reject();
    });
    // Two messages for each of the three attempts, the confirmation and then the refusal.
    EXPECT_EQ(messages.texts().size(), 6) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1 ORDER BY 1").join(u','),
              "501,502");
    // The lot of 501 is back as well, so a refused item does not lose its dependent rows.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__LOTE_VALIDADE WHERE ID_ITEM_COMPRA = 501"), "1");
}

// With the approval setting at 0 a new item starts as approved; at 1 or NULL the field stays
// empty. The second half adds an item through the editor, where material 30 is refused on leaving
// the field and material 20 is accepted.
TEST_F(OrderScreen, newItemsTakeTheirDefaultsAndOnlyDirectPurchaseMaterials)
{
    const struct {
        const char* approvalSetting;
        QVariant expected;
    } approvals[] = {{"0", 1}, {"1", QVariant()}, {"NULL", QVariant()}};
    for (const auto& c : approvals) {
        // The setting is placed in the SQL as plain text, so the third case stores a real NULL and
        // not a string.
        exec(QStringLiteral("UPDATE ORVIK__CONFIG_ORVIK SET UTILIZA_APROVACAO_ORDEM_COMPRA = %1")
                 .arg(QString::fromLatin1(c.approvalSetting)));
        // A new screen for each setting, built after the update, so no value read for an earlier
        // case can carry over. It is never shown, so its queries are given their parameters and
        // opened by hand.
        TF_Compra_Direta_Altera s;
        s.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        s.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(1);
        s.Q_Ordem_Compra.open();
        s.Q_Item_Compra.paramByName(QStringLiteral("ANO_ORDEM")).setAsInteger(2025);
        s.Q_Item_Compra.paramByName(QStringLiteral("NUMERO_ORDEM")).setAsInteger(1);
        s.Q_Item_Compra.open();
        s.Q_Item_Compra.append();
        const auto f = [&](const char* name) { return s.Q_Item_Compra.fieldByName(QString::fromLatin1(name)).value(); };
        EXPECT_EQ(f("APROVADO"), c.expected) << c.approvalSetting;
        // The key is assigned at append, before any post, and lies above the highest item key used
        // so far.
        EXPECT_GT(f("ID_ITEM_COMPRA").toDouble(), 503);
        EXPECT_EQ(f("TIPO_APLICACAO").toString(), QStringLiteral("E"));
        EXPECT_EQ(f("NUMERO_ORDEM_COMPRA").toInt(), 1);
        s.Q_Item_Compra.cancel();
    }

    // The loop left the setting at NULL. It goes back to 0 so that the item added below is stored
    // with APROVADO at 1.
    exec(QStringLiteral("UPDATE ORVIK__CONFIG_ORVIK SET UTILIZA_APROVACAO_ORDEM_COMPRA = 0"));
    ui::ScriptedMessages messages;
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        whenShown<TF_Compra_Direta_Altera_Item>(F_Compra_Direta_Altera_Item, [&](TF_Compra_Direta_Altera_Item& item) {
            typeInto(item.DBEdit1, QStringLiteral("30"));
            EXPECT_EQ(messages.texts(), QStringList{purchase::msg::materialInvalidoItem});
            EXPECT_TRUE(item.DBEdit1->hasFocus());
            typeInto(item.DBEdit1, QStringLiteral("20"));
            typeInto(item.DBEdit2, QStringLiteral("2"));
            typeInto(item.DBEdit3, QStringLiteral("7"));
            item.B_Grava->click();
        });
        s.b_adiciona->click();
        // Rejecting the order does not take the new item back, because the item editor has already
        // saved it.
        s.reject();
    });
    // Two units at 7 give 14.0. The user name comes from the login, not from anything typed.
    EXPECT_EQ(firstRow("SELECT CODIGO_MATERIAL, VALOR_TOTAL, USUARIO, APROVADO"
                       " FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA > 503", u'/'),
              "20/14.0/COMPRADOR/1");
}

// The sizes 3 + 2 make 5 pieces, and the destination "1,2" names two warehouses, so the line
// totals 10 and the item's quantity becomes 10.
TEST_F(OrderScreen, aQuantityLineCountsItsSizesOncePerDestination)
{
    ui::ScriptedMessages messages;
    TF_Compra_Direta_Altera s;
    s.Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
    s.Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(1);
    s.Q_Ordem_Compra.open();
    s.Q_Item_Compra.paramByName(QStringLiteral("ANO_ORDEM")).setAsInteger(2025);
    s.Q_Item_Compra.paramByName(QStringLiteral("NUMERO_ORDEM")).setAsInteger(1);
    s.Q_Item_Compra.open();
    ASSERT_TRUE(s.Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {501}));
    // The item must be in edit state because posting a size line writes the new quantity into it.
    s.Q_Item_Compra.edit();
    s.Q_Item_Compra_Grade.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(501);
    s.Q_Item_Compra_Grade.open();
    // Starts from zero so that the 10 expected in the item comes from this line alone.
    s.quantidadeTotalGrade = 0;

    db::Query& g = s.Q_Item_Compra_Grade;
    g.append();
    g.fieldByName(QStringLiteral("T1")).setValue(3);
    g.fieldByName(QStringLiteral("T2")).setValue(2);
    g.fieldByName(QStringLiteral("DESTINO")).setValue(QStringLiteral("1,,2"));
    // The refusal happens before the post, so the new line stays open with its sizes. Only the
    // destination has to be corrected for the second post to succeed.
    EXPECT_THROW(g.post(), db::Abort);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Destino  não é válido.")});
    EXPECT_EQ(messages.last().kind, ui::MsgKind::Information);
    g.fieldByName(QStringLiteral("DESTINO")).setValue(QStringLiteral("1,2"));
    g.post();
    EXPECT_DOUBLE_EQ(g.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 5);
    EXPECT_DOUBLE_EQ(g.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).asFloat(), 10);
    EXPECT_DOUBLE_EQ(s.Q_Item_Compra.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 10);
    // The line is written at once, before the item is saved.
    EXPECT_EQ(firstRow("SELECT T1, T2, DESTINO FROM ORVIK_MAT__ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA = 501", u'/'),
              "3.0/2.0/1,2");
    // Drops the item's new quantity, while the size line remains stored.
    s.Q_Item_Compra.cancel();
}

// Three stages: a user without the right, a deletion the database blocks, and one that succeeds.
// Each has its own message recorder in its own block, so the texts of one stage do not mix with
// the next.
TEST_F(OrderScreen, deletingTheOrderNeedsTheRightAndIsAllOrNothing)
{
    // Switches the session to a user who may not delete. The right is checked first, so the only
    // message is the refusal and no confirmation is asked.
    open(QStringLiteral("SEM_EXCLUSAO"));
    {
        ui::ScriptedMessages messages;
        edit(1, [&](TF_Compra_Direta_Altera& s) {
            s.DBEdit7->setFocus();
            // From a header field Ctrl+Delete means the whole order, while from the item grid it
            // means the current item.
            QTest::keyClick(s.DBEdit7, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_TRUE(s.isVisible());
            s.reject();
        });
        EXPECT_EQ(messages.texts(), QStringList{purchase::msg::semDireito});
    }
    open(QStringLiteral("COMPRADOR"));
    exec(QStringLiteral("CREATE TRIGGER NO_DELETE_OC BEFORE DELETE ON ORVIK_MAT__ORDEM_COMPRA"
                        " BEGIN SELECT RAISE(ABORT, 'ordem bloqueada'); END"));
    {
        ui::ScriptedMessages messages;
        messages.answer(ui::Button::Yes);
        edit(1, [&](TF_Compra_Direta_Altera& s) {
            // B_Novo is the button that deletes the order, despite its name. After the failure the
            // screen is still open and in edit state.
            s.B_Novo->click();
            EXPECT_TRUE(s.isVisible());
            EXPECT_EQ(s.Q_Ordem_Compra.state(), db::DataSetState::Edit);
            s.reject();
        });
        EXPECT_EQ(messages.texts().first(), purchase::msg::excluirRegistro);
        EXPECT_NE(messages.texts().last().indexOf(QStringLiteral("ordem bloqueada")), -1);
    }
    // Items, schedule rows and lots in one string: 2/2/1 means the blocked deletion took none of
    // them.
    EXPECT_EQ(text("SELECT (SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1) || '/' ||"
                   " (SELECT COUNT(*) FROM ORVIK_MAT__PAGAMENTO_ORDEM) || '/' || (SELECT COUNT(*) FROM ORVIK_MAT__LOTE_VALIDADE)"),
              "2/2/1");
    exec(QStringLiteral("DROP TRIGGER NO_DELETE_OC"));
    {
        ui::ScriptedMessages messages;
        messages.answer(ui::Button::Yes);
        // No reject at the end here, because a successful deletion closes the screen by itself.
        edit(1, [&](TF_Compra_Direta_Altera& s) {
            s.B_Novo->click();
            EXPECT_FALSE(s.isVisible());
        });
        EXPECT_EQ(messages.texts(), QStringList{purchase::msg::excluirRegistro});
    }
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1"), "0");
}

TEST_F(OrderScreen, aConsultationLocksTheHeaderButNotTheItems)
{
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::No);
    // The checks inside the handler would pass unnoticed if the screen never opened, so the flag
    // is tested after the call.
    bool shown = false;
    // Wrapped in std::function so that the form type can be deduced from the argument.
    whenShown(F_Compra_Direta_Altera, std::function<void(TF_Compra_Direta_Altera&)>([&](TF_Compra_Direta_Altera& s) {
        shown = true;
        // A Tag of 1 marks the screen as a consultation.
        EXPECT_EQ(s.Tag, 1);
        EXPECT_TRUE(s.DBEdit5->isReadOnly());
        EXPECT_TRUE(s.DBEdit7->isReadOnly());
        EXPECT_TRUE(s.DBEdit7->isEnabled());   // FOB: the freight rules enable it again, still read-only
        EXPECT_FALSE(s.DBDateEdit1->isEnabled());
        EXPECT_FALSE(s.DBMemo1->isEnabled());
        EXPECT_FALSE(s.AdrockDBRadioGroup1->button(0)->isEnabled());
        EXPECT_FALSE(s.b_adiciona->isEnabled());
        EXPECT_FALSE(s.B_Grava->isEnabled());
        EXPECT_TRUE(s.B_Sair->isEnabled());
        // The editors the screen owns are screens of their own, not locked with it.
        ASSERT_NE(F_Compra_Direta_Altera_Item, nullptr);
        EXPECT_TRUE(F_Compra_Direta_Altera_Item->B_Grava->isEnabled());
        EXPECT_TRUE(F_Compra_Direta_Altera_Item->B_Sair->isEnabled());
        EXPECT_TRUE(F_Compra_Direta_Altera_Item->rgAplicacao->isEnabled());
        EXPECT_TRUE(s.DBMemo2->isVisible());
        EXPECT_TRUE(s.DBDateEdit4->isVisible());   // company 1 updates its price table
        EXPECT_EQ(s.lblEmpenho->text(), QStringLiteral("&Empenho"));
        EXPECT_EQ(s.Edit1->text(), QStringLiteral("Ana"));

        // Typing into a read-only field must not reach the dataset, so the discount stays at 10.
        typeInto(s.DBEdit5, QStringLiteral("25"));
        EXPECT_DOUBLE_EQ(s.Q_Ordem_Compra.fieldByName(QStringLiteral("DESCONTO")).asFloat(), 10);

        // The items' keys still work from the grid.
        s.DBGrid1->setFocus();
        QTest::keyClick(s.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(messages.texts(), QStringList{purchase::msg::excluirRegistro});
        // Ctrl+S does nothing while the save button is locked.
        QTest::keyClick(s.DBGrid1, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(s.isVisible());
        // Escape closes without a question because nothing was changed. The prepared No was
        // already spent on the item deletion.
        QTest::keyClick(s.DBGrid1, Qt::Key_Escape);
        EXPECT_FALSE(s.isVisible());
    }));
    purchase::openOrderForConsultation(2025, 1);
    EXPECT_TRUE(shown);
    // The global pointer is cleared once the screen closes, so later code does not find a screen
    // that is gone.
    EXPECT_EQ(F_Compra_Direta_Altera, nullptr);
    EXPECT_EQ(messages.texts().size(), 1);   // the deletion question; no close question
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1"), "2");
    EXPECT_DOUBLE_EQ(stored("DESCONTO"), 10);
}

// A trainee (no update, no delete) opens an order for consultation: the keys that would change it say why
// they do nothing, and the buttons look disabled.
TEST_F(OrderScreen, aMissingRightIsToldByEveryKeyOfAConsultation)
{
    // The rows must exist before the login below, which opens the session for this user. NO_INSERT
    // is 0, yet the Insert key is refused too.
    exec(QStringLiteral("INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS, NO_INSERT, NO_UPDATE, NO_DELETE)"
                        " VALUES ('ESTAGIARIO', 0, 0, 1, 1);"
                        "INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('ESTAGIARIO', 1);"
                        "INSERT INTO ORVIK__USUARIO_PERMISSAO VALUES ('ESTAGIARIO', 'F_COMPRA_DIRETA_ALTERA', 'DELETE', 0);"));
    open(QStringLiteral("ESTAGIARIO"));
    ui::ScriptedMessages messages;
    whenShown(F_Compra_Direta_Altera, std::function<void(TF_Compra_Direta_Altera&)>([&](TF_Compra_Direta_Altera& s) {
        EXPECT_FALSE(s.b_adiciona->isEnabled());
        EXPECT_FALSE(s.b_exclui->isEnabled());
        s.DBEdit7->setFocus();
        // Ctrl+Delete on the header, then Insert, Alt+Enter and Ctrl+Delete on the grid: four
        // keys, each answered by the same refusal. No answers are queued, since no question is
        // expected.
        QTest::keyClick(s.DBEdit7, Qt::Key_Delete, Qt::ControlModifier);
        s.DBGrid1->setFocus();
        QTest::keyClick(s.DBGrid1, Qt::Key_Insert);
        QTest::keyClick(s.DBGrid1, Qt::Key_Return, Qt::AltModifier);
        QTest::keyClick(s.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_TRUE(s.isVisible());
        QTest::keyClick(s.DBGrid1, Qt::Key_Escape);
        EXPECT_FALSE(s.isVisible());
    }));
    purchase::openOrderForConsultation(2025, 1);
    EXPECT_EQ(messages.texts(), QStringList(4, purchase::msg::semDireito));
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1"), "2");
}

// The lookup button is disabled in a consultation, but F3 in the index field still opens the
// search and puts the chosen code into the dataset.
TEST_F(OrderScreen, f3OpensTheIndexLookupInAConsultation)
{
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::No);   // leave without saving the new index
    whenShown(F_Compra_Direta_Altera, std::function<void(TF_Compra_Direta_Altera&)>([&](TF_Compra_Direta_Altera& s) {
        EXPECT_FALSE(s.b_indice->isEnabled());
        QString columns;
        // Queued before the key press because F3 does not return until the lookup closes; the
        // timer fires inside the lookup's own event loop. For the same reason the captured locals
        // are still alive when it runs.
        QTimer::singleShot(0, [&] {
            auto* lookup = qobject_cast<TF_PesquisaGlobal*>(QApplication::activeModalWidget());
            // Inside the lambda a failed assertion leaves only the lambda, not the whole test.
            ASSERT_NE(lookup, nullptr);
            for (int i = 0; i < lookup->Query.fieldCount(); ++i)
                columns += lookup->Query.field(i).fieldName() + QLatin1Char(';');
            ASSERT_TRUE(lookup->Query.locate({QStringLiteral("Código")}, {2}));
            lookup->B_OK->click();
        });
        s.DBEdit17->setFocus();
        QTest::keyClick(s.DBEdit17, Qt::Key_F3);
        EXPECT_EQ(columns, QStringLiteral("Descrição;Código;"));
        EXPECT_EQ(s.Q_Ordem_Compra.fieldByName(QStringLiteral("CODIGO_INDICE")).asInteger(), 2);
        EXPECT_EQ(s.lblIndice->text(), QStringLiteral("Dolar"));
        // The new index counts as a change even in a consultation, so closing asks whether to
        // save. The prepared No leaves index 1 in the table.
        s.B_Sair->click();
    }));
    purchase::openOrderForConsultation(2025, 1);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    EXPECT_DOUBLE_EQ(stored("CODIGO_INDICE"), 1);
}

TEST_F(OrderScreen, closingWarnsOfAScheduleBelowAHundredPercentEvenWhenItStaysOpen)
{
    // Lowering the 40 % instalment to 30 takes ten points off a complete schedule.
    exec(QStringLiteral("UPDATE ORVIK_MAT__PAGAMENTO_ORDEM SET PERCENTUAL_PAGAMENTO = 30 WHERE PERCENTUAL_PAGAMENTO = 40"));
    ui::ScriptedMessages messages;
    // Cancel answers the first save question, OK the warning, and No the second question. The
    // warning that follows the second question has no answer queued.
    messages.answer(ui::Button::Cancel).answer(ui::Button::OK).answer(ui::Button::No);
    edit(1, [&](TF_Compra_Direta_Altera& s) {
        typeInto(s.DBEdit7, QStringLiteral("80"));
        // Cancel keeps the screen open, and the schedule warning appears all the same. The second
        // click, answered with No, closes it and drops the freight of 80.
        s.B_Sair->click();
        EXPECT_TRUE(s.isVisible());
        s.B_Sair->click();
        EXPECT_FALSE(s.isVisible());
    });
    const QString question = QStringLiteral("Dados alterados. Deseja gravar o registro?");
    EXPECT_EQ(messages.texts(), (QStringList{question, purchase::msg::percentualPagamento, question,
                                             purchase::msg::percentualPagamento}));
    EXPECT_DOUBLE_EQ(stored("FRETE"), 50);
}

// Opening a CIF order already clears its carrier and freight in the dataset. Closing therefore
// asks to save although nobody typed anything, and Yes stores the cleared values.
TEST_F(OrderScreen, aCifOrderLosesItsCarrierAndAnOrderOfAnotherCompanyIsNeverOpened)
{
    exec(QStringLiteral("UPDATE ORVIK_MAT__ORDEM_COMPRA SET TIPO_FRETE = 'C' WHERE NUMERO_ORDEM_COMPRA = 1"));
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes);
    whenShown(F_Compra_Direta_Altera, std::function<void(TF_Compra_Direta_Altera&)>([&](TF_Compra_Direta_Altera& s) {
        EXPECT_FALSE(s.DBEdit13->isEnabled());
        EXPECT_FALSE(s.Label20->isVisible());
        s.B_Sair->click();
    }));
    purchase::openOrderForConsultation(2025, 1);
    EXPECT_EQ(messages.texts().first(), QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    // Nothing before the slash stands for a null carrier, and the freight has gone to zero.
    EXPECT_EQ(firstRow("SELECT SEQUENCIAL_TRANSPORTADORA, FRETE FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1", u'/'),
              "/0.0");

    // This user does not work in the order's company. The refusal is thrown before a screen is
    // created, so the global pointer stays null.
    open(QStringLiteral("FILIAL"));
    EXPECT_THROW(purchase::openOrderForConsultation(2025, 1), host::OrderAccessDenied);
    EXPECT_EQ(F_Compra_Direta_Altera, nullptr);
}

} // namespace
