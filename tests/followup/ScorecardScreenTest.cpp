// The supplier measures on the overview, driven offscreen with keys and clicks: the chart's bars measured
// in the drawn pixels and in the page the report engine lays out, the measure columns chosen from their
// menu and kept per user, and the chart's printed report.
#include "ScorecardFixture.h"
#include "followup/screens/ScorecardPanel.h"
#include "followup/data/ScorecardReport.h"
#include "followup/data/SupplierScorecard.h"
#include "followup/screens/U_Follow_Up.h"
#include "platform/report/Report.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QueryModel.h"
#include "platform/ui/ToolButton.h"
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace followuptest;

namespace {

void press(QWidget* w, Qt::Key key)
{
    // Events are processed after the key so that whatever it queued has happened before the caller
    // checks.
    QTest::keyClick(w, key);
    QApplication::processEvents();
}

// Days typed into a date edit as a person does: click, select all, the digits.
void typeDate(ui::DateEdit* edit, const QString& digits)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Typing no digits sends no key at all, so an empty date needs a Backspace to delete the
    // selection.
    if (digits.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, digits);
    QApplication::processEvents();
}

// The longest run of pixels near a colour on one line of the picture, over every line.
int longestRun(const QImage& image, const QColor& color, int fromY = 0, int toY = -1)
{
    // toY is exclusive, and a negative one means the bottom of the picture.
    int best = 0;
    for (int y = fromY; y < (toY < 0 ? image.height() : toY); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up, and less than 40 counts as the
            // same colour. The closest two aging colours, (220, 170, 0) and (230, 120, 0), are 60
            // apart, so one bar's plain fill is not taken for the other's.
            const int d = std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue());
            run = d < 40 ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

class ScorecardScreen : public ScorecardFixture {
protected:
    void SetUp() override
    {
        // The base comes first, as the screen needs its database and orders; the settings folder
        // must be in place before the screen opens.
        ScorecardFixture::SetUp();
        // The per-user choices go to this test's own folder: tests run side by side.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        openScreen();
    }
    void TearDown() override
    {
        // The screen goes before the fixture is torn down, because its queries work on the
        // fixture's database.
        screen.reset();
        ScorecardFixture::TearDown();
    }
    void openScreen()
    {
        // On a second call the new screen is constructed before the assignment destroys the old
        // one, so both exist for a moment.
        screen = std::make_unique<TF_Follow_Up>();
        screen->resize(1100, 700);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        // Typed keys need an active window. A failure here only leaves openScreen(), not the test
        // that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        // Only the start is typed; the end is left as the screen sets it, 15/06/2025 in the
        // printed heading.
        typeDate(panel()->dtInicio, QStringLiteral("01012025"));
    }
    followup::ScorecardPanel* panel() const { return screen->Indicadores; }
    // Picks an entry of the measures menu with the mouse.
    void chooseMeasure(const QString& caption)
    {
        // The timer is set before the click because an open menu can hold the click until it
        // closes; the timer then fires while the menu is up and picks the entry. The assertions
        // inside leave only the lambda.
        QTimer::singleShot(0, [caption] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->text() == caption) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            // The menu is closed before failing, so that it does not stay open and hold up the
            // rest of the test.
            menu->close();
            FAIL() << "no entry " << caption.toStdString();
        });
        QTest::mouseClick(panel()->b_indicadores, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The display text of a measure column for a supplier's row.
    QString cell(const QString& field, qint64 supplier) const
    {
        // Rows are read by position, without moving the grid's current record. The text comes from
        // the view's model, so it is compared as the user sees it, "36,67" for instance. An
        // unknown supplier gives a text that matches no expected figure.
        ui::BandedTableView* v = screen->cxGrid1DBBandedTableView1;
        db::Query& q = screen->Q_Principal;
        const int code = q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).index();
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.valueAt(row, code).toLongLong() == supplier)
                return v->queryModel()->displayText(row, v->columnByField(field)->index);
        return QStringLiteral("<no row>");
    }
    std::unique_ptr<TF_Follow_Up> screen;
};

TEST_F(ScorecardScreen, theChartsBarsAreDrawnInProportionToTheFigures)
{
    // The click lands 8 pixels from the left edge, on the box itself, since the middle of a wide
    // check box may lie beyond its caption.
    QTest::mouseClick(panel()->ckGrafico, Qt::LeftButton, {}, QPoint(8, panel()->ckGrafico->height() / 2));
    ASSERT_TRUE(panel()->grafico->isVisible());
    press(screen->DBLookupComboBox1, Qt::Key_F9);
    ASSERT_TRUE(screen->Q_Principal.active());

    // Suppliers by value: 100 (282,00), 101 (90,00), 102 (7,00, nothing measured).
    const followup::ScorecardChartData& data = panel()->grafico->data();
    ASSERT_EQ(data.top.size(), 3u);
    EXPECT_EQ(data.top[0].name, QStringLiteral("100 - Alpha SP"));
    EXPECT_FALSE(data.top[2].measured);
    // The ranges are summed over the suppliers: the first four come from Alpha SP, and the 20 over
    // 60 days is Alpha RJ's.
    EXPECT_EQ(data.aging, (std::array<double, 5>{10, 100, 44, 12, 20}));

    // The page the report engine lays out: bars to the millimetre.
    const auto page = followup::buildScorecardChartPage(data, 280, 70);
    const report::Document doc = page->render();
    ASSERT_EQ(doc.pageCount(), 1);
    QMap<QString, double> widths;
    // Bars and their tracks are found by element name; the number at the end is the range or the
    // supplier's place in the top list.
    for (const report::DrawCommand& c : doc.pages[0].commands)
        if (c.element.startsWith(QStringLiteral("barra")) || c.element.startsWith(QStringLiteral("trilho")))
            widths[c.element] = c.rect.width();
    // Range 1 holds the largest sum, 100, so the other bars are measured against it: 44 must be
    // 0.44 of its width. The minimum of 50 also keeps the division away from zero.
    const double longest = widths.value(QStringLiteral("barraAtraso1"));
    ASSERT_GT(longest, 50);
    const double aging[] = {10, 100, 44, 12, 20};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(widths.value(QStringLiteral("barraAtraso%1").arg(k)) / longest, aging[k] / 100, 1e-9) << k;
    // A supplier's bar is its rate as a share of its own track. With a tolerance of 1e-9 the rate
    // must be the rounded 36.67, as 11/30 would differ by about 3e-5.
    EXPECT_NEAR(widths.value(QStringLiteral("barraFornecedor0")) / widths.value(QStringLiteral("trilhoFornecedor0")), 0.3667, 1e-9);
    EXPECT_NEAR(widths.value(QStringLiteral("barraFornecedor1")) / widths.value(QStringLiteral("trilhoFornecedor1")), 0.2105, 1e-9);
    EXPECT_FALSE(widths.contains(QStringLiteral("barraFornecedor2"))) << "no bar without a measured line";
    EXPECT_TRUE(doc.texts(0).contains(QStringLiteral("sem linhas avaliadas")));

    // The pixels the panel shows.
    const QImage shot = panel()->grafico->grab().toImage();
    const QColor colors[] = {QColor(0, 128, 0), QColor(220, 170, 0), QColor(230, 120, 0), QColor(205, 55, 30), QColor(140, 0, 0)};
    // The same reference bar in pixels. At more than 150 pixels even the shortest, 10 of 100, is
    // over 15 long, well above the tolerance of 3.
    const int full = longestRun(shot, colors[1]);
    ASSERT_GT(full, 150);
    for (int k : {0, 2, 3, 4})
        EXPECT_NEAR(longestRun(shot, colors[k]), full * aging[k] / 100, 3) << "aging bar " << k;
    // A bar covers part of its track, so the grey has to run unbroken somewhere for this to be the
    // full length. The longest blue run is Alpha SP's, 36,67 % against 21,05 %.
    const int track = longestRun(shot, QColor(228, 228, 228));
    EXPECT_NEAR(longestRun(shot, QColor(49, 106, 197)), 0.3667 * track, 3);
}

TEST_F(ScorecardScreen, measureColumnsAreChosenFromTheirMenuAndKeptPerUser)
{
    ui::BandedTableView* v = screen->cxGrid1DBBandedTableView1;
    EXPECT_FALSE(v->columnByField(QStringLiteral("PERC_QTDE_NO_PRAZO"))->visible);
    press(screen->DBLookupComboBox1, Qt::Key_F9);
    EXPECT_TRUE(screen->Q_Principal.fieldByName(QStringLiteral("PERC_QTDE_NO_PRAZO")).isNull()) << "not computed unwanted";

    chooseMeasure(QStringLiteral("% Qtde no Prazo"));
    EXPECT_TRUE(v->columnByField(QStringLiteral("PERC_QTDE_NO_PRAZO"))->visible);
    EXPECT_EQ(cell(QStringLiteral("PERC_QTDE_NO_PRAZO"), 100), QStringLiteral("36,67")) << "the query ran again with it";
    chooseMeasure(QStringLiteral("Mais de 60 Dias"));
    EXPECT_EQ(cell(QStringLiteral("PENDENTE_MAIS_60"), 101), QStringLiteral("20,00"));
    chooseMeasure(QStringLiteral("Mais de 60 Dias"));   // and away again
    EXPECT_FALSE(v->columnByField(QStringLiteral("PENDENTE_MAIS_60"))->visible);

    // The same user finds the choice again; another user has their own.
    openScreen();
    EXPECT_TRUE(screen->cxGrid1DBBandedTableView1->columnByField(QStringLiteral("PERC_QTDE_NO_PRAZO"))->visible);
    EXPECT_FALSE(screen->cxGrid1DBBandedTableView1->columnByField(QStringLiteral("PENDENTE_MAIS_60"))->visible);
    // The first user's screen is closed before the user changes. The settings folder stays the
    // same, so only the user can account for the different columns.
    screen.reset();
    open(QStringLiteral("LIMITADO"));
    openScreen();
    EXPECT_FALSE(screen->cxGrid1DBBandedTableView1->columnByField(QStringLiteral("PERC_QTDE_NO_PRAZO"))->visible);
}

TEST_F(ScorecardScreen, thePeriodIsCheckedOnlyWhenMeasuresAreWanted)
{
    ui::ScriptedMessages messages;
    // With no measure column shown and the chart off, the empty start date must not stop the
    // query.
    typeDate(panel()->dtInicio, QString());
    press(screen->DBLookupComboBox1, Qt::Key_F9);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(screen->Q_Principal.active());

    // Closed by hand, so that active() below tells whether F9 ran the query again. Ticking the
    // chart is enough to want the measures, even with no column chosen.
    screen->Q_Principal.close();
    QTest::mouseClick(panel()->ckGrafico, Qt::LeftButton, {}, QPoint(8, panel()->ckGrafico->height() / 2));
    press(screen->DBLookupComboBox1, Qt::Key_F9);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Informe o período dos indicadores corretamente!")});
    EXPECT_FALSE(screen->Q_Principal.active());

    // Earlier texts are dropped because the whole list is compared, which also proves that the
    // message came once. The new start is one day after the end of the period.
    messages.clear();
    typeDate(panel()->dtInicio, QStringLiteral("16062025"));
    press(screen->DBLookupComboBox1, Qt::Key_F9);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("A Data Final não pode ser menor que a Data Inicial!")});
}

TEST_F(ScorecardScreen, theChartPrintsWithItsHeadingAndOneLinePerSupplier)
{
    ui::ScriptedMessages messages;
    QTest::mouseClick(panel()->b_imprimeGrafico, Qt::LeftButton);
    EXPECT_EQ(messages.texts().size(), 1) << "nothing to print before the query ran with the measures";

    report::Document shown;
    // The hook takes the place of the preview window and keeps the rendered pages for the checks
    // below.
    report::Report::setScreenPreview([&](report::Report& r, QWidget*) { shown = r.render(); });
    QTest::mouseClick(panel()->ckGrafico, Qt::LeftButton, {}, QPoint(8, panel()->ckGrafico->height() / 2));
    press(screen->DBLookupComboBox1, Qt::Key_F9);
    // Row 2 is neither the first nor the last of the three, so a print that walks the query and
    // leaves it at either end shows in the last check.
    screen->Q_Principal.setRecNo(2);
    QTest::mouseClick(panel()->b_imprimeGrafico, Qt::LeftButton);
    ASSERT_EQ(shown.pageCount(), 1);
    const QString page = shown.lines(0).join(QLatin1Char('\n'));
    for (const char* expected : {"Indicadores de Fornecedores", "0 - Todas", "01/01/2025 a 15/06/2025",
                                 "Valor pendente por dias de atraso", "101 | Alpha RJ", "36,67", "sem linhas avaliadas"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
    EXPECT_EQ(screen->Q_Principal.recNo(), 2) << "the grid stays on its row";
}

} // namespace
