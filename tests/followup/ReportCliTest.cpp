// followup-cli report: the report's dataset as csv, its sheet read back by openpyxl, its pages read back by
// poppler, and bad input refused before anything is written.
#include "FollowUpFixture.h"
#include "followup/data/ReportStatements.h"
#include "tests/report/XlsxDump.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

using namespace followuptest;

namespace {

// Runs the built followup-cli as a child process on the fixture's database and judges it from
// outside, by exit code, the two output streams and the file it leaves. Expected values come from
// the same report statements, opened inside the test process, so csv and sheet are compared field
// by field with a live dataset, while a PDF goes through pdftotext and is searched as text. SetUp
// must have reopened the connection before either side reads, or the two could date the orders
// differently.
struct Result {
    // Stays at -1 for a process that crashed, so a crash cannot match the codes 0, 1 or 2 that the
    // tests expect.
    int exitCode = -1;
    QString out, err;
};

class ReportCli : public FollowUpFixture {
protected:
    // The command reads the real clock, so the datasets it is compared with do too.
    void SetUp() override
    {
        // The base SetUp comes first because it creates the connection replaced here. That one is
        // closed before the new Database is built, since the old object is destroyed only when the
        // assignment takes effect.
        FollowUpFixture::SetUp();
        db_->close();
        db_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        db_->setParams(connectionParams(QStringLiteral("COMPRADOR"), false));
        db_->open();
    }
    // Blocks until the command ends, with no time limit, and then collects both streams. The
    // options follow the fixed database and user arguments, so a test passes just what it varies.
    Result run(const QStringList& options, const QString& user = QStringLiteral("COMPRADOR")) const
    {
        QProcess p;
        p.start(QStringLiteral(FOLLOWUP_CLI), QStringList{"report", "--db", databaseName(), "--user", user} + options);
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString out(const QString& name) const { return dir_.filePath(name); }
    static QString read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static db::Query* reportQuery(db::Query& q, bool analytic, const followup::ReportFilter& filter)
    {
        // The statement has to be prepared before its parameters can be bound, and bound before it
        // opens. The pointer returned is the caller's own q, which the caller keeps.
        analytic ? followup::prepareAnalyticReport(q) : followup::prepareSyntheticReport(q);
        followup::bindReport(q, filter);
        q.open();
        return &q;
    }
};

TEST_F(ReportCli, csvHoldsTheReportDatasetInStatementOrder)
{
    // Each case states one selection twice, as command options and as the filter for the
    // statement, and both must change together. Zero for company or supplier means no restriction:
    // --supplier 105 --situation open is {0, 105, Open}, and no options at all must equal the
    // synthetic layout with an empty filter.
    const struct {
        QStringList options;
        bool analytic;
        followup::ReportFilter filter;
    } cases[] = {
        {{}, false, {}},
        {{"--layout", "analytic", "--situation", "overdue", "--company", "1"}, true, {1, 0, followup::ReportSituation::Overdue}},
        {{"--supplier", "105", "--situation", "open"}, false, {0, 105, followup::ReportSituation::Open}},
    };
    for (const auto& c : cases) {
        db::Query q;
        reportQuery(q, c.analytic, c.filter);
        QStringList lines, header;
        for (const db::Field* f : q.fields())
            header << f->fieldName();
        lines << header.join(',');
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            // Values are joined without quoting, so the comparison holds for data free of commas.
            // A null float skips csvNumber and takes the asString path.
            for (const db::Field* f : q.fields())
                row << (f->dataType() == db::FieldType::Float && !f->isNull() ? csvNumber(*f) : f->asString());
            lines << row.join(',');
        }
        const QString file = out(QStringLiteral("relatorio.csv"));
        const Result r = run(QStringList{"--format", "csv", "--out", file} + c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(read(file).toStdString(), (lines.join('\n') + '\n').toStdString()) << c.options.join(' ').toStdString();
    }
}

TEST_F(ReportCli, spreadsheetReadsBackWithNumbersDatesAndLabels)
{
    const QString file = out(QStringLiteral("relatorio.xlsx"));
    const Result r = run({"--format", "xlsx", "--out", file, "--company", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    db::Query q;
    reportQuery(q, false, {1, 0, followup::ReportSituation::Both});
    const QJsonObject book = xlsxtest::dump(file);
    EXPECT_EQ(book["sheets"].toArray().first().toString(), QStringLiteral("Relatório"));
    const QJsonArray rows = book["rows"].toArray();
    // Row 0 of the sheet holds the labels, hence the extra one. Stopping here keeps the loop from
    // indexing past the rows read.
    ASSERT_EQ(rows.size(), 1 + q.recordCount());
    const QJsonArray header = rows[0].toArray();
    const QList<db::Field*> fields = q.fields();
    ASSERT_EQ(header.size(), fields.size());
    int row = 1;
    for (q.first(); !q.eof(); q.next(), ++row) {
        const QJsonArray cells = rows[row].toArray();
        for (int c = 0; c < fields.size(); ++c) {
            const db::Field& f = *fields[c];
            EXPECT_EQ(header[c].toObject()["v"].toString(), f.label());
            // at() gives an undefined value, not a null one, past the end of the array, so a row
            // that is too short fails the blank-cell check instead of passing it.
            const QJsonValue cell = cells.at(c);
            if (f.isNull()) {
                EXPECT_TRUE(cell.isNull()) << f.fieldName().toStdString();
            } else if (f.dataType() == db::FieldType::Float) {
                EXPECT_EQ(cell["t"].toString(), QStringLiteral("num")) << f.fieldName().toStdString();
                EXPECT_NEAR(cell["v"].toDouble(), f.asFloat(), 1e-9) << f.fieldName().toStdString();
            } else if (f.dataType() == db::FieldType::Date) {
                EXPECT_EQ(cell["t"].toString(), QStringLiteral("date")) << f.fieldName().toStdString();
                EXPECT_EQ(cell["v"].toString(), f.asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
            } else {
                EXPECT_EQ(cell["v"].toVariant().toString(), f.displayText()) << f.fieldName().toStdString();
            }
        }
    }
}

TEST_F(ReportCli, pdfHoldsTheChosenLayout)
{
    const struct {
        const char* layout;
        const char* title;
    } cases[] = {
        {"synthetic", "Relação de Ordens de Compra Vencida/Abertas (Sintético)"},
        {"analytic", "Relação de Ordem de Compra Vencida/Aberta (Analítico)"},
    };
    for (const auto& c : cases) {
        const QString file = out(QStringLiteral("relatorio-%1.pdf").arg(c.layout));
        const Result r = run({"--format", "pdf", "--out", file, "--layout", c.layout, "--supplier", "105"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("página"))) << r.err.toStdString();   // progress on stderr
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(60000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << c.layout;
        EXPECT_TRUE(text.contains(QStringLiteral("105 - Epsilon"))) << c.layout;
        EXPECT_FALSE(text.contains(QStringLiteral("Alpha SP"))) << c.layout;
    }
}

// Read back page by page from the PDF: every page heads its rows with the column titles, no page is left
// with titles only, and a supplier's header never ends a page without its first line under it.
TEST_F(ReportCli, pagesCarryTheirTitlesAndNoHeaderIsLeftAlone)
{
    QString sql = QStringLiteral("INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA,"
                                 " CODIGO_FORNECEDOR, CODIGO_INDICE, DATA_EMISSAO, PREVISAO_ENTREGA, VALOR_TOTAL, ENVIADA) VALUES ");
    QString items = QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                                   " CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO) VALUES ");
    // Sixty orders, thirty for each of two suppliers, with two item lines each, make the groups
    // run over page ends. Item ids step by two so they do not collide: order 100 takes 5200 and
    // 5201, order 101 takes 5202 and 5203. Received quantities of 0 and 1 out of 3 leave both
    // lines pending.
    for (int n = 100; n < 160; ++n) {
        const int supplier = n < 130 ? 103 : 104;
        sql += QStringLiteral("%1(2025, %2, 1, %3, 1, %4, %4, 30, 1)").arg(n > 100 ? "," : "").arg(n).arg(supplier).arg(day(2025, 5, 1));
        items += QStringLiteral("%1(%3, 2025, %2, 10, 3, 0, 5, 15, 1), (%4, 2025, %2, 20, 3, 1, 5, 15, 1)")
                     .arg(n > 100 ? "," : "")
                     .arg(n)
                     .arg(5000 + 2 * n)
                     .arg(5001 + 2 * n);
    }
    exec(sql);
    exec(items);
    const struct {
        const char* layout;
        const char* titles;
    } cases[] = {{"analytic", "Unit. Indice"}, {"synthetic", "Qtde Pendente"}};
    // Matches an order such as 2025/100 or a material name. A date like 01/05/2025 does not match,
    // as no slash follows its year.
    const QRegularExpression line(QStringLiteral("\\b20\\d\\d/\\d+\\b|Parafuso|Porca"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const QString file = out(QStringLiteral("paginas-%1.pdf").arg(c.layout));
        const Result r = run({"--format", "pdf", "--out", file, "--layout", c.layout});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(60000);
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        // pdftotext ends each page with a form feed, so the split leaves an empty last piece that
        // would fail the checks as a page without titles.
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        ASSERT_GT(pages.size(), 2);
        for (int i = 0; i < pages.size(); ++i) {
            const QStringList lines = pages[i].split(QLatin1Char('\n'));
            EXPECT_TRUE(pages[i].contains(QString::fromLatin1(c.titles))) << "page " << i + 1;
            EXPECT_TRUE(pages[i].contains(line)) << "page " << i + 1 << " has no order line";
            for (int k = 0; k < lines.size(); ++k) {
                if (!lines[k].trimmed().startsWith(QStringLiteral("Fornecedor:")) || lines[k].contains(QStringLiteral("<Todos>")))
                    continue;
                bool followed = false;
                for (int j = k + 1; j < lines.size() && !followed; ++j)
                    followed = lines[j].contains(line);
                EXPECT_TRUE(followed) << "page " << i + 1 << ": " << lines[k].trimmed().toStdString();
            }
        }
    }
}

TEST_F(ReportCli, badInputRunsNothingAndKeepsTheOldFile)
{
    const QString kept = out(QStringLiteral("anterior.pdf"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    const QString missing = out(QStringLiteral("nao-existe/relatorio.pdf"));
    // Exit code 1 goes with input that is well formed but refused, such as supplier 999, a company
    // outside the user's rights or a folder that does not exist; 2 goes with an option value the
    // command does not know.
    const struct {
        QStringList options;
        const char* user;
        int exitCode;
        QString message;
        QString file;
    } cases[] = {
        {{"--format", "pdf", "--out", kept, "--supplier", "999"}, "COMPRADOR", 1,
         QStringLiteral("Fornecedor não Cadastrado no Sistema!"), kept},
        {{"--format", "xlsx", "--out", kept, "--company", "3"}, "LIMITADO", 1, QStringLiteral("empresa não permitida"), kept},
        {{"--format", "pdf", "--out", missing}, "COMPRADOR", 1, missing, missing},
        {{"--format", "html", "--out", kept}, "COMPRADOR", 2, QStringLiteral("--format"), kept},
        {{"--format", "pdf", "--out", kept, "--situation", "late"}, "COMPRADOR", 2, QStringLiteral("--situation"), kept},
    };
    for (const auto& c : cases) {
        const Result r = run(c.options, QString::fromLatin1(c.user));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.options.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // One line break means one message and no page progress before it.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_EQ(QFile::exists(c.file), c.file == kept);
    }
    EXPECT_EQ(read(kept), QStringLiteral("anterior"));
    // Hidden files are listed too, so a temporary file left beside the target under a name
    // containing "anterior" would make two.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("anterior")).size(), 1);
}

} // namespace
