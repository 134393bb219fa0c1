#pragma once
// A banded report in millimetres: title, page header/footer, column header, nested groups, detail and
// summary. render() lays it out once into pages of drawing commands; print() sends it to its device.
#include "platform/report/Elements.h"
#include "platform/report/PageModel.h"
#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace report {

class Band {
public:
    enum class Kind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
    Band(Kind k, QString name) : kind(k), name(std::move(name)) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    template<class T> T& add(const QRectF& geometry)
    {
        auto e = std::make_unique<T>();
        e->geometry = geometry;
        T& ref = *e;
        elements.push_back(std::move(e));
        return ref;
    }
    Label& addLabel(const QRectF& g, const QString& caption, const Font& f = {}, int alignment = 0x0001);
    DBText& addText(const QRectF& g, const QString& field, const QString& format = {}, const Font& f = {},
                    int alignment = 0x0001);
    Shape& addLine(double left, double top, double width, double penWidth = 0.26);
    Element* find(const QString& elementName) const;
    bool hasContent() const { return !elements.empty(); }

    Kind kind;
    QString name;
    double height = 0;          // mm
    bool visible = true;
    QColor background;          // invalid: none
    bool printOnFirstPage = true;    // page header
    bool printOnLastPage = true;     // page footer
    std::vector<std::unique_ptr<Element>> elements;
    // Runs before each printing of the band; may change captions, pictures, visibility or height.
    std::function<void(Band&)> beforePrint;
};

class Group {
public:
    Group(QString name, QString field);
    QString name;
    QString field;              // the break happens when this field's value changes
    // Start on a new page when the group would not fit the rest of this one but fits a page; a longer group
    // flows. Either way a header never stays at a page's foot without the group's first line.
    bool keepTogether = false;
    bool reprintHeader = false; // the header prints again at the top of every page the group continues on
    Band header;
    Band footer;
};

// Receives the pages of a report in order, one at a time.
using PageSink = std::function<void(const Page&)>;

enum class Orientation { Portrait, Landscape };
enum class Device { Screen, Printer, PdfFile };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    double paperWidth = 210, paperHeight = 297;   // A4 in portrait, mm
    double marginTop = 6.35, marginBottom = 6.35, marginLeft = 6.35, marginRight = 6.35;
    QSizeF size() const;        // as oriented
    double printableWidth() const { return size().width() - marginLeft - marginRight; }
};

class Report {
public:
    explicit Report(QString name = {});
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString name;
    QString title;              // document title of PDFs and print jobs
    PageSetup page;
    RowSource* data = nullptr;  // null: one pass with no detail rows
    bool printIfEmpty = false;  // with no rows: nothing at all, or the frame without detail
    Band titleBand{Band::Kind::Title, QStringLiteral("Title")};
    Band pageHeader{Band::Kind::PageHeader, QStringLiteral("PageHeader")};
    Band columnHeader{Band::Kind::ColumnHeader, QStringLiteral("ColumnHeader")};
    Band detail{Band::Kind::Detail, QStringLiteral("Detail")};
    Band summary{Band::Kind::Summary, QStringLiteral("Summary")};
    Band pageFooter{Band::Kind::PageFooter, QStringLiteral("PageFooter")};
    Group& addGroup(const QString& groupName, const QString& field);   // outermost first
    std::vector<std::unique_ptr<Group>>& groups() { return groups_; }
    Element* find(const QString& elementName) const;                    // in every band

    // Runs before each run (also each run of a sub-report): reopen child data here.
    std::function<void(Report&)> beforePrint;
    // The moment printed by date/time system data; the current time when invalid.
    QDateTime printTime;

    // Lays the report out; the document is what every device shows.
    Document render();
    // Lays the report out handing each page to sink as soon as it is final, and returns the number of
    // pages; only the page under way is held (all of them when a band prints the page total).
    int render(const PageSink& sink);

    Device device = Device::Screen;
    QString fileName;           // PdfFile target
    bool showPrintDialog = false;
    // Screen: handed to the preview installed by the application (none: ReportError).
    void print(QWidget* parent = nullptr);
    static void setScreenPreview(std::function<void(Report&, QWidget*)> preview);

private:
    std::vector<std::unique_ptr<Group>> groups_;
};

} // namespace report
