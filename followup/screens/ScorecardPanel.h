#pragma once
// The overview's supplier measures: the period they cover, the measure columns the buyer chooses for the
// grid (hidden until chosen, kept per user), and the chart of pending value by days overdue and of on-time
// delivery of the largest suppliers, which prints and previews like the other reports.
#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
namespace db { class Query; }
namespace ui {
class BandedTableView;
class DateEdit;
class ToolButton;
} // namespace ui

namespace followup {

struct ScorecardChartData;
struct ScorecardHeading;

// Draws the chart page of the measures, scaled to the widget.
class ScorecardChartView : public QWidget {
    Q_OBJECT
public:
    explicit ScorecardChartView(QWidget* parent = nullptr);
    ~ScorecardChartView() override;
    void setData(const ScorecardChartData& data);
    const ScorecardChartData& data() const { return *data_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::unique_ptr<ScorecardChartData> data_;
};

class ScorecardPanel : public QWidget {
    Q_OBJECT
public:
    // Adds the measure columns, hidden, to the overview's view over totals (the overview's statement with
    // the measures, see prepareSupplierTotalsWithScorecard).
    ScorecardPanel(db::Query& totals, ui::BandedTableView& view, QWidget* parent);
    ~ScorecardPanel() override;

    ui::DateEdit* dtInicio = nullptr;
    ui::DateEdit* dtFim = nullptr;
    ui::ToolButton* b_indicadores = nullptr;   // the menu of measure columns and the chart switch
    QCheckBox* ckGrafico = nullptr;
    ui::ToolButton* b_imprimeGrafico = nullptr;
    ScorecardChartView* grafico = nullptr;

    // The period starts as the last 365 days of the server's date; the user's choices are read back.
    void start();
    // Binds the period and whether the measures are computed (some column shown or the chart on); refuses an
    // empty or reversed period with the detail's messages.
    void bind();
    // After the totals opened: the chart follows their rows.
    void refresh();
    // Shows or hides a measure column (by field), as its menu entry does, and keeps the choice.
    void showColumn(const QString& field, bool shown);
    bool measuresWanted() const;
    // The chart and one line per supplier in the preview (print and PDF from there).
    void b_imprimeGraficoClick();
    // Fills the printed heading's company and supplier from the overview's choices.
    std::function<void(ScorecardHeading&)> describeSelection;

signals:
    // The measures became wanted while the totals hold none: the overview runs its query again.
    void measuresNeeded();

private:
    void save() const;
    void chartToggled(bool on);

    db::Query& totals_;
    ui::BandedTableView& view_;
    QMenu* menu_ = nullptr;
    bool computed_ = false;   // the totals open now were run with the measures
};

} // namespace followup
