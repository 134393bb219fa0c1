#pragma once
// A column of the grids: the field it shows and how, its editor, its summary and, in banded views, its band.
#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>

namespace ui {

// How a cell is drawn; the colouring callback of the grids may change it.
struct CellStyle {
    QColor text;          // invalid: the grid's default
    QColor background;    // invalid: the grid's default
    bool bold = false;
    bool selected = false;   // input: the cell's row is the focused row
};

enum class SummaryKind { None, Sum, Count, Average, Min, Max };

struct Column {
    enum class Editor { Text, CheckBox, Date, Ellipsis, Memo };   // Memo: several lines, Enter breaks the line

    QString name;           // component name, for screens and tests
    QString fieldName;
    QString caption;        // empty: the field's display label
    int width = 0;          // pixels; 0: from the field's display width
    Qt::Alignment alignment = {};   // empty: the field's alignment
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    bool readOnly = false;
    Editor editor = Editor::Text;
    QVariant valueChecked = 1;
    QVariant valueUnchecked = 0;
    // The row is posted as soon as the cell changes (check-box and date columns of the grid suite).
    bool postAtOnce = false;
    QColor background;      // fixed background of the column's cells
    QColor textColor;
    SummaryKind summary = SummaryKind::None;
    QString summaryFormat;  // e.g. "Total:,0" or ",0.00": text before the first pattern character is a prefix
    int band = 0;           // band of a banded view
    std::function<void(Column&)> onButtonClick;   // the ellipsis button of an Ellipsis column

    int index = -1;         // position in its view (set by the view)
};

} // namespace ui
