/*
 * Sets the application's font and selection colours and supplies the icons of its buttons. glyph()
 * is the way in: it looks in a cache and on a miss calls makeGlyph, which takes the icon from the
 * current style or paints it with drawn(). The cache holds for one style and is emptied when the
 * application's style object changes.
 */
#include "platform/ui/Look.h"
#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <QPointer>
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

void setCaptionLook(QWidget* label)
{
    label->setFont(captionFont());
    // Works on a copy of the label's own palette, so only the text colour changes and the other
    // roles stay as they were.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colors::navy());
    label->setPalette(p);
}

void applyLook()
{
    QApplication::setFont(baseFont());
    QPalette p = QApplication::palette();
    // Without a colour group setColor changes all groups, so a selection keeps its colours in an
    // inactive window too.
    p.setColor(QPalette::Highlight, colors::darkBlue());
    p.setColor(QPalette::HighlightedText, colors::white());
    QApplication::setPalette(p);
}

namespace {

QPixmap canvas() {
    QPixmap pm(24, 24);
    // A new pixmap has undefined contents; the fill also gives it the transparency that lets the
    // button show through.
    pm.fill(Qt::transparent);
    return pm;
}

// Paints on a 24 by 24 canvas with y growing downwards. The navy pen set here serves the cases
// that do not set their own.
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
        // The bars differ in height but share a base line: 12 + 9, 6 + 15 and 9 + 12 all give 21.
        p.fillRect(QRectF(3, 12, 4, 9), colors::navy());
        p.fillRect(QRectF(10, 6, 4, 15), colors::green());
        p.fillRect(QRectF(17, 9, 4, 12), colors::maroon());
        break;
    case Glyph::Legend:
        for (int i = 0; i < 3; ++i) {
            // Rows start at y = 4, 10 and 16; each line runs 2 lower, through the middle of its
            // 4-pixel square.
            p.fillRect(QRectF(3, 4 + i * 6, 4, 4), i == 0 ? colors::red() : i == 1 ? colors::green() : colors::navy());
            p.drawLine(QPointF(10, 6 + i * 6), QPointF(21, 6 + i * 6));
        }
        break;
    case Glyph::Filter: {
        // A funnel: 18 wide at the top, narrowing to a spout 4 wide from y = 12, with a slanted
        // end.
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
        // Three text lines, at y = 8, 12 and 16, inside the page frame.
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
        // Two overlapping boxes, with corners at (4, 4) and (12, 12). SelectAll ticks both,
        // UnselectAll neither, and Invert only the first, to show a mixed state.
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
        // Dots centred near x = 5, 12 and 19; the 3-pixel squares start one pixel to the left.
        for (int x = 5; x <= 19; x += 7)
            p.fillRect(QRectF(x - 1, 15, 3, 3), colors::navy());
        break;
    case Glyph::Table:
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawLine(QPointF(10, 4), QPointF(10, 20));
        break;
    // A glyph without a drawing gives a fully transparent icon, not a null one.
    default:
        break;
    }
    return QIcon(pm);
}

} // namespace

namespace {

// The style's own icon. Without an icon theme Fusion builds it from Qt's built-in pictures, probing the
// format of every size and decoding the 128-pixel one too; reading the two sizes a tool button shows, as
// PNG, gives the same pixels for a third of the cost.
QIcon styleIcon(QStyle::StandardPixmap sp, const char* picture)
{
    // The shortcut holds only for this combination: an icon theme or another style may supply
    // different pictures.
    if (QIcon::themeName().isEmpty() && QApplication::style()->name() == QLatin1String("fusion")) {
        QIcon icon;
        for (int size : {16, 32}) {
            // For "standardbutton-ok" and size 16 the name ends in standardbutton-ok-16.png. These
            // are resources inside Qt, not of this program.
            QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                    .arg(QLatin1String(picture)).arg(size),
                                "png");
            reader.setAutoDetectImageFormat(false);   // no asking every image plugin what the file is
            const QImage image = reader.read();
            // If either size cannot be read, the half-built icon is dropped and the style supplies
            // the whole icon.
            if (image.isNull())
                return QApplication::style()->standardIcon(sp);
            icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon;
    }
    return QApplication::style()->standardIcon(sp);
}

// Each picture name must match its StandardPixmap, because styleIcon uses one or the other
// depending on style and theme. Glyphs not listed are painted.
QIcon makeGlyph(Glyph g)
{
    switch (g) {
    case Glyph::Exit: return styleIcon(QStyle::SP_DialogCloseButton, "standardbutton-close");
    case Glyph::Ok: return styleIcon(QStyle::SP_DialogOkButton, "standardbutton-ok");
    case Glyph::Cancel: return styleIcon(QStyle::SP_DialogCancelButton, "standardbutton-cancel");
    case Glyph::Print: return styleIcon(QStyle::SP_FileDialogDetailedView, "viewdetailed");
    case Glyph::New: return styleIcon(QStyle::SP_FileIcon, "file");
    case Glyph::Edit: return styleIcon(QStyle::SP_FileDialogContentsView, "filecontents");
    case Glyph::Delete: return styleIcon(QStyle::SP_TrashIcon, "trash");
    case Glyph::Save: return styleIcon(QStyle::SP_DialogSaveButton, "standardbutton-save");
    default: return drawn(g);
    }
}

// Every tool bar asks for the same few glyphs: each is drawn or decoded once per application object and
// style. The cache is a child of the application so its pixmaps go before the application does.
class GlyphCache : public QObject {
public:
    using QObject::QObject;
    QHash<int, QIcon> icons;
    // Only compared with the current style, never dereferenced, so it may outlive the style it
    // points to.
    const QStyle* style = nullptr;
};

} // namespace

QIcon glyph(Glyph g)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no owner for the cache, so nothing is stored.
    if (!app)
        return makeGlyph(g);
    // Turns null when the application deletes its children, so a later application object gets a
    // fresh cache instead of a dangling pointer.
    static QPointer<GlyphCache> cache;
    if (!cache)
        cache = new GlyphCache(app);
    // Icons taken from the old style would no longer fit. The painted ones are dropped too and
    // made again on demand.
    if (cache->style != QApplication::style()) {
        cache->icons.clear();
        cache->style = QApplication::style();
    }
    auto it = cache->icons.constFind(int(g));
    if (it == cache->icons.constEnd())
        it = cache->icons.insert(int(g), makeGlyph(g));
    // Returns a copy, which is cheap because QIcon shares its data.
    return *it;
}

} // namespace ui
