// The order's data rules on a real file: total, IPI, whole-order deletion, destination check.
#include "PurchaseFixture.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "purchase/PurchaseOrderData.h"

using namespace purchasetest;

namespace {

// Each row works out one rule. Six cuts of 10 % leave 1000 * 0.9^6 = 531.441, and the freight of
// 50 is added whole. For 15 % then 10 %, 200 becomes 170 and then 153, where a single cut of 25 %
// would give 150. In the last row the 50 % discount finds no items to reduce and leaves the
// freight at 12.5.
TEST(OrderTotal, discountsAreSuccessiveAndFreightComesAfterThem)
{
    // An empty pair of braces zero-fills the six discounts, so "no discount" means six times 0 %.
    const struct {
        const char* name;
        double items;
        std::array<double, 6> discounts;
        double freight;
        double expected;
    } cases[] = {
        {"six discounts of 10 %", 1000, {10, 10, 10, 10, 10, 10}, 50, 531.441 + 50},
        {"no discount", 1000, {}, 0, 1000},
        {"15 % then 10 %, not 25 %", 200, {15, 10, 0, 0, 0, 0}, 0, 153},
        {"freight alone", 0, {50, 0, 0, 0, 0, 0}, 12.5, 12.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(purchase::orderTotal(c.items, c.discounts, c.freight), c.expected, 1e-9) << c.name;
}

class OrderData : public PurchaseFixture {};

// The stored items of order 1 add up to 1000, and an order number without items gives 0 instead of
// an error. The IPI is not read from a column here: it is what remains of an item's total once its
// discounted price times its quantity is taken off. The whole order comes to 72, so item 501 adds
// nothing to it.
TEST_F(OrderData, itemsTotalAndIpiComeFromTheStoredItems)
{
    EXPECT_DOUBLE_EQ(purchase::itemsTotal({2025, 1}), 1000);
    EXPECT_DOUBLE_EQ(purchase::itemsTotal({2025, 99}), 0);
    // Item 502 carries IPI: its total is above its discounted value.
    exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA SET DESCONTO_PERCENTUAL = 10, VALOR_TOTAL = 792 WHERE ID_ITEM_COMPRA = 502"));
    // 200 - 200 * 10 % = 180 per unit, 720 for four: the rest of 792 is IPI.
    EXPECT_NEAR(purchase::orderIpi({2025, 1}), 72, 1e-9);
}

// The header query standing on one order in edit state, as the order screen holds it.
struct Header {
    db::Query q;
    // Held as a member because q is given its address: the statements must live as long as the
    // query that posts through them.
    db::UpdateSql upd;
    // Binds the key before open, since the SELECT is run with it, and enters edit state last, once
    // there is a record to edit. The year is fixed at 2025, so only the order number tells the
    // orders apart.
    explicit Header(double number)
    {
        purchase::prepareHeader(q);
        upd.modifySql = purchase::headerModifySql();
        upd.deleteSql = purchase::headerDeleteSql();
        q.setUpdateObject(&upd);
        q.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
        q.paramByName(QStringLiteral("numero_ordem")).setAsFloat(number);
        q.open();
        q.edit();
    }
};

// The deletion works from the open header query, so it takes the order's key from the record the
// screen stands on.
TEST_F(OrderData, deletingAnOrderRemovesScheduleLotsItemsAndHeader)
{
    Header h(1);
    purchase::deleteOrder(h.q);
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1"), "0");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1"), "0");
    // Counted without an order filter: the schedule and lot rows of the fixture must all belong to
    // order 1 for these two counts to reach zero.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__PAGAMENTO_ORDEM"), "0");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__LOTE_VALIDADE"), "0");
    // The other order is untouched.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 2"), "1");
}

// SQLite's ABORT undoes only the failing statement and leaves the transaction open. Rows that were
// already deleted from the other tables therefore come back only if deleteOrder rolls back itself.
TEST_F(OrderData, aFailingHeaderDeleteLeavesTheWholeOrder)
{
    exec(QStringLiteral("CREATE TRIGGER NO_DELETE_OC BEFORE DELETE ON ORVIK_MAT__ORDEM_COMPRA"
                        " BEGIN SELECT RAISE(ABORT, 'ordem bloqueada'); END"));
    Header h(1);
    // Caught by hand because the text matters as well as the throw: the database's own reason has
    // to reach the caller. FAIL returns from the test, so the counts below are checked only after
    // a real exception.
    try {
        purchase::deleteOrder(h.q);
        FAIL() << "the header delete should fail";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("ordem bloqueada")), -1) << e.what();
    }
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1"), "1");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 1"), "2");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__PAGAMENTO_ORDEM"), "2");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__LOTE_VALIDADE"), "1");
    // The header is still shown and editable, and nothing is left pending.
    EXPECT_EQ(h.q.state(), db::DataSetState::Edit);
    // A delete still pending here would go out with the next save of the header.
    EXPECT_FALSE(h.q.updatesPending());
    EXPECT_FALSE(db_->inTransaction());
}

// The check receives the warehouse lookup as a function, so the rules on commas and blanks can be
// followed apart from the SQL. Here the lookup is the real one, which is why an inactive warehouse
// counts as unknown.
TEST_F(OrderData, destinationsOfASizeGradeLine)
{
    db::Query warehouse;
    warehouse.setSql(purchase::warehouseSql());
    // Closed before the parameter changes, so that each piece of the list runs the SELECT again
    // with its own value.
    const auto exists = [&](const QString& piece) {
        warehouse.close();
        warehouse.paramByName(QStringLiteral("almoxarifado")).setAsString(piece);
        warehouse.open();
        return !warehouse.isEmpty();
    };
    const QString start = QStringLiteral("O campo destino não poderá inicializar-se com o caracter \",\" !");
    const QString end = QStringLiteral("O campo destino não poderá finalizar-se com o caracter \",\" !");
    // A refused list has count 0 even when some of its pieces are good, as in "1,9". Only an
    // unknown warehouse sets the information flag. In "1,,2" the commas at the ends are fine, so
    // the empty middle piece goes to the lookup and leaves two blanks in the message where its
    // name would stand.
    const struct {
        const char* destino;
        QString message;
        bool information;
        int count;
    } cases[] = {
        {"1", {}, false, 1},
        {"1,2", {}, false, 2},
        {"", QStringLiteral("Informe um destino válido !"), false, 0},
        {"   ", QStringLiteral("Informe um destino válido !"), false, 0},
        {",1", start, false, 0},
        {"1,", end, false, 0},
        {" 1,2,", end, false, 0},   // a blank in front does not hide the empty last destination
        {"1,,2", QStringLiteral("Destino  não é válido."), true, 0},
        {"1,9", QStringLiteral("Destino 9 não é válido."), true, 0},
        {"3", QStringLiteral("Destino 3 não é válido."), true, 0},   // inactive warehouse
    };
    for (const auto& c : cases) {
        const purchase::DestinationCheck r = purchase::checkDestination(QString::fromUtf8(c.destino), exists);
        EXPECT_EQ(r.message, c.message) << c.destino;
        EXPECT_EQ(r.information, c.information) << c.destino;
        EXPECT_EQ(r.count, c.count) << c.destino;
    }
}

// The size-grade editor needs both the setting at 1 and a selected item of type "P". A null
// setting counts as 0, and an empty type falls back to the plain item editor.
TEST(ItemEditorChoice, sizeGradeOnlyWhenInUseAndTheSelectedItemIsKeptBySizes)
{
    using purchase::ItemEditor;
    const struct {
        QVariant compraGrade;
        const char* selectedType;
        ItemEditor expected;
    } cases[] = {
        {QVariant(), "P", ItemEditor::Item},
        {0, "P", ItemEditor::Item},
        {1, "P", ItemEditor::SizeGrade},
        {1, "M", ItemEditor::Item},
        {1, "", ItemEditor::Item},
    };
    for (const auto& c : cases)
        EXPECT_EQ(purchase::chooseItemEditor(c.compraGrade, QString::fromLatin1(c.selectedType)), c.expected)
            << c.compraGrade.toString().toStdString() << " " << c.selectedType;
}

} // namespace
