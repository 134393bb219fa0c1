#pragma once
// The supplier's answers from the portal, opened from the detail: the proposals waiting for the buyer (or
// every one), the focused one's answer and comment below the grid, and "Aceitar" / "Recusar", which decide
// it through the follow-up's rules.
#include "framework/C_Form.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QCheckBox;
class QLabel;
namespace ui {
class Grid;
class TableView;
class ToolButton;
} // namespace ui

class TF_Propostas_Fornecedor : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Propostas_Fornecedor(double supplier, QWidget* parent = nullptr);
    ~TF_Propostas_Fornecedor() override;

    ui::ToolButton* B_Aceitar = nullptr;
    ui::ToolButton* B_Recusar = nullptr;
    QCheckBox* ckDecididas = nullptr;
    ui::Grid* cxGridPropostas = nullptr;
    ui::TableView* cxGridPropostasView = nullptr;
    QLabel* lblResposta = nullptr;

    db::Query Q_Propostas;
    db::DataSource DS_Propostas;

    // Whether a decision was taken, so the detail reads its orders again.
    bool decided() const { return decided_; }

    void B_AceitarClick();
    void B_RecusarClick();
    void reload();

private:
    void decide(bool accept);
    void showFocused();

    double supplier_;
    bool decided_ = false;
};

extern TF_Propostas_Fornecedor* F_Propostas_Fornecedor;
