#pragma once
// One row of an item's financial distribution: the amount, the commitment (an accounting account under a
// unified chart of accounts) and the cost object. The screen owns no data: it edits the current row of the
// item screen's distribution rows (its MainTable) and shows that screen's totals; the item screen binds it
// with Vincula and opens it with NovoRegistro / AlteraRegistro / ExcluiRegistro.
#include "framework/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "purchase/OrderContext.h"

class QLabel;
namespace db {
class DataSource;
}
namespace ui {
class DBEdit;
class DBLabel;
class ToolButton;
} // namespace ui

class TF_DistribuicaoUtilizacao : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_DistribuicaoUtilizacao(const purchase::OrderContext& order, QWidget* parent = nullptr);
    ~TF_DistribuicaoUtilizacao() override;

    ui::DBLabel* dbLbl_Distribuido = nullptr;
    ui::DBLabel* dbLbl_ADistribuir = nullptr;
    ui::DBEdit* dbValor = nullptr;
    QLabel* Label4 = nullptr;              // "Empenho" or "Conta Contábil"
    ui::DBEdit* dbEmpenho = nullptr;
    ui::ToolButton* b_Empenho = nullptr;
    ui::DBLabel* dbLbl_Empenho = nullptr;
    ui::DBEdit* dbObjCusto = nullptr;
    ui::ToolButton* b_ObjCusto = nullptr;
    ui::DBLabel* dbLbl_Objeto = nullptr;

    // The account behind the row's commitment (unified chart of accounts), read by verifica_conta_contabil.
    db::Query Q_ContaContabil;

    int plano_contas_unificado = 0;   // 1: the commitment code is an accounting account
    int Empresa = 0;                  // the company whose accounts are valid (the order's)

    // Where the item and its order are read: the order screen's item and order rows unless a caller says
    // otherwise.
    db::Query* ItemCompra = nullptr;
    db::Query* OrdemCompra = nullptr;

    // Binds the edits and labels to the distribution rows and the labels of the totals to their dataset.
    void Vincula(db::DataSource* distrib, db::DataSource* totais);

    // Reads the account of a commitment and lets it decide the row's cost object.
    void verifica_conta_contabil(double empenho);

    void dbEmpenhoExit();
    void b_EmpenhoClick();
    void dbObjCustoExit();
    void b_ObjCustoClick();
    void B_NovoClick() override;

protected:
    void FormShow() override;

private:
    db::Query& row();
    void editRow();
    void setRowValue(const char* field, const QVariant& value);
    void lockCostObject(bool locked);
    void refocusCostObject();
};

extern TF_DistribuicaoUtilizacao* F_DistribuicaoUtilizacao;
