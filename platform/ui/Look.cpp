#include "platform/ui/Look.h"
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

namespace ui {

QFont baseFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSize(9);
    return f;
}

QFont captionFont()
{
    QFont f = baseFont();
    f.setBold(true);
    return f;
}

void applyLook()
{
    QApplication::setFont(baseFont());
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Highlight, colors::darkBlue());
    p.setColor(QPalette::HighlightedText, colors::white());
    QApplication::setPalette(p);
}

namespace {

QPixmap canvas() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    return pm;
}

QIcon drawn(Glyph g)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colors::navy(), 2);
    p.setPen(pen);
    switch (g) {
    case Glyph::Search:
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.setPen(QPen(colors::navy(), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        break;
    case Glyph::Chart:
        p.fillRect(QRectF(3, 12, 4, 9), colors::navy());
        p.fillRect(QRectF(10, 6, 4, 15), colors::green());
        p.fillRect(QRectF(17, 9, 4, 12), colors::maroon());
        break;
    case Glyph::Legend:
        for (int i = 0; i < 3; ++i) {
            p.fillRect(QRectF(3, 4 + i * 6, 4, 4), i == 0 ? colors::red() : i == 1 ? colors::green() : colors::navy());
            p.drawLine(QPointF(10, 6 + i * 6), QPointF(21, 6 + i * 6));
        }
        break;
    case Glyph::Filter: {
        QPainterPath path;
        path.moveTo(3, 4);
        path.lineTo(21, 4);
        path.lineTo(14, 12);
        path.lineTo(14, 20);
        path.lineTo(10, 18);
        path.lineTo(10, 12);
        path.closeSubpath();
        p.fillPath(path, colors::navy());
        break;
    }
    case Glyph::Execute: {
        QPainterPath path;
        path.moveTo(6, 3);
        path.lineTo(20, 12);
        path.lineTo(6, 21);
        path.closeSubpath();
        p.fillPath(path, colors::green());
        break;
    }
    case Glyph::Order:
    case Glyph::Details:
        p.drawRect(QRectF(5, 3, 14, 18));
        for (int y = 8; y <= 16; y += 4)
            p.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    case Glyph::Mail:
        p.drawRect(QRectF(3, 6, 18, 12));
        p.drawLine(QPointF(3, 6), QPointF(12, 13));
        p.drawLine(QPointF(21, 6), QPointF(12, 13));
        break;
    case Glyph::WriteOff:
        p.drawRect(QRectF(5, 3, 14, 18));
        p.setPen(QPen(colors::red(), 2));
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Glyph::Add:
        p.setPen(QPen(colors::green(), 3));
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Glyph::Remove:
        p.setPen(QPen(colors::red(), 3));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Glyph::SelectAll:
    case Glyph::UnselectAll:
    case Glyph::Invert:
        for (int i = 0; i < 2; ++i) {
            QRectF box(4 + i * 8, 4 + i * 8, 10, 10);
            p.drawRect(box);
            bool tick = g == Glyph::SelectAll || (g == Glyph::Invert && i == 0);
            if (tick) {
                p.drawLine(box.topLeft() + QPointF(2, 5), box.topLeft() + QPointF(4, 8));
                p.drawLine(box.topLeft() + QPointF(4, 8), box.topLeft() + QPointF(9, 1));
            }
        }
        break;
    case Glyph::Ellipsis:
        for (int x = 5; x <= 19; x += 7)
            p.fillRect(QRectF(x - 1, 15, 3, 3), colors::navy());
        break;
    case Glyph::Table:
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawLine(QPointF(10, 4), QPointF(10, 20));
        break;
    default:
        break;
    }
    return QIcon(pm);
}

} // namespace

QIcon glyph(Glyph g)
{
    QStyle* s = QApplication::style();
    switch (g) {
    case Glyph::Exit: return s->standardIcon(QStyle::SP_DialogCloseButton);
    case Glyph::Ok: return s->standardIcon(QStyle::SP_DialogOkButton);
    case Glyph::Cancel: return s->standardIcon(QStyle::SP_DialogCancelButton);
    case Glyph::Print: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case Glyph::New: return s->standardIcon(QStyle::SP_FileIcon);
    case Glyph::Edit: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case Glyph::Delete: return s->standardIcon(QStyle::SP_TrashIcon);
    case Glyph::Save: return s->standardIcon(QStyle::SP_DialogSaveButton);
    default: return drawn(g);
    }
}

} // namespace ui
