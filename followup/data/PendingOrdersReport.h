#pragma once
// The two printed layouts of the pending-orders report: synthetic (one line per order) and analytic (one
// line per pending item line), over the rows of the report's statements. Shared by the report screen
// and the command-line tool.
#include "followup/data/ReportStatements.h"
#include "platform/report/QueryRows.h"
#include <QHash>
#include <memory>

class QImage;
namespace report { class Report; }

namespace followup {

// The report statement's rows, each field found by name once: the layouts read the same few fields of
// every row many times (texts, totals, group breaks). The query must stay open while they are used.
class ReportRows : public report::QueryRows {
public:
    using QueryRows::QueryRows;
    QVariant value(const QString& field) const override;
    QString displayFormat(const QString& field) const override;
    db::FieldType fieldType(const QString& field) const override;

private:
    db::Field* find(const QString& field) const;
    mutable QHash<QString, db::Field*> fields_;
};

std::unique_ptr<report::Report> buildSyntheticReport();
std::unique_ptr<report::Report> buildAnalyticReport();

// The company logo of the page header (a null image leaves it empty).
void setReportLogo(report::Report& report, const QImage& logo);
// The logo stored for a company (null when it has none or the picture cannot be read).
QImage companyLogo(double company);
// Ticks the header check box of the situation chosen; the other two stay unticked.
void tickReportSituation(report::Report& report, ReportSituation situation);

} // namespace followup
