#pragma once
// The follow-up's statements, shared by the screens and the command-line tool so both run the same SQL.
#include <QDate>
#include <QStringList>
#include <optional>

namespace db { class Query; }

namespace followup {

// Each prepare* gives a query its statement and declares the fields whose type the engine cannot tell
// (dates computed by MIN, DECODE or a UNION).

// Overview: one row per supplier with its sent and pending orders.
QStringList supplierTotalsSql();
void prepareSupplierTotals(db::Query& query);
// Overview: the companies the user may see plus "<Todos>".
QStringList companiesSql();
// Detail: one supplier's orders of a period, in the open, overdue and closed groups.
QStringList supplierOrdersSql();
void prepareSupplierOrders(db::Query& query);
// Detail: the approved items of one order.
QStringList orderItemsSql();
void prepareOrderItems(db::Query& query);
// The index conversion factor of the order aliased O (1 when its index has no conversion).
QString orderFactorSql();
// Conditions on the order aliased O that the overview's filters make: the company (:CODIGO_EMPRESA, 0 =
// every one), only permitted companies, and the supplier (:FORNECEDOR, 0 = all) or, with :MATRIZ = 1,
// every supplier of its head office. Each line starts with AND.
QStringList orderChoiceSql();
// One order's index conversion factor, as the lists compute it (binds ano, numero).
QStringList conversionFactorSql();
// Runs it; nothing when there is no such order.
std::optional<double> conversionFactorOf(double year, double number);
// Detail: writes a new expected delivery date of an order.
QStringList expectedDateUpdateSql();

struct OverviewFilter {
    double company = 0;    // 0 = every permitted company
    double supplier = 0;   // 0 = every supplier
    double material = 0;   // 0 = every material
    bool headOffice = false;
};
void bindSupplierTotals(db::Query& query, const OverviewFilter& filter);

struct DetailFilter {
    double supplier = 0;
    double company = 0;
    double material = 0;
    QDate from, to;
    bool overdue = true, open = true, closed = false;
};
void bindSupplierOrders(db::Query& query, const DetailFilter& filter);
void bindOrderItems(db::Query& query, double year, double number, double conversion, double material);

// Display formats the screens and reports use for these datasets.
void setSupplierTotalsFormats(db::Query& query);
void setOrderListFormats(db::Query& query);
void setItemFormats(db::Query& query);

} // namespace followup
