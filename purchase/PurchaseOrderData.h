#pragma once
// The order screen's statements and the rules on its data that need no window: the order total, the
// whole-order deletion, the destination check of a size-grade line and the choice of the item editor.
// Shared by the screens and by tests, so both run the same SQL.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

namespace db {
class Query;
}

namespace purchase {

struct OrderKey {
    double year = 0;
    double number = 0;
};

// --- header ---------------------------------------------------------------------------------------
QStringList headerSql();                 // the order with its descriptions (:ano_ordem, :numero_ordem)
QStringList headerModifySql();
QStringList headerDeleteSql();
// Prepares the header query, its update object statements and the computed fields' types.
void prepareHeader(db::Query& query);
void setHeaderFormats(db::Query& query);

// --- items, size grade, stock -----------------------------------------------------------------------
QStringList itemsSql();                  // :ANO_ORDEM, :NUMERO_ORDEM
QStringList itemModifySql();
QStringList itemInsertSql();
QStringList itemDeleteSql();
void setItemFormats(db::Query& query);
QStringList gradeSql();                  // quantity lines of :ID_ITEM_COMPRA
QStringList gradeModifySql();
QStringList gradeInsertSql();
QStringList gradeDeleteSql();
void prepareGrade(db::Query& query);
QStringList stockSql();                  // stock and sales of up to 15 products (:P1 ... :P15)
void prepareStock(db::Query& query);
QStringList warehouseSql();              // :almoxarifado
QStringList sizesOfMaterialSql();        // :codigo_material

// --- rules ------------------------------------------------------------------------------------------
// The stored items' total of an order (0 when it has none).
double itemsTotal(const OrderKey& order);
// Successive discounts (percent, null as 0) on the items' total, then the freight added.
double orderTotal(double itemsTotal, const std::array<double, 6>& discounts, double freight);
// An item's VALOR_TOTAL from its quantity, unit price, successive discounts and IPI (and the surcharge,
// which size-grade items do not have), into the item's edit buffer.
void computeItemTotal(db::Query& item, bool sizeGrade);
// The order's IPI: its items' total minus their value net of the three item discounts.
double orderIpi(const OrderKey& order);
// Sets the stored quantity of a size-grade item to what its stored quantity lines add up to (each line's
// sizes times its destinations) and its stored total to match, at its stored price, discounts and IPI.
// Runs in the caller's transaction, with the line changes it follows. Returns the quantity.
double storeSizeGradeQuantity(double idItemCompra);

// Deletes the order with its schedule, its items' lots and its items, and the header through the header
// query's update object, all in one transaction: either the whole order is gone or nothing changed.
// The header query must stand on the order. On failure the header's cached change is cancelled, the
// header is back in edit state and the error continues.
void deleteOrder(db::Query& header);

// Whether an item of this material may be bought directly (the material exists and is bought "DI").
bool isDirectPurchaseMaterial(double material);
// Whether the item has a cost distribution (it must be removed before the item).
bool hasCostDistribution(double idItemCompra);

// The destination check of a size-grade line. Empty message when valid; otherwise the message and the
// kind of box it is shown in. warehouseExists answers for one piece of the list.
struct DestinationCheck {
    QString message;
    bool information = false;   // "Destino X não é válido." is an information box, the others errors
    int count = 0;              // number of destinations when valid
};
DestinationCheck checkDestination(const QString& destino, const std::function<bool(const QString&)>& warehouseExists);

// Which editor an item operation opens.
enum class ItemEditor { Item, SizeGrade };
ItemEditor chooseItemEditor(const QVariant& compraGrade, const QString& selectedTipoMaterial);

// Texts the order screens show.
namespace msg {
extern const QString semDireito;
extern const QString excluirRegistro;
extern const QString transportadoraInativa;
extern const QString percentualPagamento;
extern const QString materialInvalido;
extern const QString distribuicaoCusto;
extern const QString advertencia;
extern const QString materialInvalidoItem;
extern const QString aplicacaoDireta;
extern const QString loteDivergente;
extern const QString dadosAlterados;
} // namespace msg

} // namespace purchase
