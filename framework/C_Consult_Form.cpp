/*
 * Builds the toolbar of a consultation window for two form lines; the line passed to the
 * constructor decides the buttons, their order, hints and glyph position. Only "Localizar" is
 * connected here, while details, print and chart are left for derived screens to bind. Title
 * clicks are handed on to the shared sorting helpers.
 */
#include "framework/C_Consult_Form.h"
#include "framework/SqlMarkers.h"
#include "platform/ui/Focus.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QPrintDialog>

TConsultForm::TConsultForm(FormLine line, QWidget* parent) : TSingleForm(line, parent)
{
    const bool newer = line == FormLine::Newer;
    setSizeable(true, true, true);
    if (newer)
        B_Sair->setHint(QStringLiteral("Fechar a janela"));
    ToolButton1 = ToolBar1->addDivider();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    // Creates a button with the looks of the current line, so the calls below differ only in texts
    // and order.
    auto button = [this, newer](const char* name, const QString& caption, const QString& hint, ui::Glyph glyph) {
        ui::ToolButton* b = addToolButton(caption, hint, ui::glyph(glyph));
        b->setObjectName(QString::fromLatin1(name));
        if (newer)
            b->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
        return b;
    };
    const QString chart = QStringLiteral("&Gráfico");
    if (newer) {
        B_Localiza = button("B_Localiza", QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                            ui::Glyph::Search);
        // The virtual method is called at click time, so a derived screen's override is reached.
        connect(B_Localiza, &QAbstractButton::clicked, this, [this] { run([this] { B_LocalizaClick(); }); });
    } else {
        b_legenda = button("b_legenda", QStringLiteral("&Legenda"), QString(), ui::Glyph::Legend);
        b_legenda->hide();
        // On the older line the chart button is created before details and print, on the newer one
        // after them; both start hidden until a screen shows them.
        b_grafico = button("b_grafico", chart, QStringLiteral("Exibe gráfico"), ui::Glyph::Chart);
        b_grafico->hide();
    }
    b_detalhe = button("b_detalhe", QStringLiteral("&Detalhes"),
                       newer ? QStringLiteral("Exibir detalhes do item selecionado") : QStringLiteral("Exibe detalhes"),
                       ui::Glyph::Details);
    b_imprime = button("b_imprime", QStringLiteral("&Imprime"),
                       newer ? QStringLiteral("Imprimir os dados da consulta") : QStringLiteral("Imprime os dados"),
                       ui::Glyph::Print);
    if (newer) {
        b_grafico = button("b_grafico", chart, QStringLiteral("Exibir o gráfico da consulta"), ui::Glyph::Chart);
        b_grafico->hide();
    }
}

QPrintDialog* TConsultForm::PrintDialog1()
{
    if (!printDialog_) {
        // Created once and parented to the form, which deletes it. Later calls return the same
        // dialog, so its settings carry over.
        printDialog_ = new QPrintDialog(this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return printDialog_;
}

void TConsultForm::B_LocalizaClick() { ui::leaveFocus(this); }

void TConsultForm::CliqueTitulo(db::Query& query, const QString& fieldName) { sqlmarkers::sortQuery(query, fieldName); }

void TConsultForm::CliqueTitulo(ui::DataGrid* grid, ui::Column& column) { sqlmarkers::sortGrid(grid, column); }
