#pragma once
// Page frames of the run-time listings: logo, title, footer with product, emission time and page.
// Positions are the designer's screen pixels at 96 dpi; the report itself works in millimetres.
#include "platform/report/Report.h"
#include <QImage>
#include <functional>

class QWidget;

class TF_Relatorio_Default {
public:
    TF_Relatorio_Default();
    virtual ~TF_Relatorio_Default();
    TF_Relatorio_Default(const TF_Relatorio_Default&) = delete;
    TF_Relatorio_Default& operator=(const TF_Relatorio_Default&) = delete;

    static double px(double pixels) { return pixels * 25.4 / 96.0; }   // designer pixels to mm
    static constexpr int kPortraitWidth = 718;
    static constexpr int kLandscapeWidth = 1047;
    static constexpr int kLandscapeShift = 328;

    report::Report QuickRep1;
    report::Band* QRBand2 = nullptr;     // page header
    report::Band* QRBand4 = nullptr;     // page footer
    report::Image* QRImage1 = nullptr;
    report::Label* QRLabel1 = nullptr;   // title
    report::Shape* QRShape1 = nullptr;
    report::Shape* QRShape2 = nullptr;
    report::Label* QRLabel4 = nullptr;   // product name
    report::Label* QRLabel5 = nullptr;   // "Emissão:"
    report::SysData* QRSysData1 = nullptr;
    report::Label* QRLabel6 = nullptr;   // "Página:"
    report::SysData* QRSysData2 = nullptr;

    // Where the company logo comes from (the session's company by default).
    std::function<QImage()> Logotipo;

    int BandWidth() const;               // pixels, as oriented
    bool Landscape() const { return QuickRep1.page.orientation == report::Orientation::Landscape; }
    // Turns the page to landscape and moves the footer items that follow the band's right side.
    virtual void Paisagem();

    // Replaces the design-time picture with the company logo, once (the image's tag remembers it).
    void CarregaLogotipo();
    // Shows the listing in the preview window.
    void Preview(QWidget* parent = nullptr);

protected:
    // The footer items that move when the page turns.
    std::vector<report::Element*> itensRodape() const;
    static void place(report::Element* e, double left, double top, double width, double height);
};

class TF_Relatorio_Default5 : public TF_Relatorio_Default {
public:
    TF_Relatorio_Default5();
    report::Shape* ShapeRodape = nullptr;
    void Paisagem() override;
};
