#pragma once
// The supplier measures drawn by the report engine: pending value by days overdue and on-time delivery of
// the largest suppliers, as bars. The engine rather than a chart library: the same page of drawing commands
// fills the overview's chart panel, the preview, the printer and PDF files (followup-cli scorecard --format
// pdf) with the reports' fonts, and the bars' sizes can be read back from it; two bar charts need no more.
#include <QDate>
#include <QRectF>
#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace db { class Query; }
namespace report { class Band; class Report; class RowSource; }

namespace followup {

struct ScorecardChartData {
    std::array<double, 5> aging{};   // pending value: not yet due, 1-7, 8-30, 31-60, over 60 days
    struct Supplier {
        QString name;
        double value = 0;     // value of its orders in the period
        double onTime = 0;    // on-time delivery by quantity, %
        bool measured = false;   // false: no line was due or received yet
    };
    std::vector<Supplier> top;   // by value, largest first
};

// How many suppliers the on-time chart shows.
constexpr int kChartSuppliers = 10;

// Reads every row of an open dataset holding the measure fields (the scorecard or the overview with its
// measures) without moving it.
ScorecardChartData chartDataOf(db::Query& query, int suppliers = kChartSuppliers);

// The two charts side by side in an area of a band (mm). Bars are named "barraAtraso0".."barraAtraso4"
// and "barraFornecedor0".. in the order drawn.
void addScorecardCharts(report::Band& band, const ScorecardChartData& data, const QRectF& area);

// A page holding only the charts, of the given size in millimetres (the overview's panel).
std::unique_ptr<report::Report> buildScorecardChartPage(const ScorecardChartData& data, double width, double height);

struct ScorecardHeading {
    QString company;    // "1 - Alfa" or "0 - Todas"
    QString supplier;   // "100 - Alpha" or "0 - <Todos>"
    QDate from, to;
};

// The printed report (A4 landscape): heading, the charts, then one line per supplier of rows (a dataset
// with the measure fields), and the page footer of the follow-up's reports.
std::unique_ptr<report::Report> buildScorecardReport(const ScorecardChartData& data, const ScorecardHeading& heading,
                                                     report::RowSource* rows);

} // namespace followup
