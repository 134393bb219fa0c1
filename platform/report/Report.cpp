/*
 * Builds the bands and groups of a report, finds elements by name and sends the report to its
 * device. The band helpers return a reference to the element they add, so callers can go on
 * setting it up. For the screen, print() passes the live Report to a callback shared by the whole
 * process; a PDF is laid out while it is written, and a printer gets a document rendered
 * beforehand.
 */
#include "platform/report/Report.h"
#include "platform/report/Errors.h"
#include "platform/report/Output.h"

namespace report {

// Defined where Report is complete: creating and destroying the nested report both need the full
// type.
SubReport::SubReport() : Element(Kind::SubReport), report_(std::make_unique<Report>()) {}
SubReport::~SubReport() = default;

Label& Band::addLabel(const QRectF& g, const QString& caption, const Font& f, int alignment)
{
    Label& l = add<Label>(g);
    l.caption = caption;
    l.font = f;
    l.alignment = alignment;
    return l;
}

DBText& Band::addText(const QRectF& g, const QString& field, const QString& format, const Font& f, int alignment)
{
    DBText& t = add<DBText>(g);
    t.field = field;
    // Named after its field so find() can reach it; if two texts show one field, find() gives the
    // earlier.
    t.name = field;
    t.displayFormat = format;
    t.font = f;
    t.alignment = alignment;
    return t;
}

Shape& Band::addLine(double left, double top, double width, double penWidth)
{
    Shape& s = add<Shape>(QRectF(left, top, width, 0));
    s.type = Shape::Type::HLine;
    s.penWidth = penWidth;
    return s;
}

Element* Band::find(const QString& elementName) const
{
    for (auto& e : elements) {
        if (e->name == elementName) return e.get();
        // An element's own name is tried before the report nested in it, which is searched in
        // full, to any depth.
        if (e->kind() == Element::Kind::SubReport)
            if (Element* in = static_cast<SubReport*>(e.get())->report().find(elementName)) return in;
    }
    return nullptr;
}

// The band names read the member, which is declared before the bands and so already set: "City"
// gives "CityHeader" and "CityFooter".
Group::Group(QString n, QString f)
    : name(std::move(n)), field(std::move(f)),
      header(Band::Kind::GroupHeader, name + QStringLiteral("Header")),
      footer(Band::Kind::GroupFooter, name + QStringLiteral("Footer"))
{
}

QSizeF PageSetup::size() const
{
    return orientation == Orientation::Portrait ? QSizeF(paperWidth, paperHeight) : QSizeF(paperHeight, paperWidth);
}

Report::Report(QString n) : name(std::move(n)) {}
Report::~Report() = default;

Group& Report::addGroup(const QString& groupName, const QString& field)
{
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    groups_.push_back(std::make_unique<Group>(groupName, field));
    return *groups_.back();
}

Element* Report::find(const QString& elementName) const
{
    for (const Band* b : {&titleBand, &pageHeader, &columnHeader, &detail, &summary, &pageFooter})
        if (Element* e = b->find(elementName)) return e;
    for (auto& g : groups_) {
        if (Element* e = g->header.find(elementName)) return e;
        if (Element* e = g->footer.find(elementName)) return e;
    }
    return nullptr;
}

namespace {
std::function<void(Report&, QWidget*)>& screenPreview()
{
    // Created on first use, so a preview can be installed even during static initialisation.
    static std::function<void(Report&, QWidget*)> fn;
    return fn;
}
} // namespace

void Report::setScreenPreview(std::function<void(Report&, QWidget*)> preview)
{
    screenPreview() = std::move(preview);
}

void Report::print(QWidget* parent)
{
    switch (device) {
    case Device::Screen:
        if (!screenPreview())
            throw ReportError(QStringLiteral("Nenhuma janela de visualização disponível para o relatório."));
        screenPreview()(*this, parent);
        return;
    case Device::PdfFile:
        writePdf(*this, fileName);
        return;
    case Device::Printer: {
        const Document doc = render();
        if (showPrintDialog) printWithDialog(doc, parent);
        else printToDefaultPrinter(doc);
        return;
    }
    }
}

} // namespace report
