/*
 * Runs the PDF command-line tools for the report tests and gives them a common set of rows and a
 * page frame. The PDF helpers go through run(), which blocks for up to 60 seconds. frame() leaves
 * it to the caller to set the report's data and its detail elements.
 */
#include "Fixtures.h"
#include <QProcess>
#include <QRegularExpression>

namespace fixtures {

QString run(const QString& program, const QStringList& args, int* rc)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // A program that crashed gives -1, since its exit code means nothing.
    if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdf) { return run("pdftotext", {"-layout", pdf, "-"}); }
QString pdfInfo(const QString& pdf) { return run("pdfinfo", {pdf}); }

int pdfPages(const QString& pdf)
{
    // Without a "Pages:" line the result is -1, which no real page count equals.
    auto m = QRegularExpression("Pages:\\s+(\\d+)").match(pdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void fillOrders(report::MemoryRows& rows)
{
    rows.setColumns({"SUPPLIER", "ORDER_NO", "VALUE"});
    rows.addRow({"Alfa", "2024/1", 100.5});
    rows.addRow({"Alfa", "2024/2", 200.0});
    rows.addRow({"Beta", "2024/3", 1000.25});
    rows.addRow({"Beta", "2024/4", 1.0});
    rows.addRow({"Beta", "2024/5", 2.0});
    rows.addRow({"Gama", "2024/6", 50.0});
}

void frame(report::Report& r, const QString& title)
{
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = 10;
    r.pageHeader.height = 20;
    r.pageHeader.addLabel({0, 0, 190, 8}, title, {"Arial", 14, true});
    r.pageHeader.addLine(0, 19, 190);
    r.detail.height = 5;
    r.pageFooter.height = 10;
    auto& page = r.pageFooter.add<report::SysData>({150, 2, 40, 5});
    page.what = report::SysData::What::PageNumber;
    page.prefix = "Pag.: ";
    page.alignment = Qt::AlignRight;
    auto& of = r.pageFooter.add<report::SysData>({0, 2, 40, 5});
    of.what = report::SysData::What::PageNofM;
}

} // namespace fixtures
