// PDF and printer output read back by poppler and qpdf.
#include "Fixtures.h"
#include "platform/report/Errors.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace report;

namespace {

// A grouped landscape report of 120 rows with a memo: several pages, totals on the last.
struct Sample {
    // r keeps the address of rows, and the supplier total keeps the address of its group, so a
    // Sample should be used where it was built and not copied. Declared first, rows is also
    // destroyed after r.
    MemoryRows rows;
    Report r;
    Sample(Orientation o = Orientation::Landscape)
    {
        rows.setColumns({"SUPPLIER", "ORDER_NO", "VALUE", "OBS"});
        // Integer division gives three suppliers of 40 rows each: i 0 to 39 is supplier 1, 40 to
        // 79 is 2, 80 to 119 is 3. They arrive already in order, so each supplier forms one group.
        // Only the sixth row has a memo, long enough to need several lines.
        for (int i = 0; i < 120; ++i)
            rows.addRow({QString("Fornecedor %1").arg(i / 40 + 1), QString("2024/%1").arg(i + 1), 10.5 * (i + 1),
                         i == 5 ? QString("observação longa ").repeated(30) : QString()});
        r.data = &rows;
        r.title = "Amostra";
        r.page.orientation = o;
        fixtures::frame(r, "Relação de Ordens de Compra");
        r.detail.addText({0, 0, 30, 5}, "ORDER_NO");
        r.detail.addText({40, 0, 40, 5}, "VALUE", "#,0.00;-#,0.00", {}, Qt::AlignRight);
        DBText& obs = r.detail.addText({100, 0, 80, 5}, "OBS", {}, {"Arial", 7});
        // Wrapping breaks the long memo into lines, and stretching lets the element grow beyond
        // its height of 5 to show them.
        obs.wordWrap = obs.stretch = true;
        Group& g = r.addGroup("Supplier", "SUPPLIER");
        g.keepTogether = true;
        g.header.height = 6;
        g.header.addText({0, 0, 80, 5}, "SUPPLIER", {}, {"Arial", 9, true});
        g.footer.height = 6;
        g.footer.addLabel({0, 0, 30, 5}, "Total Fornecedor");
        auto& s = g.footer.add<Calc>({40, 0, 40, 5});
        s.field = "VALUE";
        s.displayFormat = "#,0.00;-#,0.00";
        // The reset makes this total start again for each supplier. The one in the summary has no
        // resetGroup and so runs over all 120 rows.
        s.resetGroup = &g;
        s.alignment = Qt::AlignRight;
        r.summary.height = 6;
        r.summary.addLabel({0, 0, 30, 5}, "Total Geral");
        auto& t = r.summary.add<Calc>({40, 0, 40, 5});
        t.field = "VALUE";
        t.displayFormat = "#,0.00;-#,0.00";
        t.alignment = Qt::AlignRight;
    }
};

// Runs of spaces and line breaks become one space, so a label and its amount can be matched as one
// phrase however far apart the PDF places them.
QString squeeze(QString s) { return s.simplified(); }

} // namespace

TEST(ReportPdf, WritesPagesTextsAndTotalsReadableByOtherPrograms)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("amostra.pdf");
    Sample s;
    Document d = s.r.render();
    s.r.device = Device::PdfFile;   // the report's own print to a file: the same pages again
    s.r.fileName = pdf;
    s.r.print();

    EXPECT_EQ(fixtures::pdfPages(pdf), d.pageCount());
    EXPECT_GE(d.pageCount(), 3);
    const QString info = fixtures::pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(info.contains("Amostra"));
    // Starting at -1 makes the check fail if the exit code is never filled in; 0 is what qpdf
    // returns for a file without problems.
    int rc = -1;
    fixtures::run("qpdf", {"--check", pdf}, &rc);
    EXPECT_EQ(rc, 0);
    const QString fonts = fixtures::run("pdffonts", {pdf});
    // The report asks for Arial, and the PDF is expected to carry LiberationSans in its place.
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    // The first two lines of pdffonts are its headings and a rule.
    for (const QString& line : fonts.split('\n').mid(2, -1)) {
        if (line.trimmed().isEmpty()) continue;
        // The encoding column is 16 characters wide plus a space, so the "emb" column begins 17
        // characters after the start of "Identity-H".
        EXPECT_EQ(line.mid(line.indexOf("Identity-H") + 17, 3), "yes") << "embedded: " << line.toStdString();
    }

    // pdftotext ends each page with a form feed, so the piece after the final one is not a page;
    // the last page is at pageCount() - 1.
    const QStringList pages = fixtures::pdfText(pdf).split('\f');
    const QString last = squeeze(pages[d.pageCount() - 1]);
    // 10.5 * (1 + ... + 120) = 76.230,00; the third supplier: 10.5 * (81 + ... + 120) = 42.210,00
    EXPECT_TRUE(last.contains("Total Fornecedor 42.210,00")) << last.toStdString();
    EXPECT_TRUE(last.contains("Total Geral 76.230,00"));
    // One arg() call replaces both %1 marks, so the last page must show its own number equal to
    // the total, such as "4 de 4" in a report of four pages.
    EXPECT_TRUE(last.contains(QString("%1 de %1").arg(d.pageCount())));
    EXPECT_TRUE(squeeze(pages[0]).startsWith("Relação de Ordens de Compra"));
    EXPECT_TRUE(squeeze(pages[0]).contains("observação longa observação"));
}

TEST(ReportPdf, PrinterOutputShowsTheSamePagesAndTextsAsThePdf)
{
    QTemporaryDir dir;
    Sample s(Orientation::Portrait);
    // The same rendered document goes through both outputs, so a difference in the text can only
    // come from the way it was written.
    Document d = s.r.render();
    const QString direct = dir.filePath("direct.pdf"), printed = dir.filePath("printed.pdf");
    writePdf(d, direct);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    printDocument(d, printer);
    EXPECT_EQ(fixtures::pdfPages(printed), d.pageCount());
    // No page size or orientation is set on the printer here, so portrait A4 has to come from the
    // document.
    EXPECT_TRUE(fixtures::pdfInfo(printed).contains(QRegularExpression("Page size:\\s+595 x 842 pts \\(A4\\)")));
    EXPECT_EQ(fixtures::pdfText(printed), fixtures::pdfText(direct));
}

TEST(ReportPdf, PrinterHonoursAPageRange)
{
    QTemporaryDir dir;
    Sample s;
    Document d = s.r.render();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("range.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // The range counts from 1 and includes both ends, so 2 to 3 gives two pages. They keep their
    // numbers from the full report, hence "2 de " in the output.
    printer.setFromTo(2, 3);
    printDocument(d, printer);
    EXPECT_EQ(fixtures::pdfPages(dir.filePath("range.pdf")), 2);
    EXPECT_TRUE(fixtures::pdfText(dir.filePath("range.pdf")).contains("2 de "));
}

TEST(ReportPdf, AFileThatCannotBeWrittenFailsClearlyAndLeavesNoPartialFile)
{
    QTemporaryDir dir;
    Sample s;
    Document d = s.r.render();

    const QString missing = dir.filePath("no/such/folder/x.pdf");
    try {
        writePdf(d, missing);
        // FAIL() returns from the test and does not throw, so the catch below sees only errors
        // from writePdf.
        FAIL() << "no error for a missing folder";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(missing));

    // A folder in the way of the name: the error names the file, nothing is left beside it.
    QDir().mkpath(dir.filePath("taken.pdf"));
    EXPECT_THROW(writePdf(d, dir.filePath("taken.pdf")), ReportError);
    // QDir::Files leaves out folders, so taken.pdf itself is not listed and the expected list is
    // empty.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

TEST(ReportPdf, AFailedWriteKeepsThePreviousFileAsItWas)
{
    // Permission bits do not stop root, so the write would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    Sample s;
    Document d = s.r.render();
    // A folder without write permission keeps the previous file as it was.
    const QString locked = dir.filePath("locked");
    QDir().mkpath(locked);
    const QString target = locked + "/old.pdf";
    {
        // The inner scope closes the file, so its content is on disk before the folder is locked.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    ::chmod(locked.toLocal8Bit(), 0555);
    // Mode 0555 forbids creating or renaming entries in the folder, though old.pdf itself stays
    // writable. An EXPECT is used so that the test goes on to restore the permission even if
    // nothing is thrown; QTemporaryDir needs it to delete the folder.
    EXPECT_THROW(writePdf(d, target), ReportError);
    ::chmod(locked.toLocal8Bit(), 0755);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous"));
    // Beside the unchanged content, the listing shows that the failed attempt added no second
    // file.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files), QStringList{"old.pdf"});
}
