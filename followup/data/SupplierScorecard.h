#pragma once
// How reliable each supplier is over a period: on-time delivery against the first promise, days late,
// moves of the expected date and today's pending value by days overdue. One statement for both engines,
// shared by the overview's measure columns and chart, and by followup-cli scorecard.
#include <QDate>
#include <QStringList>
#include <vector>

namespace db { class Query; }

namespace followup {

// Which orders count: those emitted in [from, to] by the company (0 = every permitted one) to the
// supplier (0 = all; with headOffice, every supplier of its head office), as the overview chooses them.
struct ScorecardFilter {
    double company = 0;
    double supplier = 0;
    bool headOffice = false;
    QDate from, to;
};

// A measure column: its field, the caption the screens and files show, its display format.
struct ScorecardColumn {
    const char* field;
    const char* caption;
    const char* format;
};
// The measures in the order the statement returns them (after CODIGO_FORNECEDOR and RAZAO_SOCIAL).
const std::vector<ScorecardColumn>& scorecardColumns();
// The aging buckets' fields, from "not yet due" to "over 60 days".
const std::vector<ScorecardColumn>& agingColumns();

// One row per supplier with orders in the period, in supplier code order.
QStringList scorecardSql();
void prepareScorecard(db::Query& query);
void bindScorecard(db::Query& query, const ScorecardFilter& filter);

// The overview's per-supplier totals with the measures beside them. The measures are computed only when
// bound as wanted; otherwise their columns are empty and the statement costs what the totals cost.
QStringList supplierTotalsWithScorecardSql();
void prepareSupplierTotalsWithScorecard(db::Query& query);
void bindScorecardPeriod(db::Query& query, const QDate& from, const QDate& to, bool wanted);

// Display formats and captions of the measure fields present in the dataset.
void setScorecardFormats(db::Query& query);

} // namespace followup
