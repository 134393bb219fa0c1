#pragma once
// One line of the order's payment schedule, edited on the order screen's schedule data: payment form (typed,
// looked up, or created in the payment forms register without leaving the order), due date when the form
// is informed by date, and the share of the order value.
#include "framework/C_DetailGrid2.h"
#include "purchase/OrderContext.h"

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLabel;
} // namespace ui

class TF_Compra_Direta_Altera_Pagamento : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Compra_Direta_Altera_Pagamento(const purchase::OrderContext& order, QWidget* parent = nullptr);
    ~TF_Compra_Direta_Altera_Pagamento() override;

    ui::DBEdit* DBEdit1 = nullptr;             // payment form
    ui::ToolButton* B_Forma = nullptr;         // its lookup
    ui::ToolButton* b_cad_forma = nullptr;     // the payment forms register
    ui::DBLabel* lblDescricao = nullptr;
    ui::DBDateEdit* DBDateEdit1 = nullptr;     // due date
    ui::DBEdit* DBEdit2 = nullptr;             // percentage

    void B_FormaClick();
    void b_cad_formaClick();
    void DBEdit1Change();
    void DBEdit1Exit();
    void DBDateEdit1Enter();

private:
    QString formaDataFlag() const;
    void refreshDescription();
};

extern TF_Compra_Direta_Altera_Pagamento* F_Compra_Direta_Altera_Pagamento;
