#pragma once
// Asks the justification of a purchase order's write-off and writes the order off.
#include "framework/C_Filter.h"

class QLabel;
class QLineEdit;

class TF_Justificativa_Baixa_Ordem : public TFilter {
    Q_OBJECT
public:
    explicit TF_Justificativa_Baixa_Ordem(QWidget* parent = nullptr);
    ~TF_Justificativa_Baixa_Ordem() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;

    void B_OKClick() override;
};

extern TF_Justificativa_Baixa_Ordem* F_Justificativa_Baixa_Ordem;
