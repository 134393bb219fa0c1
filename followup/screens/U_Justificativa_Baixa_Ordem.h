#pragma once
// Asks the justification of a purchase order's write-off and writes the order off.
#include "framework/C_Filter.h"

#include <functional>

class QLabel;
class QLineEdit;
namespace db { class Query; }

class TF_Justificativa_Baixa_Ordem : public TFilter {
    Q_OBJECT
public:
    // Writes off the order the list stands on, then runs reloadOrders (the list's owner reads it again).
    TF_Justificativa_Baixa_Ordem(db::Query& orders, std::function<void()> reloadOrders, QWidget* parent = nullptr);
    ~TF_Justificativa_Baixa_Ordem() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;

    void B_OKClick() override;

private:
    db::Query& orders_;
    std::function<void()> reloadOrders_;
};

extern TF_Justificativa_Baixa_Ordem* F_Justificativa_Baixa_Ordem;
