#pragma once
// Edits the follow-up observation of the order the detail's list stands on (the detail opens it on its Q_Obs
// with AlteraRegistro). The whole text is saved in the order; the list row shows it at once.
#include "framework/C_DetailGrid5.h"

class QLabel;
namespace db {
class DataSource;
class Query;
}
namespace ui {
class DBMemo;
}

class TF_Detalhe_Follow_Up_Observacao : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // observation: the order's observation row; orders: the detail's list, whose row shows the text at once.
    TF_Detalhe_Follow_Up_Observacao(db::DataSource& observation, db::Query& orders, QWidget* parent = nullptr);
    ~TF_Detalhe_Follow_Up_Observacao() override;

    QLabel* Label1 = nullptr;
    ui::DBMemo* dbMemoObs = nullptr;

    // Puts the text in the detail's list row (written at once there), then the base save of the order.
    void B_GravaClick() override;

private:
    db::Query& orders_;
};

extern TF_Detalhe_Follow_Up_Observacao* F_Detalhe_Follow_Up_Observacao;
