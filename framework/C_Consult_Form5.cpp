/*
 * Sets up the newer consultation toolbar, with glyphs above the captions, and sorts a query by a
 * clicked column. A grid click is reduced to the grid's query and the column's field name, then
 * follows the same path as a direct call. Only "Localizar" is connected here; derived screens bind
 * the other buttons.
 */
#include "framework/C_Consult_Form5.h"
#include "framework/SqlMarkers.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QPrintDialog>

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setSizeable(true, true, true);
    B_Sair->setHint(QStringLiteral("Fechar a janela"));
    ToolButton1 = ToolBar1->addDivider();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                               ui::glyph(ui::Glyph::Search));
    B_Localiza->setObjectName(QStringLiteral("B_Localiza"));
    B_Localiza->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    b_detalhe = addToolButton(QStringLiteral("&Detalhes"), QStringLiteral("Exibir detalhes do item selecionado"),
                              ui::glyph(ui::Glyph::Details));
    b_detalhe->setObjectName(QStringLiteral("b_detalhe"));
    b_detalhe->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    b_imprime = addToolButton(QStringLiteral("&Imprime"), QStringLiteral("Imprimir os dados da consulta"),
                              ui::glyph(ui::Glyph::Print));
    b_imprime->setObjectName(QStringLiteral("b_imprime"));
    b_imprime->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    b_grafico = addToolButton(QStringLiteral("&Gráfico"), QStringLiteral("Exibir o gráfico da consulta"),
                              ui::glyph(ui::Glyph::Chart));
    b_grafico->setObjectName(QStringLiteral("b_grafico"));
    b_grafico->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    // Hidden by default, so a screen that has a chart must show it.
    b_grafico->hide();
    // Calls the virtual method when clicked, so an override in a derived screen takes effect.
    connect(B_Localiza, &QAbstractButton::clicked, this, [this] { run([this] { B_LocalizaClick(); }); });
}

QPrintDialog* TF_Consult_Form5::PrintDialog1()
{
    // One dialog serves the whole life of the form, which owns it as parent, so settings chosen
    // earlier are still there on the next call.
    if (!printDialog_) {
        printDialog_ = new QPrintDialog(this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return printDialog_;
}

void TF_Consult_Form5::B_LocalizaClick() { ui::leaveFocus(this); }

void TF_Consult_Form5::CliqueTitulo(db::Query& query, const QString& fieldName)
{
    ui::Hourglass wait;
    // The direction is fixed, so clicking the same title again repeats the order instead of
    // reversing it.
    query.setSql(sqlmarkers::sortedBy(query.sql(), fieldName, true));
    query.open();
}

void TF_Consult_Form5::CliqueTitulo(ui::DataGrid* grid, ui::Column& column)
{
    // A grid without a query behind it ignores the click.
    if (db::Query* q = grid->dataSet())
        CliqueTitulo(*q, column.fieldName);
}
