#pragma once
// Consultation screen of the older line: maximisable, with the standard buttons that derived screens bind.
#include "framework/C_Form.h"

class QPrintDialog;

class TF_Consult_Form : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Consult_Form(QWidget* parent = nullptr);

    QWidget* ToolButton1 = nullptr;
    ui::ToolButton* b_legenda = nullptr;
    ui::ToolButton* b_grafico = nullptr;
    ui::ToolButton* b_detalhe = nullptr;
    ui::ToolButton* b_imprime = nullptr;

    // The printer selection dialog, made when first asked for.
    QPrintDialog* PrintDialog1();

private:
    QPrintDialog* printDialog_ = nullptr;
};
