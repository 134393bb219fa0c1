#pragma once
// The module's look: one font family, navy bold captions and the colours the screens name.
#include <QColor>
#include <QFont>
#include <QIcon>

class QWidget;

namespace ui {

namespace colors {
inline QColor navy() { return QColor(0, 0, 128); }
inline QColor maroon() { return QColor(128, 0, 0); }
inline QColor green() { return QColor(0, 128, 0); }
inline QColor red() { return QColor(255, 0, 0); }
inline QColor white() { return QColor(255, 255, 255); }
inline QColor lightYellow() { return QColor(255, 255, 206); }   // highlighted grid cells
inline QColor lightCyan() { return QColor(196, 255, 255); }     // editable date cells
inline QColor lightBlue() { return QColor(0xC4, 0xC4, 0xFF); }  // overview rows
inline QColor selectionBlue() { return QColor(0x31, 0x6A, 0xC5); }
inline QColor darkBlue() { return QColor(10, 36, 106); }        // selected row (0A246A)
inline QColor bevel() { return QColor(160, 160, 160); }
} // namespace colors

// The system sans family at the size of the original screens (8-9 points).
QFont baseFont();
// Bold caption font of tool-bar buttons and name labels.
QFont captionFont();
// A name label's look: the caption font in navy.
void setCaptionLook(QWidget* label);
// Sets the application font and a light palette once; the host calls it after creating QApplication.
void applyLook();

enum class Glyph {
    Exit, Ok, Cancel, Search, Details, Print, Chart, Legend, New, Edit, Delete, Save, Filter, Execute,
    Order, Mail, WriteOff, Add, Remove, SelectAll, UnselectAll, Invert, Ellipsis, Table,
};
// A small picture of that role (Qt's standard icons where one fits, simple drawings otherwise).
QIcon glyph(Glyph g);

} // namespace ui
