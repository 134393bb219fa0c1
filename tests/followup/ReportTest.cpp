// The pending-orders report: its statements on the fixture's known orders, its screen driven offscreen,
// and the totals of both printed layouts read back from PDF.
#include "FollowUpFixture.h"
#include "followup/data/ReportStatements.h"
#include "tests/common/FixedSelection.h"
#include "followup/screens/U_Follow_Up.h"
#include "followup/screens/U_Relatorio_Follow_up_novo.h"
#include "framework/NumEdit.h"
#include "framework/U_PesquisaGlobal5.h"
#include "host/session/Handler.h"
#include "platform/db/DisplayFormat.h"
#include "platform/report/Output.h"
#include "platform/report/Viewer.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolButton.h"
#include "reports/U_Preview.h"
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace followuptest;

namespace {

using followup::ReportSituation;

// Checks the report at three depths: the statements run directly against the fixture's known
// orders, the dialog driven through its widgets and events, and the totals read from the PDF that
// the dialog produces. Exceptions raised in the screen's handlers are gathered in a list by a
// hook, and tests look there for failures. Windows that hold up the caller are handled by a zero
// timer queued before the click that opens them. Where a test prints, it first puts its own
// function in place of the printer.
class ReportData : public FollowUpFixture {
protected:
    // "company|supplier|situation|order[|material]" of every row, in the statement's order.
    static QStringList rowsOf(bool analytic, const followup::ReportFilter& filter)
    {
        db::Query q;
        analytic ? followup::prepareAnalyticReport(q) : followup::prepareSyntheticReport(q);
        followup::bindReport(q, filter);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QString row = QStringLiteral("%1|%2|%3|%4")
                              .arg(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger())
                              .arg(q.fieldByName(QStringLiteral("NOME_FORNECEDOR")).asString(),
                                   q.fieldByName(QStringLiteral("SITUACAO")).asString(),
                                   q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString());
            if (analytic)
                row += QLatin1Char('|') + q.fieldByName(QStringLiteral("MATERIAL")).asString();
            rows << row;
        }
        return rows;
    }
};

// Every pending order, open before overdue within a supplier; written-off (2025/5, 2025/13), fully
// received (2025/3, 2025/14) and unsent (2025/2) orders never appear.
const QStringList kSynthetic = {
    "1|100 - Alpha SP|Vencidas|2025/1",
    "1|105 - Epsilon|Abertas|2025/10",
    "1|105 - Epsilon|Abertas|2025/15",
    "1|105 - Epsilon|Vencidas|2025/11",
    "1|105 - Epsilon|Vencidas|2025/16",
    "2|100 - Alpha SP|Abertas|2024/1",
    "2|104 - Delta|Abertas|2025/6",
    "2|105 - Epsilon|Abertas|2025/12",
    "3|102 - Beta|Abertas|2025/4",
};

// Keeps the order of the rows. Callers include the bars in the text, as in "|Vencidas|", so it
// matches a whole column and not part of a name.
QStringList only(const QStringList& rows, const QString& part)
{
    QStringList out;
    for (const QString& r : rows)
        if (r.contains(part))
            out << r;
    return out;
}

TEST_F(ReportData, pendingOrdersBySituationCompanyAndUser)
{
    // The last two cases pin what the user's rights do: rows of company 3 vanish, and asking for
    // that company gives an empty list, not an error. mid(0, 8) drops the ninth row, the one of
    // company 3, and so depends on it staying last in kSynthetic.
    const struct {
        const char* name;
        const char* user;
        followup::ReportFilter filter;
        QStringList expected;
    } cases[] = {
        {"both", "COMPRADOR", {0, 0, ReportSituation::Both}, kSynthetic},
        {"overdue", "COMPRADOR", {0, 0, ReportSituation::Overdue}, only(kSynthetic, "|Vencidas|")},
        {"open", "COMPRADOR", {0, 0, ReportSituation::Open}, only(kSynthetic, "|Abertas|")},
        {"one company, one supplier", "COMPRADOR", {2, 105, ReportSituation::Both}, {"2|105 - Epsilon|Abertas|2025/12"}},
        {"a user without company 3", "LIMITADO", {0, 0, ReportSituation::Both}, kSynthetic.mid(0, 8)},
        {"a company the user may not use", "LIMITADO", {3, 0, ReportSituation::Both}, {}},
    };
    for (const auto& c : cases) {
        // The user is not part of the filter but comes with the connection, which must be reopened
        // before the rows are read.
        open(QString::fromLatin1(c.user));
        EXPECT_EQ(rowsOf(false, c.filter), c.expected) << c.name;
    }
}

TEST_F(ReportData, analyticShowsOnlyThePendingItemLines)
{
    // 2025/1 has its "Porca" fully received; 2025/10 its over-delivered "Parafuso".
    EXPECT_EQ(rowsOf(true, {}), (QStringList{
                                    "1|100 - Alpha SP|Vencidas|2025/1|Parafuso",
                                    "1|105 - Epsilon|Abertas|2025/10|Porca",
                                    "1|105 - Epsilon|Abertas|2025/15|Parafuso",
                                    "1|105 - Epsilon|Vencidas|2025/11|Parafuso",
                                    "1|105 - Epsilon|Vencidas|2025/16|Parafuso",
                                    "2|100 - Alpha SP|Abertas|2024/1|Porca",
                                    "2|104 - Delta|Abertas|2025/6|Parafuso",
                                    "2|105 - Epsilon|Abertas|2025/12|Parafuso",
                                    "3|102 - Beta|Abertas|2025/4|Parafuso",
                                }));
}

// Two like lines of one order (same material, quantity and price) are two rows, each with its own received
// quantity and pending value.
TEST_F(ReportData, analyticListsEachItemOfAnOrderOnItsOwn)
{
    // The added line has 3 ordered and 1 received at a price of 1, so (3 - 1) x 1 leaves 2
    // pending: 3/1/2. The line already there stays 3/0/3. A statement that grouped like items
    // would return one row here.
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
                        " QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO)"
                        " VALUES (900, 2025, 16, 10, 3, 1, 1, 3, 1)"));
    db::Query q;
    followup::prepareAnalyticReport(q);
    followup::bindReport(q, {});
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString() == QLatin1String("2025/16"))
            lines << QStringLiteral("%1/%2/%3")
                         .arg(q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat())
                         .arg(q.fieldByName(QStringLiteral("QUANTIDADE_RECEBIDA")).asFloat())
                         .arg(q.fieldByName(QStringLiteral("TOTAL")).asFloat());
    EXPECT_EQ(lines, (QStringList{"3/0/3", "3/1/2"}));
}

TEST_F(ReportData, valuesHeadingsAndDelay)
{
    // A delay of exactly 14 days can be expected because the fixture's date does not move; the
    // open order 2025/10 gives 0. For 2025/11 TOTAL is 0.75 of TOTAL_INDICE (11 x 0.75 = 8.25),
    // the effect of the index, and the synthetic VALOR_PENDENTE has to agree with that TOTAL. The
    // headings follow the filter, where 0 reads as all.
    const struct {
        bool analytic;
        followup::ReportFilter filter;
        const char* order;
        const char* field;
        QVariant expected;
    } cases[] = {
        // Pending value with IPI, without the item's discounts, converted by the index.
        {false, {}, "2025/11", "VALOR_PENDENTE", 8.25},
        {false, {}, "2025/10", "VALOR_PENDENTE", 10.0},
        {false, {}, "2025/15", "VALOR_PENDENTE", 40.0},
        {false, {}, "2025/15", "VALOR_TOTAL", 40.0},
        {false, {}, "2025/10", "QUANTIDADE_RECEBIDA", 16.0},
        {false, {}, "2025/10", "QUANTIDADE_RECEBIDA_SOLICITADA", 10.0},
        {false, {}, "2025/16", "ATRASO", 14.0},
        {false, {}, "2025/10", "ATRASO", 0.0},
        {true, {}, "2025/11", "VALOR_IPI", 1.0},
        {true, {}, "2025/11", "TOTAL", 8.25},
        {true, {}, "2025/11", "TOTAL_INDICE", 11.0},
        {true, {}, "2025/15", "TOTAL", 40.0},
        {true, {}, "2025/15", "VALOR_UNITARIO", 4.0},
        {true, {}, "2025/15", "UNIDADE_MEDIDA", "UN"},
        {false, {}, "2025/1", "CABECALHO_EMPRESA", "0 - Todas"},
        {false, {}, "2025/1", "FORNECEDOR", "0 - <Todos>"},
        {true, {1, 105, ReportSituation::Both}, "2025/11", "CABECALHO_EMPRESA", "01 - Alfa"},
        {true, {1, 105, ReportSituation::Both}, "2025/11", "FORNECEDOR", "105 - Epsilon"},
        {false, {}, "2025/1", "USUARIO", "COMPRADOR"},
    };
    for (const auto& c : cases) {
        db::Query q;
        c.analytic ? followup::prepareAnalyticReport(q) : followup::prepareSyntheticReport(q);
        followup::bindReport(q, c.filter);
        q.open();
        // Stops when the order is absent; otherwise the values of whichever row is current would
        // be compared.
        ASSERT_TRUE(q.locate({QStringLiteral("ORDEM_COMPRA")}, {QString::fromLatin1(c.order)})) << c.order;
        const QVariant v = q.fieldByName(QString::fromLatin1(c.field)).value();
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_NEAR(v.toDouble(), c.expected.toDouble(), 1e-9) << c.order << " " << c.field;
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.order << " " << c.field;
    }
}

class ReportScreen : public FollowUpFixture {
protected:
    void SetUp() override
    {
        FollowUpFixture::SetUp();
        // The click that causes an exception does not hand it back to the test, so the message is
        // kept here.
        host::setTranslateHook([this](QObject*, std::exception_ptr e) { errors << host::exceptionMessage(e); });
        host::installExceptionHook();
    }
    void TearDown() override
    {
        host::uninstallExceptionHook();
        FollowUpFixture::TearDown();
    }
    QStringList errors;
};

TEST_F(ReportScreen, opensOnTheOverviewsChoicesAndRefusesAnUnknownSupplier)
{
    TF_Follow_Up overview;
    overview.show();
    QApplication::processEvents();
    // Company 1 and supplier 105 are chosen and executed in the overview first, because the dialog
    // takes its starting values from the object passed to its constructor.
    overview.DBLookupComboBox1->setKeyValue(1);
    overview.Edit1->setText(QStringLiteral("105"));
    overview.b_executaClick();

    ui::ScriptedMessages messages;
    TF_Relatorio_Follow_up_Novo f(overview);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.DBLookupComboEmpresa->keyValue().toInt(), 1);
    EXPECT_EQ(f.edtFornecedor->Value(), 105);
    EXPECT_EQ(f.lblFornecedor->text(), QStringLiteral("Epsilon"));
    EXPECT_EQ(f.RgSituacao->itemIndex(), 2);
    EXPECT_EQ(f.RgFormato->itemIndex(), 0);

    // The supplier is checked when the focus leaves the field, so the test has to enter it first.
    // selectAll makes the typed 999 replace 105 instead of adding to it.
    ASSERT_TRUE(ui::moveFocus(f.edtFornecedor));
    f.edtFornecedor->selectAll();
    QTest::keyClicks(f.edtFornecedor, "999");
    // A refused value keeps the focus where it is, which moveFocus reports as false.
    EXPECT_FALSE(ui::moveFocus(f.DBLookupComboEmpresa));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Fornecedor não Cadastrado no Sistema!")});
    EXPECT_EQ(f.edtFornecedor->Value(), 0);   // emptied: the numeric edit reads 0
    EXPECT_TRUE(f.lblFornecedor->text().isEmpty());

    // Cleared so that the last check speaks for the second attempt alone. Here 0 is a valid entry
    // meaning every supplier, and the field can be left.
    messages.clear();
    QTest::keyClicks(f.edtFornecedor, "0");
    EXPECT_TRUE(ui::moveFocus(f.DBLookupComboEmpresa));
    EXPECT_EQ(f.lblFornecedor->text(), QStringLiteral("<Todos>"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ReportScreen, theOverviewsPrintButtonOpensItAndF3LooksUpASupplier)
{
    TF_Follow_Up overview;
    overview.show();
    QApplication::processEvents();
    overview.b_executaClick();
    bool shown = false, lookedUp = false;
    double supplier = -1;
    QString name;
    // The click on b_imprime does not return until the report is closed, so this must be queued
    // first; it then runs inside the dialog's own event loop. The lookup opened by F3 blocks in
    // the same way, hence the second timer within. A failed ASSERT_NE leaves just the lambda, not
    // the test.
    QTimer::singleShot(0, [&] {
        TF_Relatorio_Follow_up_Novo* report = F_Relatorio_Follow_up_Novo;
        ASSERT_NE(report, nullptr);
        shown = report->isVisible();
        QTimer::singleShot(0, [&] {
            if (auto* lookup = qobject_cast<TF_PesquisaGlobal5*>(QApplication::activeModalWidget())) {
                lookedUp = true;
                lookup->Word_Search->setText(QStringLiteral("Epsilon"));
                lookup->B_Localiza->click();   // one match: taken at once
            } else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // Any other dialog is dismissed, so that the key press returns and the test fails
                // on lookedUp instead of hanging.
                other->reject();
            }
        });
        // Focus and key handling need an active window, so the test sets it itself.
        QApplication::setActiveWindow(report);
        ui::moveFocus(report->edtFornecedor);
        QTest::keyClick(report->edtFornecedor, Qt::Key_F3);
        supplier = report->edtFornecedor->Value();
        name = report->lblFornecedor->text();
        report->B_Sair->click();
    });
    QTest::mouseClick(overview.b_imprime, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(lookedUp);
    EXPECT_EQ(supplier, 105);
    EXPECT_EQ(name, QStringLiteral("Epsilon"));
    EXPECT_EQ(F_Relatorio_Follow_up_Novo, nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ReportScreen, previewShowsTheChosenLayoutAndReleasesItsWindow)
{
    followuptest::FixedSelection everything;   // every company, every supplier
    TF_Relatorio_Follow_up_Novo f(everything);
    f.show();
    QApplication::processEvents();
    // Item 1 is the analytic layout, item 0 the synthetic one.
    f.RgFormato->setItemIndex(1);
    QStringList firstPage;
    // Runs while the preview blocks the click. The page text is copied out before the preview is
    // closed, as F_Preview is null afterwards.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(F_Preview, nullptr);
        firstPage = F_Preview->ppViewer1->document().texts(0);
        F_Preview->B_Sair->click();
    });
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Relação de Ordem de Compra Vencida/Aberta (Analítico)")));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("0 - Todas")));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("0 - <Todos>")));
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_FALSE(f.Q_Analitico.active());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ReportScreen, aDatabaseErrorReachesTheErrorFormAndTheNextRunWorks)
{
    followuptest::FixedSelection everything;   // every company, every supplier
    TF_Relatorio_Follow_up_Novo f(everything);
    f.show();
    QApplication::processEvents();
    // With the table gone under another name the statement fails to open, which gives a real
    // database error without a test double.
    exec(QStringLiteral("ALTER TABLE ORVIK_MAT__PROCESSO_COMPRA RENAME TO PROCESSO_FORA"));
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    // One error and no leftovers: no preview window, the button flag down and the query closed.
    // The print after the table is back proves the form can be used again.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(F_Preview, nullptr);
    EXPECT_FALSE(f.BotaoClicado);
    EXPECT_FALSE(f.Q_Sintetico.active());

    // A renamed table stays in its schema on the server; the file has no schemas.
    exec(onServer() ? QStringLiteral("ALTER TABLE ORVIK_MAT__PROCESSO_FORA RENAME TO PROCESSO_COMPRA")
                    : QStringLiteral("ALTER TABLE PROCESSO_FORA RENAME TO ORVIK_MAT__PROCESSO_COMPRA"));
    int pages = 0;
    f.Impressora = [&](const report::Document& d, QWidget*) { pages = d.pageCount(); };
    QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
    EXPECT_GT(pages, 0);
    EXPECT_EQ(errors.size(), 1);
}

// The numbers of a printed totals line ("1.234,50", "3").
QStringList numbersOf(const QString& line)
{
    // Takes digits in groups of three, so "Total Fornecedor 3 1.234,50" yields "3" and "1.234,50".
    // A number printed without its thousands points would be cut up: 1234 becomes 123 and 4, and
    // the comparison fails.
    static const QRegularExpression number(QStringLiteral("-?\\d{1,3}(?:\\.\\d{3})*(?:,\\d+)?"));
    QStringList out;
    for (auto it = number.globalMatch(line); it.hasNext();)
        out << it.next().captured();
    return out;
}

TEST_F(ReportScreen, printedTotalsEqualTheDatasetsSums)
{
    // sums must list the fields in the order in which their totals are printed, left to right,
    // with the count before them, since the lines are compared as lists.
    struct Layout {
        int index;
        QStringList sums;
        const char* counted;   // counted field, or null
    };
    const Layout layouts[] = {
        {0, {"VALOR_TOTAL", "VALOR_PENDENTE", "QUANTIDADE_RECEBIDA", "QUANTIDADE_PENDENTE"}, "PREVISAO_ENTREGA"},
        {1, {"QUANTIDADE", "QUANTIDADE_RECEBIDA", "VALOR_IPI", "TOTAL", "TOTAL_INDICE"}, nullptr},
    };
    followuptest::FixedSelection everything;   // every company, every supplier
    TF_Relatorio_Follow_up_Novo f(everything);
    f.show();
    QApplication::processEvents();
    const QString pdf = dir_.filePath(QStringLiteral("relatorio.pdf"));
    f.Impressora = [&](const report::Document& d, QWidget*) { report::writePdf(d, pdf); };
    for (const Layout& layout : layouts) {
        f.RgFormato->setItemIndex(layout.index);
        QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
        // A failed print would leave the PDF of the previous layout in place, so the test ends
        // before that could be read.
        ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

        // The totals the dataset gives, per supplier, per situation within it, and over the report.
        db::Query q;
        layout.index ? followup::prepareAnalyticReport(q) : followup::prepareSyntheticReport(q);
        followup::bindReport(q, {});
        q.open();
        struct Run {
            QString key;
            double count = 0;
            std::vector<double> sums;
        };
        std::vector<Run> suppliers, situations;
        Run all;
        all.sums.assign(layout.sums.size(), 0);
        // Opens a new group when the key differs from the last one, as a printed group break does,
        // and so relies on the statement's order. The pointer is valid until the next push_back on
        // the same vector; the loop below uses it before that.
        auto add = [&](std::vector<Run>& runs, const QString& key) {
            if (runs.empty() || runs.back().key != key)
                runs.push_back({key, 0, std::vector<double>(layout.sums.size(), 0)});
            return &runs.back();
        };
        for (q.first(); !q.eof(); q.next()) {
            // The situation key contains the supplier, and the supplier key the company, so equal
            // names in neighbouring groups are not added together. The nine orders of kSynthetic
            // give six supplier totals and seven situation totals.
            const QString supplier = q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString() + QLatin1Char('|')
                + q.fieldByName(QStringLiteral("NOME_FORNECEDOR")).asString();
            const QString situation = supplier + QLatin1Char('|') + q.fieldByName(QStringLiteral("SITUACAO")).asString();
            for (Run* r : {add(suppliers, supplier), add(situations, situation), &all}) {
                // Nulls are not counted, so the count can be lower than the number of rows.
                if (layout.counted && !q.fieldByName(QString::fromLatin1(layout.counted)).isNull())
                    r->count += 1;
                for (int i = 0; i < layout.sums.size(); ++i)
                    r->sums[size_t(i)] += q.fieldByName(layout.sums[i]).asFloat();
            }
        }
        // Gives the totals as the text that is expected on paper. Comparing at two decimals also
        // hides tiny rounding errors of the floating sums.
        auto printed = [&](const Run& r) {
            QStringList out;
            if (layout.counted)
                out << db::formatNumber(r.count, QStringLiteral("#,0"));
            for (double s : r.sums)
                out << db::formatNumber(s, QStringLiteral("#,0.00;-#,0.00"));
            return out;
        };
        QList<QStringList> expectedSuppliers, expectedSituations, gotSuppliers, gotSituations, gotReport;
        for (const Run& r : suppliers)
            expectedSuppliers << printed(r);
        for (const Run& r : situations)
            expectedSituations << printed(r);

        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression situationLine(QStringLiteral("^Total\\s+(Vencidas|Abertas)"));
        for (const QString& raw : text.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            // The tests go from specific to general: "Total Fornecedor" and the situation lines
            // also begin with "Total", so testing for that first would put them all in gotReport.
            if (line.startsWith(QLatin1String("Total Fornecedor")))
                gotSuppliers << numbersOf(line);
            else if (situationLine.match(line).hasMatch())
                gotSituations << numbersOf(line);
            else if (line.startsWith(QLatin1String("Total ")))
                gotReport << numbersOf(line);
        }
        EXPECT_EQ(gotSuppliers, expectedSuppliers) << "layout " << layout.index;
        EXPECT_EQ(gotSituations, expectedSituations) << "layout " << layout.index;
        EXPECT_EQ(gotReport, QList<QStringList>{printed(all)}) << "layout " << layout.index;
        EXPECT_TRUE(text.contains(QStringLiteral("0 - <Todos>")));
    }
}

} // namespace
