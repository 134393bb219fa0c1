#pragma once
// What a band holds. Geometry is in millimetres from the band's top-left corner (left from the margin).
#include "platform/db/Number.h"
#include "platform/report/Font.h"
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>

namespace report {

class Group;
class Report;
class RowSource;

class Element {
public:
    enum class Kind { Label, DBText, SysData, Calc, Shape, Image, CheckBox, SubReport };
    explicit Element(Kind k) : kind_(k) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Kind kind() const { return kind_; }
    QString name;
    QRectF geometry;            // mm
    bool visible = true;
    int tag = 0;

private:
    Kind kind_;
};

// Common to everything that prints text.
class TextElement : public Element {
public:
    using Element::Element;
    Font font;
    int alignment = 0x0001;     // Qt::AlignLeft
    bool wordWrap = false;      // wrap at word boundaries within the width
    bool stretch = false;       // grow the band with the wrapped text (memos)
    QColor background;          // invalid: transparent
};

class Label : public TextElement {
public:
    Label() : TextElement(Kind::Label) {}
    QString caption;
};

// A field of the report's rows (or of another source), shown with a display format.
class DBText : public TextElement {
public:
    DBText() : TextElement(Kind::DBText) {}
    QString field;
    QString displayFormat;      // empty: the field's own; dates print "dd/mm/yyyy" unless stated
    RowSource* source = nullptr;   // null: the owning report's rows
};

class SysData : public TextElement {
public:
    enum class What { Date, Time, DateTime, PageNumber, PageCount, PageNofM };
    SysData() : TextElement(Kind::SysData) {}
    What what = What::Date;
    QString format;             // dates: Delphi pattern, "dd/mm/yyyy" by default; "hh:nn" for Time
    QString prefix;             // printed before the value
};

// Count or sum over the detail rows of a source, reset when a group starts (or once per run of the
// report that owns the band).
class Calc : public TextElement {
public:
    enum class Function { Sum, Count };
    Calc() : TextElement(Kind::Calc) {}
    Function function = Function::Sum;
    QString field;              // Count with no field counts rows; with a field, its non-null values
    RowSource* source = nullptr;   // null: the owning report's rows
    Group* resetGroup = nullptr;
    QString displayFormat;
    double value = 0;           // current value while the report runs
    db::DecimalSum sum;         // a Sum's running total, decimal so that figures at a scale add up exactly
    void reset()
    {
        value = 0;
        sum = {};
    }
};

class Shape : public Element {
public:
    enum class Type { Rectangle, RoundRect, Ellipse, HLine, VLine };   // lines on the top / left edge
    Shape() : Element(Kind::Shape) {}
    Type type = Type::Rectangle;
    QColor pen = Qt::black;     // invalid: no outline
    QColor brush;               // invalid: no fill (a shaded box sets it)
    double penWidth = 0.26;     // mm
};

class Image : public Element {
public:
    Image() : Element(Kind::Image) {}
    QImage picture;
    bool stretch = true;        // fill the frame; false keeps the proportions, centred
};

class CheckBox : public Element {
public:
    CheckBox() : Element(Kind::CheckBox) {}
    bool checked = false;
    QString field;              // when set, checked follows the field (non-zero / "S" / true)
};

// A child report run once per printing of its band; its rows flow on the parent's pages.
class SubReport : public Element {
public:
    SubReport();
    ~SubReport() override;
    Report& report() { return *report_; }

private:
    std::unique_ptr<Report> report_;
};

} // namespace report
