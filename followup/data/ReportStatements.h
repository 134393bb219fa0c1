#pragma once
// The pending-orders report's statements, shared by its screen and the command-line tool.
#include <QStringList>
#include <QVariant>

namespace db { class Query; }

namespace followup {

// The companies the session may use, plus 0 "<Todas>".
QStringList reportCompaniesSql();
// One row per pending order (synthetic) or per pending item line (analytic).
QStringList syntheticReportSql();
QStringList analyticReportSql();
void prepareSyntheticReport(db::Query& query);
void prepareAnalyticReport(db::Query& query);

// Which pending orders: the values of the screen's situation choice.
enum class ReportSituation { Overdue = 0, Open = 1, Both = 2 };

struct ReportFilter {
    double company = 0;    // 0 = every company the session may use
    double supplier = 0;   // 0 = every supplier
    ReportSituation situation = ReportSituation::Both;
};
void bindReport(db::Query& query, const ReportFilter& filter);

// The supplier's name, or a null value when no supplier has that code.
QVariant supplierName(double code);

} // namespace followup
