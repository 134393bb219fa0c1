#pragma once
// Future partial deliveries of purchase items: how much of an item is expected on which date, never more
// in total than the item's ordered quantity. Shared by the detail screen and the command-line tool: the same
// statements, the same rule, and every change written at once inside one write transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Query;
class UpdateSql;
} // namespace db
namespace host {
enum class Right;
} // namespace host

namespace followup {

// "A soma das quantidades não pode ultrapassar a quantidade de itens de Compra!"
QString deliveryExceedsMessage();
// The refusal of a zero, negative or missing quantity.
QString deliveryQuantityMessage();
// Why a delivery date cannot be stored (none, or outside 01/01/1900 to 31/12/2199); empty when it can.
QString deliveryDateProblem(const QDate& date);

// The delivery rows of one order's items, in item order (a grid shows under each item its own rows).
QStringList futureDeliveriesSql();
void prepareFutureDeliveries(db::Query& query);
// Binds the order (after the access check); the caller opens.
void bindFutureDeliveries(db::Query& query, double year, double number);
void setFutureDeliveryFormats(db::Query& query);
// Insert, modify (by the old key) and delete (by the old key) of one row.
void prepareFutureDeliveryWrites(db::UpdateSql& update);

// The rule: a row of `quantity` fits when the item's stored deliveries plus it stay within the ordered
// quantity. When a stored row changes, `stored` still holds its old quantity, which the change replaces.
bool deliveryFits(double stored, double ordered, double quantity, std::optional<double> oldQuantity);

// Writes one delivery change of an item (`kind`: adding, changing or removing a row): in one write
// transaction the item is locked (so two users adding to the same item queue behind each other), the user's
// access to the item's order and right to that kind of change on the detail screen are checked, then, when
// `check` is set, the rule against what is stored, and finally `write` runs; all of it commits together.
// Throws host::OrderAccessDenied, host::RightDenied, db::DatabaseError(deliveryExceedsMessage()) or the
// write's failure, with nothing written.
void writeDelivery(host::Right kind, double idItemCompra, double quantity, std::optional<double> oldQuantity, bool check,
                   const std::function<void()>& write);

// The commands' side.
// Each item of an order with its deliveries (items without deliveries show once with empty delivery
// columns). The order's access is checked first.
void openOrderDeliveries(db::Query& query, double year, double number);
// Adds a delivery to an item of the order after the rule; returns its key. DatabaseError when the item is
// not one of the order's or the quantity is not above zero.
double addDelivery(double year, double number, double idItemCompra, double quantity, const QDate& date);
// Removes a delivery of one of the order's items; DatabaseError when there is no such delivery.
void removeDelivery(double year, double number, double idEntregaFutura);

} // namespace followup
