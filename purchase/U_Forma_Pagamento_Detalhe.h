#pragma once
// The editor of one payment form of the register: code, description, cash or credit, whether schedule lines
// of the form carry a due date, and its term in days.
#include "framework/C_DetailGrid2.h"

namespace ui {
class DBCheckBox;
class DBEdit;
class DBRadioGroup;
} // namespace ui

class TF_Forma_Pagamento_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Forma_Pagamento_Detalhe(QWidget* parent = nullptr);
    ~TF_Forma_Pagamento_Detalhe() override;

    ui::DBEdit* DBEdit1 = nullptr;               // code
    ui::DBEdit* DBEdit2 = nullptr;               // description
    ui::DBRadioGroup* DBRadioGroup1 = nullptr;   // cash or credit
    ui::DBCheckBox* DBCheckBox1 = nullptr;       // due date informed as a date
    ui::DBEdit* DBEdit3 = nullptr;               // days
};

extern TF_Forma_Pagamento_Detalhe* F_Forma_Pagamento_Detalhe;
