#pragma once
// A rendered report: pages of drawing commands in millimetres, produced once and replayed on the screen,
// the printer and PDF files.
#include "platform/report/Font.h"
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <vector>

namespace report {

struct DrawCommand {
    enum class Type { Text, Line, Rect, RoundRect, Ellipse, Image, CheckBox };
    Type type = Type::Text;
    QRectF rect;                  // mm from the page's top-left corner (lines: from topLeft to bottomRight)
    QString text;                 // one line of text, already wrapped
    Font font;
    int alignment = 0;            // Qt::Alignment flags, horizontal part used
    QColor pen = Qt::black;       // invalid: no outline
    QColor brush;                 // invalid: no fill
    double penWidth = 0.26;       // mm
    QImage image;
    bool checked = false;
    QString element;              // name of the element that produced it (for tests and tools)
};

struct Page {
    QSizeF size;                  // mm, as oriented
    std::vector<DrawCommand> commands;
};

// Where a band instance landed: the golden checks of layouts read these.
struct BandPlacement {
    QString band;
    int page = 0;                 // 0-based
    double top = 0;               // mm from the page top
    double height = 0;            // mm
};

struct Document {
    QString title;
    std::vector<Page> pages;
    std::vector<BandPlacement> bands;

    int pageCount() const { return int(pages.size()); }
    // Texts of one page in drawing order.
    QStringList texts(int page) const;
    // Texts of one page ordered top to bottom, left to right, joined per visual line with " | ".
    QStringList lines(int page) const;
    // Placements of the bands with that name.
    std::vector<BandPlacement> placements(const QString& band) const;
};

} // namespace report
