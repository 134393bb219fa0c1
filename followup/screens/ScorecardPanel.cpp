/*
 * Adds a period, optional measure columns and a chart to a totals grid whose query and view belong
 * to the caller. start restores the dates and the user's saved choices, bind checks the period and
 * passes it to the query before it runs, and refresh hands the opened totals to the chart.
 * computed_ records whether the last bind asked for the measures; switching on a column or the
 * chart while the open totals lack them emits measuresNeeded, so the owner can run the query
 * again. Printing also depends on computed_.
 */
#include "followup/screens/ScorecardPanel.h"
#include "followup/data/ScorecardReport.h"
#include "followup/data/SupplierScorecard.h"

#include "host/session/U_Funcoes.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace followup {

namespace {

// The chart page is drawn this wide and as tall as the widget's shape asks.
constexpr double kChartWidthMm = 280;

// Per user, the measure columns shown and whether the chart is on.
QString settingsPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("followup/telas.ini"));
}

// Trimmed and upper-cased so that spellings of one user share a group: " ana" and "ANA" both give
// "F_Follow_Up/ANA".
QString settingsGroup() { return QStringLiteral("F_Follow_Up/") + GetUsuario().trimmed().toUpper(); }

} // namespace

// data_ starts as an empty object rather than null, so a paint before the first setData has
// something to read.
ScorecardChartView::ScorecardChartView(QWidget* parent) : QWidget(parent), data_(std::make_unique<ScorecardChartData>())
{
    setObjectName(QStringLiteral("grafico"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumHeight(200);
}

// Defined where ScorecardChartData is a complete type, which the unique_ptr needs to delete it.
ScorecardChartView::~ScorecardChartView() = default;

void ScorecardChartView::setData(const ScorecardChartData& data)
{
    *data_ = data;
    update();
}

void ScorecardChartView::paintEvent(QPaintEvent*)
{
    if (width() <= 0)
        return;
    // The page width is fixed in millimetres, so the widget's width sets the scale and its height
    // the page height. At 1120 by 220 pixels the scale is 4 pixels per mm and the page 55 mm tall;
    // at 560 pixels wide it is 2 and 110 mm. A zero width would make the division below
    // impossible.
    const double pxPerMm = width() / kChartWidthMm;
    const auto page = buildScorecardChartPage(*data_, kChartWidthMm, height() / pxPerMm);
    const report::Document doc = page->render();
    if (doc.pages.empty())
        return;
    QPainter painter(this);
    report::drawPage(painter, doc.pages.front(), pxPerMm);
}

// Builds the bar and the hidden chart, then adds one grid column and one checkable menu entry per
// scorecard column. The two are tied by name, "col" or "act" followed by the field; start and
// showColumn rely on that "act" prefix.
ScorecardPanel::ScorecardPanel(db::Query& totals, ui::BandedTableView& view, QWidget* parent)
    : QWidget(parent), totals_(totals), view_(view)
{
    setObjectName(QStringLiteral("pnlIndicadores"));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 2, 8, 2);
    auto* period = new QLabel(QStringLiteral("Indicadores das ordens emitidas de"), this);
    dtInicio = new ui::DateEdit(this);
    dtInicio->setObjectName(QStringLiteral("dtInicio"));
    dtFim = new ui::DateEdit(this);
    dtFim->setObjectName(QStringLiteral("dtFim"));
    for (ui::DateEdit* d : {dtInicio, dtFim})
        d->setFixedWidth(90);
    b_indicadores = new ui::ToolButton(QStringLiteral("&Indicadores"), ui::glyph(ui::Glyph::Table),
                                       QStringLiteral("Escolhe as colunas de indicadores da grade"), this);
    b_indicadores->setObjectName(QStringLiteral("b_indicadores"));
    b_indicadores->setGlyphPlace(ui::ToolButton::GlyphPlace::Beside);
    b_indicadores->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(b_indicadores);
    b_indicadores->setMenu(menu_);
    ckGrafico = new QCheckBox(QStringLiteral("&Gráfico"), this);
    ckGrafico->setObjectName(QStringLiteral("ckGrafico"));
    b_imprimeGrafico = new ui::ToolButton(QStringLiteral("Imprime Gráfico"), ui::glyph(ui::Glyph::Print),
                                          QStringLiteral("Visualiza e imprime o gráfico e os indicadores"), this);
    b_imprimeGrafico->setObjectName(QStringLiteral("b_imprimeGrafico"));
    b_imprimeGrafico->setGlyphPlace(ui::ToolButton::GlyphPlace::Beside);
    bar->addWidget(period);
    bar->addWidget(dtInicio);
    bar->addWidget(new QLabel(QStringLiteral("a"), this));
    bar->addWidget(dtFim);
    bar->addSpacing(12);
    bar->addWidget(b_indicadores);
    bar->addWidget(ckGrafico);
    bar->addWidget(b_imprimeGrafico);
    bar->addStretch(1);

    grafico = new ScorecardChartView(this);
    grafico->setFixedHeight(220);
    grafico->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(grafico);

    // The measure columns, hidden until chosen, in a band of their own.
    const int band = view_.addBand(QStringLiteral("Indicadores do Período"));
    for (const ScorecardColumn& c : scorecardColumns()) {
        const QString field = QString::fromLatin1(c.field);
        ui::Column& column = view_.addColumn(band, field, QString::fromUtf8(c.caption));
        column.name = QStringLiteral("col") + field;
        // Wide enough for the caption plus 20 pixels, but at least 90: a caption of 100 pixels
        // gives 120, one of 50 gives 90.
        column.width = std::max(90, QFontMetrics(ui::captionFont()).horizontalAdvance(column.caption) + 20);
        column.headerAlignment = Qt::AlignCenter;
        column.visible = false;
        QAction* a = menu_->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QStringLiteral("act") + field);
        a->setCheckable(true);
        // field is captured by value because the loop variable is gone when the user toggles the
        // entry.
        connect(a, &QAction::toggled, this, [this, field](bool on) { ui::guarded(this, [&] { showColumn(field, on); }); });
    }
    view_.columnsChanged();
    connect(ckGrafico, &QCheckBox::toggled, this, [this](bool on) { ui::guarded(this, [&] { chartToggled(on); }); });
    connect(b_imprimeGrafico, &QToolButton::clicked, this, [this] { ui::guarded(this, [&] { b_imprimeGraficoClick(); }); });
}

ScorecardPanel::~ScorecardPanel() = default;

void ScorecardPanel::start()
{
    // The server's date, so a wrong workstation clock does not shift the period. Going back 365
    // days from 10 March 2024 gives 11 March 2023, as a leap day lies between.
    const QDate today = GetDataServidor().date();
    dtFim->setDate(today);
    dtInicio->setDate(today.addDays(-365));
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(settingsGroup());
    const QStringList shown = settings.value(QStringLiteral("colunas")).toStringList();
    const bool chart = settings.value(QStringLiteral("grafico"), false).toBool();
    settings.endGroup();
    // Restoring the choices neither saves them again nor asks for the measures: the totals are not open yet.
    const QSignalBlocker blockMenu(menu_);
    for (QAction* a : menu_->actions()) {
        // Drops the three letters of "act" to get the field name back.
        const QString field = a->objectName().mid(3);
        const QSignalBlocker blockAction(a);
        a->setChecked(shown.contains(field));
        // Set by hand because the blocked signal does not reach showColumn. A field missing from
        // the saved list is hidden.
        if (ui::Column* c = view_.columnByField(field))
            c->visible = a->isChecked();
    }
    view_.columnsChanged();
    const QSignalBlocker blockChart(ckGrafico);
    ckGrafico->setChecked(chart);
    grafico->setVisible(chart);
}

// One visible measure column or the chart alone is enough, since the chart draws the same
// measures.
bool ScorecardPanel::measuresWanted() const
{
    if (ckGrafico->isChecked())
        return true;
    for (const ScorecardColumn& c : scorecardColumns())
        if (const ui::Column* col = view_.columnByField(QString::fromLatin1(c.field)); col && col->visible)
            return true;
    return false;
}

void ScorecardPanel::bind()
{
    // The dates matter only when measures are wanted; otherwise an empty or inverted period is let
    // through. Abort comes after the message, so the caller does not go on to run the query.
    const bool wanted = measuresWanted();
    if (wanted) {
        if (dtInicio->isEmpty() || dtFim->isEmpty()) {
            ui::MessageDlg(QStringLiteral("Informe o período dos indicadores corretamente!"), ui::MsgKind::Information,
                           ui::Buttons::OK);
            throw db::Abort();
        }
        if (dtInicio->date() > dtFim->date()) {
            ui::MessageDlg(QStringLiteral("A Data Final não pode ser menor que a Data Inicial!"), ui::MsgKind::Information,
                           ui::Buttons::OK);
            throw db::Abort();
        }
    }
    bindScorecardPeriod(totals_, dtInicio->date(), dtFim->date(), wanted);
    // Set last: if a check or the binding throws, the flag still describes the previous binding.
    computed_ = wanted;
}

void ScorecardPanel::refresh()
{
    setScorecardFormats(totals_);
    // Totals that are closed or were bound without measures give an empty chart instead of leaving
    // the old one on screen. The chart is filled even while hidden, so showing it later needs no
    // new query.
    grafico->setData(computed_ && totals_.active() ? chartDataOf(totals_) : ScorecardChartData());
}

void ScorecardPanel::showColumn(const QString& field, bool shown)
{
    ui::Column* c = view_.columnByField(field);
    if (!c)
        return;
    c->visible = shown;
    view_.columnsChanged();
    // Keeps the menu in step when the change did not come from it. A menu click finds its entry
    // already right; otherwise the signal is blocked so that this method is not entered again.
    for (QAction* a : menu_->actions())
        if (a->objectName() == QStringLiteral("act") + field && a->isChecked() != shown) {
            const QSignalBlocker block(a);
            a->setChecked(shown);
        }
    save();
    // bind asks for all measures or none, so once they are computed another column only has to be
    // made visible. Hiding one never needs a new query.
    if (shown && totals_.active() && !computed_)
        emit measuresNeeded();
}

void ScorecardPanel::chartToggled(bool on)
{
    grafico->setVisible(on);
    save();
    if (on && totals_.active() && !computed_)
        emit measuresNeeded();
}

void ScorecardPanel::save() const
{
    // Rebuilt from what the grid shows, in the order of scorecardColumns, and stored with the
    // chart's state, so either kind of change rewrites both values.
    QStringList shown;
    for (const ScorecardColumn& c : scorecardColumns())
        if (const ui::Column* col = view_.columnByField(QString::fromLatin1(c.field)); col && col->visible)
            shown << QString::fromLatin1(c.field);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.beginGroup(settingsGroup());
    settings.setValue(QStringLiteral("colunas"), shown);
    settings.setValue(QStringLiteral("grafico"), ckGrafico->isChecked());
    settings.endGroup();
}

void ScorecardPanel::b_imprimeGraficoClick()
{
    if (!totals_.active() || !computed_) {
        ui::MessageDlg(QStringLiteral("Marque o gráfico ou uma coluna de indicadores e execute a consulta (F9)."),
                       ui::MsgKind::Information, ui::Buttons::OK);
        throw db::Abort();
    }
    ScorecardHeading heading;
    // The callback is optional; without it the heading carries only the period.
    if (describeSelection)
        describeSelection(heading);
    heading.from = dtInicio->date();
    heading.to = dtFim->date();
    // The report walks the totals; the grid stays on its row.
    const int row = totals_.recNo();
    totals_.disableControls();
    // Runs on a normal return and on an exception. The row is put back before the controls are
    // enabled, so the grid does not follow the walk; an empty query has no row to return to.
    struct Restore {
        db::Query& q;
        int row;
        ~Restore()
        {
            if (q.active() && row > 0)
                q.setRecNo(row);
            q.enableControls();
        }
    } restore{totals_, row};
    // Declared before the report that reads through it, so it is destroyed after it. The guard
    // above goes last, once nothing reads the totals any more.
    report::QueryRows rows(&totals_);
    const auto r = buildScorecardReport(chartDataOf(totals_), heading, &rows);
    r->device = report::Device::Screen;
    r->print(this);
}

} // namespace followup
