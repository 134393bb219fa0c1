/*
 * Turns the rows of a supplier scorecard into two bar charts and a printed report. chartDataOf
 * first reduces the open dataset to plain numbers: pending value summed per aging bucket, and the
 * suppliers with the largest order value. addScorecardCharts draws those numbers into any band, so
 * the chart-only page and the full report share one drawing. The report then adds a table that
 * reads the dataset again through its row source, so the dataset must still be there when the
 * report prints. Positions and sizes are in millimetres, fonts in points.
 */
#include "followup/data/ScorecardReport.h"
#include "followup/data/SupplierScorecard.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/TextLayout.h"

#include <algorithm>

namespace followup {

namespace {

using report::Band;
using report::Font;

// Text alignment of labels and columns. kLeft also marks the columns that may wrap onto a second
// line in the printed table.
constexpr int kLeft = 0x0001, kRight = 0x0002;
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kPercent = QStringLiteral("#,0.00");
const QString kWhole = QStringLiteral("#,0");

Font font(double points, bool bold = false)
{
    Font f;
    f.pointSize = points;
    f.bold = bold;
    return f;
}

// From on time (green) to long overdue (dark red).
const QColor kAgingColors[] = {QColor(0, 128, 0), QColor(220, 170, 0), QColor(230, 120, 0), QColor(205, 55, 30),
                               QColor(140, 0, 0)};
const QColor kSupplierColor(49, 106, 197);
const QColor kTrackColor(228, 228, 228);

struct Bar {
    QString caption;   // left of the bar
    double fraction;   // of the longest bar's room, 0..1
    QString value;     // right of the bar
    QColor color;
    bool drawn;        // false: only the caption and the value
};

// The text cut with an ellipsis so that it fits the width.
QString fitted(const Font& f, QString text, double width)
{
    if (report::textWidth(f, text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("…");
    // Measured together with the ellipsis, so the result fits as a whole. When even the ellipsis
    // is wider than the space, the loop ends on an empty text and the ellipsis alone is returned.
    while (!text.isEmpty() && report::textWidth(f, text + ellipsis) > width)
        text.chop(1);
    return text + ellipsis;
}

// One bar chart: a title and one row per bar, in rect. Bars and their tracks are named prefix + row.
void barChart(Band& b, const QRectF& rect, const QString& title, const std::vector<Bar>& bars, double captionWidth,
              double valueWidth, const QString& prefix, bool tracks)
{
    const double titleHeight = 5;
    b.addLabel({rect.left(), rect.top(), rect.width(), 4}, title, font(8, true));
    // Returns before the row height is worked out, which divides by the number of bars.
    if (bars.empty()) {
        b.addLabel({rect.left(), rect.top() + titleHeight, rect.width(), 4}, QStringLiteral("Nenhuma ordem no período."),
                   font(7));
        return;
    }
    // Rows share the height under the title but grow to 6 mm at most: in 68 mm, 10 bars would get
    // 6.3 and are held to 6, while 20 bars get 3.15.
    const double rowHeight = std::min(6.0, (rect.height() - titleHeight) / double(bars.size()));
    // The 2 mm are a gap of 1 mm on either side of the bar. A chart 140 wide with a caption of 24
    // and a value of 26 leaves 88 for the longest bar.
    const double room = rect.width() - captionWidth - valueWidth - 2;
    const double left = rect.left() + captionWidth + 1;
    // Text shrinks with the row once that is lower than about 4.4 mm: a row of 6 keeps 7 points,
    // one of 3.15 gets about 5.
    const Font text = font(std::min(7.0, rowHeight * 1.6));
    // Texts sit in the middle of their row, beside the middle of the bar.
    const double textHeight = report::metricsOf(text).lineHeight;
    for (size_t k = 0; k < bars.size(); ++k) {
        const Bar& bar = bars[k];
        const double top = rect.top() + titleHeight + double(k) * rowHeight;
        // The bar takes the middle 70% of its row; a row of 6 mm holds a bar of 4.2 with 0.9 free
        // above and below.
        const double barTop = top + rowHeight * 0.15, barHeight = rowHeight * 0.7;
        const double textTop = top + (rowHeight - textHeight) / 2;
        b.addLabel({rect.left(), textTop, captionWidth, textHeight}, fitted(text, bar.caption, captionWidth - 1), text);
        // Added before the bar so that the bar is painted over it.
        if (tracks) {
            auto& track = b.add<report::Shape>({left, barTop, room, barHeight});
            track.name = QStringLiteral("trilho%1%2").arg(prefix).arg(k);
            track.pen = QColor();
            track.brush = kTrackColor;
        }
        // The clamp keeps a rate above 100% inside the track and turns a negative amount into no
        // bar at all. A zero width adds no shape, but the row keeps its number: if the second bar
        // is empty, the third is still named with 2.
        const double width = bar.drawn ? room * std::clamp(bar.fraction, 0.0, 1.0) : 0;
        if (width > 0) {
            auto& shape = b.add<report::Shape>({left, barTop, width, barHeight});
            shape.name = QStringLiteral("barra%1%2").arg(prefix).arg(k);
            shape.pen = QColor();
            shape.brush = bar.color;
        }
        // With tracks the values line up behind the full track; without them each follows the end
        // of its own bar.
        const double valueLeft = tracks ? left + room + 1 : left + width + 1;
        b.addLabel({valueLeft, textTop, valueWidth, textHeight}, bar.value, text);
    }
}

} // namespace

ScorecardChartData chartDataOf(db::Query& q, int suppliers)
{
    ScorecardChartData data;
    auto column = [&](const char* field) { return q.fieldByName(QString::fromLatin1(field)).index(); };
    std::vector<int> buckets;
    // aging has five places and is filled by position, so agingColumns() must not list more than
    // five columns, in the order of the buckets.
    for (const ScorecardColumn& c : agingColumns())
        buckets.push_back(column(c.field));
    const int code = column("CODIGO_FORNECEDOR"), name = column("RAZAO_SOCIAL"), value = column("VALOR_ORDENS"),
              onTime = column("PERC_QTDE_NO_PRAZO");
    std::vector<std::pair<qint64, ScorecardChartData::Supplier>> all;
    const int rows = q.recordCount();
    for (int row = 0; row < rows; ++row) {
        // Done before the test for orders in the period, so a supplier without any still adds its
        // pending value to the aging chart. A null amount adds 0.
        for (size_t k = 0; k < buckets.size(); ++k)
            data.aging[k] += q.valueAt(row, buckets[k]).toDouble();
        const QVariant v = q.valueAt(row, value);
        if (v.isNull())
            continue;   // no order in the period
        ScorecardChartData::Supplier s;
        s.name = QStringLiteral("%1 - %2").arg(q.valueAt(row, code).toLongLong()).arg(q.valueAt(row, name).toString());
        s.value = v.toDouble();
        const QVariant rate = q.valueAt(row, onTime);
        // A null rate also reads as 0, so this flag is what separates "nothing to measure" from a
        // true 0%.
        s.measured = !rate.isNull();
        s.onTime = rate.toDouble();
        all.emplace_back(q.valueAt(row, code).toLongLong(), s);
    }
    // Largest value first; the code settles ties, so both engines choose the same suppliers.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        // Values 500, 500 and 900 for codes 7, 3 and 9 come out as 9, 3, 7.
        return a.second.value != b.second.value ? a.second.value > b.second.value : a.first < b.first;
    });
    for (size_t k = 0; k < all.size() && int(k) < suppliers; ++k)
        data.top.push_back(all[k].second);
    return data;
}

void addScorecardCharts(Band& b, const ScorecardChartData& data, const QRectF& area)
{
    // Two equal halves with 6 mm between them; an area 286 wide gives 140 to each.
    const double half = (area.width() - 6) / 2;
    const double largest = *std::max_element(data.aging.begin(), data.aging.end());
    std::vector<Bar> aging;
    // Without any supplier or positive pending value the list stays empty and the chart shows its
    // "no orders" text. With suppliers but nothing pending, the five rows appear with 0 and no
    // bars, and the test on largest avoids dividing by zero.
    if (!data.top.empty() || largest > 0)
        for (size_t k = 0; k < data.aging.size(); ++k)
            aging.push_back({QString::fromUtf8(agingColumns()[k].caption), largest > 0 ? data.aging[k] / largest : 0,
                             db::formatNumber(data.aging[k], kMoney), kAgingColors[k], true});
    barChart(b, {area.left(), area.top(), half, area.height()}, QStringLiteral("Valor pendente por dias de atraso"), aging,
             24, 26, QStringLiteral("Atraso"), false);

    std::vector<Bar> suppliers;
    // An unmeasured supplier and one at 0% both show an empty track; the text beside it tells them
    // apart.
    for (const auto& s : data.top)
        suppliers.push_back({s.name, s.onTime / 100, s.measured ? db::formatNumber(s.onTime, kPercent) + QStringLiteral(" %")
                                                                : QStringLiteral("sem linhas avaliadas"),
                             kSupplierColor, s.measured});
    barChart(b, {area.left() + half + 6, area.top(), half, area.height()},
             QStringLiteral("Entrega no prazo (% da quantidade) dos maiores fornecedores"),
             suppliers, 48, 24, QStringLiteral("Fornecedor"), true);
}

std::unique_ptr<report::Report> buildScorecardChartPage(const ScorecardChartData& data, double width, double height)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("ppGraficoIndicadores"));
    r->page.paperWidth = width;
    r->page.paperHeight = height;
    r->page.marginTop = r->page.marginBottom = r->page.marginLeft = r->page.marginRight = 2;
    // Everything sits in the title band, as the page has no rows. The 4 mm are the two margins of
    // 2, so width and height must exceed that.
    r->titleBand.height = height - 4;
    addScorecardCharts(r->titleBand, data, {0, 0, width - 4, height - 4});
    return r;
}

std::unique_ptr<report::Report> buildScorecardReport(const ScorecardChartData& data, const ScorecardHeading& heading,
                                                     report::RowSource* rows)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("ppRelIndicadores"));
    r->title = QStringLiteral("Indicadores de Fornecedores");
    r->page.orientation = report::Orientation::Landscape;
    // With no supplier rows the heading and charts still print.
    r->printIfEmpty = true;
    // Only the pointer is kept: the caller must keep rows alive until the report has finished
    // printing.
    r->data = rows;
    // Read after the orientation is set, because the lines and right-aligned texts below are
    // placed by the landscape width.
    const double w = r->page.printableWidth();

    Band& h = r->pageHeader;
    h.height = 20;
    h.addLabel({0, 2, w, 8}, QStringLiteral("Indicadores de Fornecedores"), font(16, true), kRight);
    h.addLine(0, 11, w);
    const Font small = font(7);
    const QString period = QStringLiteral("%1 a %2").arg(db::formatDate(heading.from), db::formatDate(heading.to));
    h.addLabel({0, 12.5, 200, 3.5}, QStringLiteral("Empresa: %1    Fornecedor: %2").arg(heading.company, heading.supplier), small);
    h.addLabel({0, 16, 200, 3.5}, QStringLiteral("Ordens emitidas de %1").arg(period), small);

    r->titleBand.height = 72;
    addScorecardCharts(r->titleBand, data, {0, 2, w, 68});

    struct Column {
        const char* caption;
        const char* field;
        double left, width;
        int alignment;
        const QString& format;
    };
    // Column holds its format by reference, so the empty format needs a named object that lives as
    // long as the table.
    const QString none;
    // Left edge and width of each column. They must not overlap: 205.6 + 19 = 224.6 ends just
    // before the next column at 225.2, and the last one ends at 283.4.
    const Column columns[] = {
        {"Código", "CODIGO_FORNECEDOR", 0, 10, kRight, kWhole},
        {"Razão Social", "RAZAO_SOCIAL", 12, 42, kLeft, none},
        {"Ordens", "ORDENS", 56, 10, kRight, kWhole},
        {"Valor Ordens", "VALOR_ORDENS", 68, 22, kRight, kMoney},
        {"% Linhas", "PERC_LINHAS_NO_PRAZO", 92, 14, kRight, kPercent},
        {"% Qtde", "PERC_QTDE_NO_PRAZO", 108, 14, kRight, kPercent},
        {"Média Atr.", "MEDIA_DIAS_ATRASO", 124, 14, kRight, kPercent},
        {"Máx.", "MAX_DIAS_ATRASO", 140, 8, kRight, kWhole},
        {"Reprog.", "REPROGRAMACOES", 150, 12, kRight, kWhole},
        {"Pendente", "PENDENTE_TOTAL", 164, 20, kRight, kMoney},
        {"A Vencer", "PENDENTE_A_VENCER", 186, 19, kRight, kMoney},
        {"1 a 7", "PENDENTE_1_7", 205.6, 19, kRight, kMoney},
        {"8 a 30", "PENDENTE_8_30", 225.2, 19, kRight, kMoney},
        {"31 a 60", "PENDENTE_31_60", 244.8, 19, kRight, kMoney},
        {"Mais de 60", "PENDENTE_MAIS_60", 264.4, 19, kRight, kMoney},
    };
    // The column titles: on the first page under the charts, on the others under the page header.
    Band& c = r->columnHeader;
    c.height = 6;
    // Saved before the band grows from 72 to 78, so the first page's titles start right below the
    // charts.
    const double chartsEnd = r->titleBand.height;
    r->titleBand.height += c.height;
    Band& d = r->detail;
    d.height = 4;
    for (Band* titles : {&c, &r->titleBand}) {
        const double top = titles == &c ? 0 : chartsEnd;
        titles->addLine(0, top + 0.3, w);
        for (const Column& col : columns)
            titles->addLabel({col.left, top + 1.2, col.width, 3.5}, QString::fromUtf8(col.caption), font(7, true),
                             col.alignment);
        titles->addLine(0, top + 5.5, w);
    }
    for (const Column& col : columns) {
        auto& t = d.addText({col.left, 0.3, col.width, 3.5}, QString::fromLatin1(col.field), col.format, font(7),
                            col.alignment);
        t.name = QString::fromLatin1(col.field);
        // A long name takes a second line rather than running into the next column.
        t.wordWrap = t.stretch = col.alignment == kLeft;
    }
    // Counts the column header's calls within one run. It is shared because both callbacks use it
    // after this function has returned.
    auto columnTitles = std::make_shared<int>(0);
    // Without the reset, printing the same report again, say after a preview, would show the
    // titles twice on the first page.
    r->beforePrint = [columnTitles](report::Report&) { *columnTitles = 0; };
    c.beforePrint = [columnTitles](Band& b) {
        // The first call sees 0 and hides the band, since the title band has already drawn the
        // titles; later calls see 1 or more and show it. Height 0 keeps the hidden band from
        // leaving a gap above the rows.
        const bool shown = (*columnTitles)++ > 0;
        b.height = shown ? 6 : 0;
        for (auto& e : b.elements)
            e->visible = shown;
    };

    Band& f = r->pageFooter;
    f.height = 6;
    f.addLine(0, 0.5, w);
    f.addLabel({0, 1.5, 60, 4}, QStringLiteral("ORVIK - Follow-Up de Compras"), font(7));
    auto& when = f.add<report::SysData>({150, 1.5, 50, 4});
    when.what = report::SysData::What::DateTime;
    // "nn" stands for minutes, as "mm" is taken by the month.
    when.format = QStringLiteral("dd/mm/yyyy hh:nn");
    when.prefix = QStringLiteral("Emissão: ");
    when.font = font(7);
    auto& page = f.add<report::SysData>({w - 30, 1.5, 30, 4});
    page.what = report::SysData::What::PageNumber;
    page.prefix = QStringLiteral("Pag.: ");
    page.font = font(7);
    page.alignment = kRight;
    return r;
}

} // namespace followup
