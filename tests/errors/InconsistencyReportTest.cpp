// The inconsistency list and its printed report, read back from the PDF it prints.
#include "ErrorFixture.h"
#include "tests/common/PinnedClock.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/PageModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

// About 480 characters of distinct words, so a cut or a lost line shows.
QString longDescription()
{
    // Each word has 8 characters, so 48 words and 47 spaces make 431 characters, well beyond the
    // 250 that the grid keeps.
    QStringList words;
    for (int i = 1; i <= 48; ++i)
        words << QStringLiteral("conta%1").arg(i, 3, 10, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

QString pdfText(const QString& path)
{
    // The "-" argument sends the text to standard output. A missing program, a timeout of 60
    // seconds or a non-zero exit all give an empty string, which the caller must treat as a
    // failure.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class InconsistencyReport : public ErrorFormDb {
protected:
    void SetUp() override
    {
        ErrorFormDb::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one must
        // check before it uses the database.
        if (HasFatalFailure())
            return;
        // Inserted against date order: day 45301 is 10 January 2024 and 45300 is the 9th. A list
        // that kept the insertion order would therefore show NF first and fail.
        const struct { double date; const char* kind; QString text; } rows[] = {
            {45301, "NF", longDescription()},
            {45300, "OC", QStringLiteral("Baixa da ordem de compra 2024/5: período fechado.")},
        };
        for (const auto& r : rows)
            database->execute(QStringLiteral("insert into orvik_fis.inconsistencia_contabilizacao"
                                             " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                                             " values (1, :d, 2024000005, :e, '2024/5', :t)"),
                              {{QStringLiteral("d"), r.date}, {QStringLiteral("e"), QString::fromLatin1(r.kind)},
                               {QStringLiteral("t"), r.text}});
        // The screen's printer is replaced for the whole class by one that writes a PDF into the
        // temporary folder. It captures this fixture, so TearDown has to put the former printer
        // back before the object goes.
        previous = TF_ProcessarContabilizacaoInconsistencia::setPrinter(
            [this](const report::Document& doc) { report::writePdf(doc, pdf); });
    }
    void TearDown() override
    {
        TF_ProcessarContabilizacaoInconsistencia::setPrinter(previous);
        ErrorFormDb::TearDown();
    }

    QString pdf = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    PinnedClock clock{QDate(2026, 2, 28)};   // the period shown is the database's day
    TF_ProcessarContabilizacaoInconsistencia::Printer previous;
};

TEST_F(InconsistencyReport, GridCutsTheDescriptionAndCountsTheRows)
{
    // The constructor alone opens the query and fills the header texts; the screen is not shown
    // here.
    TF_ProcessarContabilizacaoInconsistencia screen;
    db::Query& q = screen.Q_Inconsistencia;
    ASSERT_TRUE(q.active());
    ASSERT_EQ(q.recordCount(), 2);
    q.first();   // ordered by date: the write-off of the 9th first
    EXPECT_EQ(q.fieldByName(QStringLiteral("ESPECIE")).value().toString(), QStringLiteral("OC"));
    q.next();
    // Each word with its space takes 9 characters, so 27 words fill 243 and the cut at 250 falls
    // inside the 28th, leaving "conta02". The full text stays available in DESCRICAO_ERRO, which
    // the report needs.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO")).value().toString(), longDescription().left(250));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_ERRO")).value().toString(), longDescription());
    EXPECT_EQ(screen.cxGrid1DBTableView1->summaryText(0), QStringLiteral("Total:2"));
    // The company name is stored in mixed case and shown in capitals.
    EXPECT_EQ(screen.sEmpresaContabil, QStringLiteral("MALHARIA ANDRADE LTDA"));
    const QString today = clock.day().toString(QStringLiteral("dd/MM/yyyy"));
    // With the clock pinned, the period starts and ends on the same day.
    EXPECT_EQ(screen.sPeriodoContabil, today + QStringLiteral(" a ") + today);
}

TEST_F(InconsistencyReport, PrintedReportCarriesTheHeaderAndTheWholeDescription)
{
    TF_ProcessarContabilizacaoInconsistencia screen;
    screen.B_Imprime->click();
    ASSERT_TRUE(QFile::exists(pdf));

    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    // simplified() turns line breaks and runs of spaces into single spaces, so a heading matches
    // even if the PDF wraps it. The unflattened text is kept for the line check at the end.
    const QString flat = text.simplified();
    const QString today = clock.day().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(flat.contains(QStringLiteral("Relação Inconsistências Contabilização"))) << flat.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("MALHARIA ANDRADE LTDA")));
    EXPECT_TRUE(flat.contains(today + QStringLiteral(" a ") + today)) << flat.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("09/01/2024")));
    // Every word of the long description is printed, in order, over several lines.
    static const QRegularExpression word(QStringLiteral("conta\\d\\d\\d"));
    QStringList printed;
    for (auto it = word.globalMatch(text); it.hasNext();)
        printed << it.next().captured();
    // Comparing the joined words catches a lost, repeated or misplaced one.
    EXPECT_EQ(printed.join(QLatin1Char(' ')), longDescription());
    const int first = text.indexOf(QStringLiteral("conta001"));
    const int last = text.indexOf(QStringLiteral("conta048"));
    // A line break between the first and last word proves the description was wrapped and not
    // squeezed into one line.
    EXPECT_TRUE(first >= 0 && last > first && text.mid(first, last - first).contains(QLatin1Char('\n')));
}
