/*
 * Builds the page frame that listings share: a header band with logo and title, and a footer with
 * product name, emission time and page number. The constructor lays everything out for portrait,
 * Paisagem() then adapts it to landscape, and the logo is fetched only when printing starts. The
 * second class reuses the finished frame and changes its footer, fonts and empty-report behaviour.
 */
#include "reports/U_Relatorio_Default.h"
#include "reports/U_Preview.h"
#include "host/session/U_Funcoes.h"

namespace {
const QString kProduto = QStringLiteral("ORVIK - Follow-Up de Compras");
}

// Takes designer pixels and stores millimetres: a width of 718 becomes 718 * 25.4 / 96, about 190
// mm, which is A4 portrait less two 10 mm margins.
void TF_Relatorio_Default::place(report::Element* e, double left, double top, double width, double height)
{
    e->geometry = QRectF(px(left), px(top), px(width), px(height));
}

TF_Relatorio_Default::TF_Relatorio_Default()
{
    using namespace report;
    QuickRep1.name = QStringLiteral("QuickRep1");
    QuickRep1.page.marginTop = QuickRep1.page.marginBottom = 10;
    QuickRep1.page.marginLeft = QuickRep1.page.marginRight = 10;
    QuickRep1.printIfEmpty = false;
    QuickRep1.pageHeader.name = QStringLiteral("QRBand2");
    QuickRep1.pageFooter.name = QStringLiteral("QRBand4");
    // These pointers lead into this object's own QuickRep1, so they live as long as it does; a
    // copied object would still point at the original's bands.
    QRBand2 = &QuickRep1.pageHeader;
    QRBand4 = &QuickRep1.pageFooter;
    const Font arial{QStringLiteral("Arial"), 13 * 72.0 / 96.0};

    QRBand2->height = px(44);
    QRImage1 = &QRBand2->add<Image>({});
    QRImage1->name = QStringLiteral("QRImage1");
    place(QRImage1, 0, 0, 140, 36);
    QRImage1->stretch = true;
    QRLabel1 = &QRBand2->add<Label>({});
    QRLabel1->name = QStringLiteral("QRLabel1");
    QRLabel1->caption = QStringLiteral("Título do Relatório");
    QRLabel1->font = Font{QStringLiteral("Tahoma"), 14};
    QRLabel1->alignment = Qt::AlignRight;
    place(QRLabel1, 0, 8, kPortraitWidth, 24);
    QRShape1 = &QRBand2->add<Shape>({});
    QRShape1->name = QStringLiteral("QRShape1");
    QRShape1->type = Shape::Type::HLine;
    place(QRShape1, 0, 40, kPortraitWidth, 1);

    QRBand4->height = px(22);
    // Pixels to points at 96 dpi: 10 * 72 / 96 = 7.5 pt.
    const Font footer{QStringLiteral("Arial"), 10 * 0.75};   // font size 10 (pixels of the designer)
    QRShape2 = &QRBand4->add<Shape>({});
    QRShape2->name = QStringLiteral("QRShape2");
    QRShape2->type = Shape::Type::HLine;
    place(QRShape2, 0, 0, kPortraitWidth, 1);
    auto label = [&](const char* name, const QString& caption, double left, double width) {
        Label& l = QRBand4->add<Label>({});
        l.name = QLatin1String(name);
        l.caption = caption;
        l.font = footer;
        place(&l, left, 4, width, 14);
        return &l;
    };
    QRLabel4 = label("QRLabel4", kProduto, -2, 300);
    QRLabel5 = label("QRLabel5", QStringLiteral("Emissão:"), 435, 60);
    QRSysData1 = &QRBand4->add<SysData>({});
    QRSysData1->name = QStringLiteral("QRSysData1");
    QRSysData1->what = SysData::What::DateTime;
    QRSysData1->font = footer;
    place(QRSysData1, 496, 4, 120, 14);
    QRLabel6 = label("QRLabel6", QStringLiteral("Página:"), 624, 50);
    QRSysData2 = &QRBand4->add<SysData>({});
    QRSysData2->name = QStringLiteral("QRSysData2");
    QRSysData2->what = SysData::What::PageNumber;
    QRSysData2->font = footer;
    place(QRSysData2, 676, 4, 42, 14);
    (void)arial;

    // Calling through a lambda delays the session lookup until the logo is loaded, and a caller
    // can put in another source before the first print.
    Logotipo = [] { return GetLogotipoEmpresa(); };
    QuickRep1.beforePrint = [this](Report&) { CarregaLogotipo(); };
}

TF_Relatorio_Default::~TF_Relatorio_Default() = default;

int TF_Relatorio_Default::BandWidth() const { return Landscape() ? kLandscapeWidth : kPortraitWidth; }

// The product name, QRLabel4, is left out because it stays at the left edge in both orientations.
std::vector<report::Element*> TF_Relatorio_Default::itensRodape() const
{
    return {QRLabel5, QRSysData1, QRLabel6, QRSysData2};
}

void TF_Relatorio_Default::Paisagem()
{
    // The shift below is relative, so a second call would push the footer items off the band. One
    // pass moves QRSysData2 from 676 to 1004, its right edge at 1046 of 1047.
    if (Landscape()) return;
    QuickRep1.page.orientation = report::Orientation::Landscape;
    for (report::Element* e : itensRodape()) e->geometry.translate(px(kLandscapeShift), 0);
    // Items aligned to the band follow its new width.
    for (report::Element* e : {static_cast<report::Element*>(QRLabel1), static_cast<report::Element*>(QRShape1),
                               static_cast<report::Element*>(QRShape2)})
        e->geometry.setWidth(px(kLandscapeWidth) - e->geometry.left());
}

void TF_Relatorio_Default::CarregaLogotipo()
{
    if (!QRImage1->visible || QRImage1->tag != 0) return;
    // Marked before the attempt, so a failed load is not retried for each print. A hidden image
    // returns earlier, unmarked, and can still load once it is made visible.
    QRImage1->tag = 1;
    try {
        if (Logotipo) {
            const QImage logo = Logotipo();
            if (!logo.isNull()) QRImage1->picture = logo;
        }
    } catch (...) {
        // A missing or unreadable logo leaves the design-time picture.
    }
}

void TF_Relatorio_Default::Preview(QWidget* parent)
{
    TF_Preview preview(parent);
    preview.StartZoom = report::Viewer::Zoom::WholePage;   // a listing opens showing its whole page
    // Execute runs modally, so the local window and QuickRep1 both outlive the showing; the zoom
    // has to be set before it.
    preview.Execute(QuickRep1);
}

TF_Relatorio_Default5::TF_Relatorio_Default5()
{
    using namespace report;
    QuickRep1.printIfEmpty = true;
    QuickRep1.title = QStringLiteral("Visualização");
    QRLabel1->font = Font{QStringLiteral("Arial"), 14};
    // The thin footer line gives way to the 3-pixel black bar added next.
    QRShape2->visible = false;
    ShapeRodape = &QRBand4->add<Shape>({});
    ShapeRodape->name = QStringLiteral("ShapeRodape");
    ShapeRodape->type = Shape::Type::Rectangle;
    ShapeRodape->brush = Qt::black;
    place(ShapeRodape, 0, 0, kPortraitWidth, 3);
    place(QRLabel5, 388, 4, 56, 14);
    place(QRSysData1, 446, 4, 68, 14);
    place(QRLabel6, 624, 4, 46, 14);
    place(QRSysData2, 672, 4, 46, 14);
    QRSysData2->alignment = Qt::AlignRight;   // right edge on the band's
    // The base class's report hook stays in place too; whichever runs second finds the image's tag
    // set and does nothing.
    QRBand2->beforePrint = [this](Band&) { CarregaLogotipo(); };
}

void TF_Relatorio_Default5::Paisagem()
{
    if (Landscape()) return;
    TF_Relatorio_Default::Paisagem();
    // The base class moves the footer items from the positions set in this constructor, but does
    // not know the bar, so it is widened here.
    ShapeRodape->geometry.setWidth(px(kLandscapeWidth));
}
