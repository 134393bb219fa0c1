#pragma once
// The "Distribuição Financeira" group of the item screen: the item's distribution rows (each a commitment or
// account, an optional cost object and an amount), the buttons that open the row entry screen, the rate
// tables that fill the rows at once, and the checks that the rows add up to the item's total.
//
// Rows are written and committed one at a time as they are stored, so the item is saved first whenever a
// row is about to be added or changed (GravaItem). Saving the item as stock removes its rows inside the
// item's own save (ExcluiAoGravarEstoque); a save the user means as final checks the sum there too
// (VerificaSomaAoGravar), so a refused item is not stored at all.
#include "platform/db/DataSource.h"
#include "purchase/OrderContext.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QGroupBox>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class TF_DistribuicaoUtilizacao;
namespace ui {
class DataGrid;
class DBRadioGroup;
class ToolButton;
} // namespace ui

class TDistribuicaoItem : public QGroupBox {
    Q_OBJECT
public:
    explicit TDistribuicaoItem(const purchase::OrderContext& order, QWidget* parent = nullptr);
    ~TDistribuicaoItem() override;

    // Rate tables (shown under a unified chart of accounts).
    QWidget* Panel4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    ui::ToolButton* SpeedButton1 = nullptr;   // lookup
    ui::ToolButton* SpeedButton2 = nullptr;   // apply
    QLabel* Label12 = nullptr;

    ui::DataGrid* grdDistribUtilizacao = nullptr;
    ui::ToolButton* b_adicionaDistrib = nullptr;
    ui::ToolButton* b_alteraDistrib = nullptr;
    ui::ToolButton* b_excluiDistrib = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Adiciona2 = nullptr;
    QAction* Modifica2 = nullptr;
    QAction* Exclui2 = nullptr;

    db::Query Q_Distrib;
    db::UpdateSql UpdtDistrib;
    db::DataSource DS_Distrib;
    db::Query Q_TotalDistrib;
    db::DataSource DS_TotalDistrib;

    double Valor_Antigo_Distrib = 0;   // VALOR of the row being edited before the edit, 0 for a new row
    int plano_contas_unificado = 0;

    // The row entry screen of this showing of the item screen.
    QPointer<TF_DistribuicaoUtilizacao> F_DistribuicaoUtilizacao;

    // Set by the item screen.
    db::Query* ItemCompra = nullptr;              // the item row being edited
    ui::DBRadioGroup* rgAplicacao = nullptr;
    std::function<void()> GravaItem;              // saves the item row and leaves it in edit
    std::function<void(bool visible)> MostraGrupo; // shows or hides the group with the form's height

    // Steps of the item screen's show: a fresh entry screen bound to the rows, the rows of the item, the
    // rate-table panel and the grid caption of the chart setting.
    void Prepara(int planoContasUnificado);
    void AtualizaTotalDistribuicao();
    // Save and exit of the item: a direct-application item needs rows adding up to its total (abort).
    void ValidaDistribuicao();
    void ExcluiDistribuicao();
    void rgAplicacaoClick();
    // Close request: refuses while part of the total is undistributed or too much was distributed.
    void VerificaSaldo(bool& CanClose);
    // Inside the item's save transaction, after the item was written.
    void ExcluiAoGravarEstoque();
    void VerificaSomaAoGravar();

    void b_adicionaDistribClick();
    void b_alteraDistribClick();
    void b_excluiDistribClick();
    void SpeedButton1Click();
    void Edit1Exit();
    void SpeedButton2Click();

private:
    purchase::OrderContext order_;
    double itemId() const;
    bool itemEditing() const;
    bool directApplication() const;
    void prepareRow();
    void reopenRows();
    void Q_DistribBeforePost(db::Query& q);
    // The stored rows, summed and rounded by the database, must make total: a warning and Abort otherwise.
    void requireSumMatches(double total);
    void deleteRows();
};
