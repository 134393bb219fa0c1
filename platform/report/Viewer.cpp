/*
 * Shows one page at a time in a scrolling area, at a set percentage or fitted to the window. A
 * change of document, page or zoom recomputes the scroll ranges and then asks for a repaint. Both
 * steps take their pixels per millimetre from scale(), so the ranges match what is painted. page_
 * counts from 0 and is -1 when there is no page, while callers number pages from 1.
 */
#include "platform/report/Viewer.h"
#include "platform/report/Output.h"
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

namespace report {

Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    pageColor = Qt::white;
    backgroundColor = palette().color(QPalette::Dark);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

Viewer::~Viewer() = default;

void Viewer::setDocument(Document doc)
{
    doc_ = std::move(doc);
    loaded_ = true;
    page_ = doc_.pages.empty() ? -1 : 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(absolutePageNo());
    setStatus(doc_.pages.empty() ? QStringLiteral("Relatório sem páginas")
                                 : QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
}

void Viewer::clear()
{
    doc_ = Document();
    loaded_ = false;
    page_ = -1;
    updateScrollBars();
    viewport()->update();
}

// Clamps the number: of 5 pages, 0 shows the first and 9 the last. The scroll position is kept as
// far as the new page's range allows, and asking for the current page emits nothing.
void Viewer::gotoPage(int absolute)
{
    if (doc_.pages.empty()) return;
    const int target = qBound(1, absolute, pageCount()) - 1;
    if (target == page_) return;
    page_ = target;
    updateScrollBars();
    viewport()->update();
    emit pageChanged(absolutePageNo());
    setStatus(QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
}

void Viewer::setZoom(Zoom z)
{
    zoom_ = z;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent)
{
    // Stored before setZoom(), which computes the scroll ranges from it at once.
    percent_ = qBound(5, percent, 800);
    setZoom(Zoom::Percentage);
}

QSizeF Viewer::pageSizeMm() const
{
    if (page_ >= 0) return doc_.pages[page_].size;
    // With no page, an A4 size still gives scale() something to divide by.
    return QSizeF(210, 297);
}

double Viewer::scale() const
{
    const QSizeF mm = pageSizeMm();
    const double room = 2.0 * deadSpace;
    switch (zoom_) {
    case Zoom::PageWidth:
        // Fits the width left between the margins: 840 free pixels over 210 mm give 4 pixels per
        // mm. The lower bound keeps the scale positive in a tiny window.
        return qMax(0.05, (viewport()->width() - room) / mm.width());
    case Zoom::WholePage:
        // The smaller ratio wins, so neither side overflows.
        return qMax(0.05, qMin((viewport()->width() - room) / mm.width(), (viewport()->height() - room) / mm.height()));
    case Zoom::Percentage:
        break;
    }
    // At 96 dpi, 100 percent is 96 / 25.4, about 3.78 pixels per mm, and 50 percent half that.
    return logicalDpiX() / 25.4 * percent_ / 100.0;
}

void Viewer::updateScrollBars()
{
    // Two passes: showing one scroll bar can shrink the viewport enough to need the other.
    for (int pass = 0; pass < 2; ++pass) {
        const double s = scale();
        const QSizeF mm = pageSizeMm();
        const int w = int(mm.width() * s) + 2 * deadSpace;
        const int h = int(mm.height() * s) + 2 * deadSpace;
        horizontalScrollBar()->setRange(0, qMax(0, w - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setRange(0, qMax(0, h - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
    }
}

void Viewer::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void Viewer::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), backgroundColor);
    if (page_ < 0) return;
    const double s = scale();
    const QSizeF mm = pageSizeMm();
    const QSizeF px(mm.width() * s, mm.height() * s);
    double x = deadSpace - horizontalScrollBar()->value();
    // A page narrower than the window is centred: 600 pixels in 1000 start at 200.
    if (px.width() + 2 * deadSpace < viewport()->width()) x = (viewport()->width() - px.width()) / 2;
    const double y = deadSpace - verticalScrollBar()->value();
    // Drawn before the page, which covers all but a 3-pixel edge at the right and bottom.
    p.fillRect(QRectF(QPointF(x + 3, y + 3), px), Qt::black);   // shadow
    p.fillRect(QRectF(QPointF(x, y), px), pageColor);
    p.translate(x, y);
    drawPage(p, doc_.pages[page_], s);
}

void Viewer::setStatus(const QString& s)
{
    // An unchanged text emits no signal.
    if (s == status_) return;
    status_ = s;
    emit statusChanged(s);
}

} // namespace report
