#include "framework/C_Consult_Form.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QPrintDialog>

TF_Consult_Form::TF_Consult_Form(QWidget* parent) : TF_Single_Form(parent)
{
    setSizeable(true, true, true);
    ToolButton1 = ToolBar1->addDivider();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    b_legenda = addToolButton(QStringLiteral("&Legenda"), QString(), ui::glyph(ui::Glyph::Legend));
    b_legenda->setObjectName(QStringLiteral("b_legenda"));
    b_legenda->hide();
    b_grafico = addToolButton(QStringLiteral("&Gráfico"), QStringLiteral("Exibe gráfico"), ui::glyph(ui::Glyph::Chart));
    b_grafico->setObjectName(QStringLiteral("b_grafico"));
    b_grafico->hide();
    b_detalhe = addToolButton(QStringLiteral("&Detalhes"), QStringLiteral("Exibe detalhes"), ui::glyph(ui::Glyph::Details));
    b_detalhe->setObjectName(QStringLiteral("b_detalhe"));
    b_imprime = addToolButton(QStringLiteral("&Imprime"), QStringLiteral("Imprime os dados"), ui::glyph(ui::Glyph::Print));
    b_imprime->setObjectName(QStringLiteral("b_imprime"));
}

QPrintDialog* TF_Consult_Form::PrintDialog1()
{
    if (!printDialog_) {
        printDialog_ = new QPrintDialog(this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return printDialog_;
}
