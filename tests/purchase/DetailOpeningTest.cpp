// The detail opens the order for consultation and shows what the order screen kept once it closes.
#include "PurchaseFixture.h"
#include "tests/common/FixedSelection.h"
#include "followup/data/FollowUpStatements.h"
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace purchasetest;

namespace {

// Runs one round trip between two screens: the detail lists a supplier's orders, a double click
// opens the order screen, an item is deleted there and the change saved on closing. The stored
// order and the detail's own queries are then compared with the new total.
class DetailOpening : public PurchaseFixture {};

TEST_F(DetailOpening, theDetailReloadsTheOrderTheScreenChanged)
{
    followuptest::FixedSelection supplier;
    supplier.supplierCode = 100;
    TF_Detalhe_Follow_up detail(supplier);
    // The date edits and the filter below carry the same supplier and period, so screen and query
    // describe the same orders.
    detail.Data->setDate(QDate(2025, 1, 1));
    detail.DataFinal->setDate(QDate(2025, 12, 31));
    followup::DetailFilter filter;
    filter.supplier = 100;
    filter.from = QDate(2025, 1, 1);
    filter.to = QDate(2025, 12, 31);
    filter.closed = true;
    followup::bindSupplierOrders(detail.Q_Fornecedor, filter);
    detail.Q_Fornecedor.open();
    detail.loadItemsOfFirstOrder();
    ASSERT_FALSE(detail.Q_Fornecedor.isEmpty());
    // This is the total before the change; the 230 expected at the end can only come from a fresh
    // read.
    EXPECT_DOUBLE_EQ(detail.Q_Fornecedor.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 950);
    ASSERT_TRUE(detail.B_Pedido->isEnabled());

    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes).answer(ui::Button::Yes);   // delete the item, then save the header
    // A double click on the orders grid opens the order like the button.
    detail.show();
    QApplication::setActiveWindow(&detail);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&detail));
    ui::TableView* view = detail.cxGrid3DBTableView1;
    bool shown = false;
    // Queued before the double click, because the click returns only after the order screen
    // closes; the lambda runs inside that screen's event loop.
    QTimer::singleShot(0, [&] {
        TF_Compra_Direta_Altera* s = F_Compra_Direta_Altera;
        // A failed assertion here leaves only the lambda, so `shown` stays false and the check
        // after the click fails too.
        ASSERT_NE(s, nullptr);
        shown = true;
        QApplication::setActiveWindow(s);
        ASSERT_TRUE(QTest::qWaitForWindowActive(s));
        // Makes item 502 the current record, the one Ctrl+Delete acts on.
        ASSERT_TRUE(s->Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {502}));
        s->DBGrid1->setFocus();
        QTest::keyClick(s->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(s->DBGrid1, Qt::Key_Escape);
        // If Escape left the screen open, the double click would never return.
        if (s->isVisible())
            s->reject();
    });
    // visualRect gives viewport coordinates, so the click goes to the viewport, on row 0, column
    // 2.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 2)).center());
    EXPECT_TRUE(shown);
    EXPECT_EQ(messages.texts(), (QStringList{purchase::msg::excluirRegistro,
                                             QStringLiteral("Dados alterados. Deseja gravar o registro?")}));
    // Reads the tables directly, so the save is proved apart from what the detail displays.
    EXPECT_EQ(firstRow("SELECT VALOR_TOTAL, (SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1)"
                       " FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1", u'/'), "230.0/1");
    // 200 of items less 10 %, plus 50 of freight, saved through the close question and read again.
    EXPECT_DOUBLE_EQ(detail.Q_Fornecedor.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 230);
    EXPECT_EQ(detail.Q_Materiais.recordCount(), 1);
}

} // namespace
