/*
 * Draws laid-out pages, measured in millimetres, onto a PDF or a printer. Both routes take the
 * paper from each page's own size, then call drawPage with the device's pixels per millimetre, so
 * one command list serves any resolution. PDF pages pass through PdfOutput, which starts its
 * writer on the first page and needs a final commit(). Printing walks a page range clamped to the
 * document.
 */
#include "platform/report/Output.h"
#include "platform/report/Errors.h"
#include "platform/report/Report.h"
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <memory>

namespace report {

namespace {

// Scales without normalizing, so a negative width or height survives and a line can rise as well
// as fall.
QRectF units(const QRectF& mm, double k)
{
    return QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k);
}

QPen penFor(const DrawCommand& c, double k)
{
    if (!c.pen.isValid()) return Qt::NoPen;
    QPen p(c.pen);
    // Qt draws a zero-width pen one pixel wide at any resolution, hence the floor of 0.05 mm:
    // about 2.4 pixels at 1200 dpi, where k is about 47.2.
    p.setWidthF(qMax(0.05, c.penWidth) * k);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

QPageLayout layoutFor(const Page& page)
{
    // Qt describes paper in portrait and turns it by orientation: a 297 x 210 mm page becomes 210
    // x 297 plus Landscape.
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

void drawPage(QPainter& painter, const Page& page, double pxPerMm)
{
    // Drawn in device pixels with fonts sized for the device: no scaling transform, which keeps the
    // PDF engine on its plain text path.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double k = pxPerMm;
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Qt converts points to pixels with the device's dpi; this corrects for a pxPerMm that differs
    // from it. At 96 dpi and 7.56 pixels per mm the factor is 2, so 10 pt text is set at 20 pt.
    // When pxPerMm is dpi / 25.4 it is 1.
    const double pointScale = pxPerMm * 25.4 / dpi;
    Font current;
    bool haveFont = false;
    for (const DrawCommand& c : page.commands) {
        const QRectF r = units(c.rect, k);
        switch (c.type) {
        case DrawCommand::Type::Text:
            // Setting a font is skipped while it repeats. The flag is needed because the first
            // command's font may equal a default Font, which was never set on the painter.
            if (!haveFont || !(c.font == current)) {
                QFont f = qfontFor(c.font);
                // Replaces the pixel size from qfontFor, which counts hundredths of a millimetre,
                // not device pixels.
                f.setPointSizeF(c.font.pointSize * pointScale);
                painter.setFont(f);
                current = c.font;
                haveFont = true;
            }
            painter.setPen(c.font.color);
            // Only the horizontal alignment is used; text starts at the top of its rectangle and
            // may run past the edges.
            painter.drawText(r, (c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine
                                    | Qt::TextDontClip, c.text);
            break;
        case DrawCommand::Type::Line:
            painter.setPen(penFor(c, k));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case DrawCommand::Type::Rect:
        case DrawCommand::Type::RoundRect:
        case DrawCommand::Type::Ellipse:
            painter.setPen(penFor(c, k));
            painter.setBrush(c.brush.isValid() ? QBrush(c.brush) : QBrush(Qt::NoBrush));
            // Radii are 15% of half of each side, so a 40 x 10 mm box gets corners of 3 x 0.75 mm.
            if (c.type == DrawCommand::Type::Rect) painter.drawRect(r);
            else if (c.type == DrawCommand::Type::Ellipse) painter.drawEllipse(r);
            else painter.drawRoundedRect(r, 15, 15, Qt::RelativeSize);
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawCommand::Type::Image:
            painter.drawImage(r, c.image);
            break;
        case DrawCommand::Type::CheckBox: {
            // The box is a square at the top left: a 6 x 4 mm rectangle gives a 4 mm box, with the
            // cross inset 0.8 mm.
            const double side = qMin(r.width(), r.height());
            const QRectF box(r.left(), r.top(), side, side);
            QPen pen(Qt::black);
            pen.setWidthF(0.2 * k);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            if (c.checked) {
                const QRectF in = box.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.topRight(), in.bottomLeft());
            }
            break;
        }
        }
    }
    painter.restore();
}

namespace {

// A PDF written one page at a time; the file appears under its name only when commit() succeeds.
class PdfOutput {
public:
    PdfOutput(const QString& path, const QString& title) : path_(path), file_(path), title_(title) {}
    ~PdfOutput()
    {
        // After an exception the painter must end while its writer still exists; QSaveFile then
        // discards the uncommitted data.
        if (painter_.isActive()) painter_.end();
    }

    ReportError failure(const QString& why) const
    {
        return ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path_, why));
    }

    void add(const Page& page)
    {
        // Opening waits for the first page because its layout must be set before the painter
        // begins.
        if (!writer_) {
            if (!file_.open(QIODevice::WriteOnly))
                throw failure(file_.errorString());
            writer_ = std::make_unique<QPdfWriter>(&file_);
            writer_->setTitle(title_);
            writer_->setCreator(QStringLiteral("Follow-Up de Compras"));
            writer_->setPageLayout(layoutFor(page));
            if (!painter_.begin(writer_.get()))
                throw failure(QStringLiteral("falha ao iniciar o PDF."));
        } else {
            // A new layout applies from the next newPage(), so swapping these calls would give
            // this page the previous page's paper.
            writer_->setPageLayout(layoutFor(page));
            writer_->newPage();
        }
        drawPage(painter_, page, writer_->resolution() / 25.4);
    }

    void commit()
    {
        if (!writer_)
            throw failure(QStringLiteral("o relatório não tem páginas."));
        // Ending the painter finishes the PDF, so this comes before the error check and before
        // QSaveFile puts the file in place.
        painter_.end();
        writer_.reset();
        if (file_.error() != QFileDevice::NoError)
            throw failure(file_.errorString());
        if (!file_.commit())
            throw failure(file_.errorString());
    }

private:
    QString path_;
    // Declared ahead of the writer and painter, so it is destroyed after them.
    QSaveFile file_;
    QString title_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
};

} // namespace

void writePdf(const Document& doc, const QString& path)
{
    installFontSubstitutions();
    PdfOutput out(path, doc.title);
    if (doc.pages.empty())
        throw out.failure(QStringLiteral("o relatório não tem páginas."));
    for (const Page& page : doc.pages)
        out.add(page);
    out.commit();
}

void writePdf(Report& report, const QString& path)
{
    installFontSubstitutions();
    PdfOutput out(path, report.title);
    // Each page is written as render() hands it over, without building a Document. If none
    // arrives, commit() throws.
    report.render([&out](const Page& page) { out.add(page); });
    out.commit();
}

void printDocument(const Document& doc, QPrinter& printer)
{
    installFontSubstitutions();
    if (doc.pages.empty()) return;
    int from = 1, to = doc.pageCount();
    // Page numbers count from 1, and 0 means unset. With 5 pages, a request for 3 to 9 prints 3 to
    // 5, while 7 to 9 leaves from above to and prints nothing.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(doc.pageCount(), printer.toPage() > 0 ? printer.toPage() : doc.pageCount());
    }
    if (from > to) return;
    if (printer.docName().isEmpty()) printer.setDocName(doc.title);
    printer.setFullPage(true);
    // The first page's layout must be in place before begin(), which opens that page; later pages
    // set theirs before newPage().
    printer.setPageLayout(layoutFor(doc.pages[from - 1]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em \"%1\".").arg(printer.printerName()));
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            printer.setPageLayout(layoutFor(doc.pages[i - 1]));
            printer.newPage();
        }
        drawPage(painter, doc.pages[i - 1], printer.resolution() / 25.4);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("A impressão não foi concluída."));
}

void printToDefaultPrinter(const Document& doc)
{
    QPrinter printer(QPrinter::HighResolution);
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty())
        throw ReportError(QStringLiteral("Nenhuma impressora instalada."));
    printDocument(doc, printer);
}

// Returns false only on cancel; a failed print throws, and an empty document still returns true
// once accepted.
bool printWithDialog(const Document& doc, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // qMax keeps the range valid for an empty document.
    dialog.setMinMax(1, qMax(1, doc.pageCount()));
    if (dialog.exec() != QDialog::Accepted) return false;
    printDocument(doc, printer);
    return true;
}

} // namespace report
