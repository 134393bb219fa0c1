#pragma once
// Follow-up detail: one supplier's orders of an emission period (open, overdue, closed) with the items of
// the focused order; expected dates edited in place, write-off and its reversal, the order's follow-up
// observation and each item's future deliveries (a level under the item, every change written at once).
#include "followup/screens/OverviewSelection.h"
#include "framework/C_Form.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QSet>

class QCheckBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
namespace ui {
class DateEdit;
class DBLabel;
class Grid;
class TableView;
class ToolButton;
} // namespace ui

class TF_Detalhe_Follow_up : public TF_Single_Form {
    Q_OBJECT
public:
    // The overview's selection gives the supplier, company and material, and reloads the order list.
    explicit TF_Detalhe_Follow_up(followup::OverviewSelection& selection, QWidget* parent = nullptr);
    ~TF_Detalhe_Follow_up() override;

    ui::ToolButton* B_Pedido = nullptr;
    ui::ToolButton* SpeedButton1 = nullptr;   // "&Baixar Ordem de Compra" / "Cancelar &Baixa"
    ui::ToolButton* SpeedButton2 = nullptr;   // "Enviar Pendências"
    ui::ToolButton* B_Propostas = nullptr;    // the supplier's answers from the portal

    ui::DBLabel* lblCodigoFornecedor = nullptr;
    ui::DBLabel* lblNomeFornecedor = nullptr;
    ui::DateEdit* Data = nullptr;
    ui::DateEdit* DataFinal = nullptr;
    ui::ToolButton* b_executa = nullptr;
    QCheckBox* ckVencidos = nullptr;
    QCheckBox* ckAbertos = nullptr;
    QCheckBox* ckBaixados = nullptr;

    ui::Grid* cxGrid3 = nullptr;
    ui::TableView* cxGrid3DBTableView1 = nullptr;
    ui::Grid* cxGrid2 = nullptr;
    ui::TableView* cxGrid2DBTableView1 = nullptr;
    ui::TableView* cxGrid2DBTableView2 = nullptr;   // future deliveries under each item
    QGroupBox* gbItens = nullptr;
    ui::ToolButton* btnObservacao = nullptr;
    ui::ToolButton* SpeedButton3 = nullptr;   // "Incluir Entrega Futura"
    ui::ToolButton* SpeedButton4 = nullptr;   // "Excluir Entrega Futura"

    db::Query Q_Fornecedor;
    db::DataSource DSQ_Fornecedor;
    db::UpdateSql Upd_Fornecedor;
    db::Query Q_Materiais;
    db::DataSource DSQ_Materiais;
    db::Query Q_ItemCompraEntregaFutura;
    db::UpdateSql Upd_ItemCompraEntregaFutura;
    db::DataSource DS_ItemCompraEntregaFutura;
    db::Query Q_Obs;
    db::UpdateSql Upd_Obs;
    db::DataSource DS_Obs;

    // The item row most recently focused in the items grid (-1 none).
    int RecordMaterial = -1;

    // Opens the items of the order row the list stands on (the overview does it once after loading).
    void loadItemsOfFirstOrder();
    // After a write-off: the overview's supplier and company again, the other parameters as they were.
    void reloadAfterWriteOff();

    void b_executaClick();
    void DataExit();
    void DataFinalExit();
    void ckBaixadosPropertiesEditValueChanged();
    void cxGrid3DBTableView1FocusedRecordChanged();
    void B_SairClick() override;
    // Opens the current order for consultation, then reads the list and its items again.
    void B_PedidoClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // Opens the supplier's answers; after a decision the list and its items are read again.
    void B_PropostasClick();
    // "ANO/NUMERO" of the listed orders with an answer waiting for the buyer (shown in bold).
    const QSet<QString>& ordersWithProposals() const { return ordersWithProposals_; }
    void Q_FornecedorAfterOpen();
    void Q_MateriaisAfterOpen();
    void Q_FornecedorAfterPost();
    void cxGrid3DBTableView1ObservacaoFollowUPPropertiesButtonClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    bool cxGrid2DBTableView1KeyDown(QKeyEvent& Key);
    void Q_ItemCompraEntregaFuturaAfterOpen();
    void Q_ItemCompraEntregaFuturaAfterInsert();
    void Q_ItemCompraEntregaFuturaBeforePost();
    void Q_ItemCompraEntregaFuturaAfterPost();
    void Q_ItemCompraEntregaFuturaBeforeDelete();
    void Q_ItemCompraEntregaFuturaAfterDelete();
    // Reloads the deliveries of the focused order's items.
    void reloadFutureDeliveries();

    // The colouring of an order row: red overdue pending, green open pending, default closed.
    static QColor textColorOf(const QString& atraso, const QString& dataBaixa, double recebidaSolicitada,
                              double quantidadePendente);

protected:
    void FormCloseQuery(bool& CanClose) override;

private:
    void buildHeader();
    void buildFutureDeliveries();
    void buildOrdersGrid();
    void buildTotals();
    void buildItems();
    void reloadItems();
    void reloadAround(const QVariant& year, const QVariant& number);
    double supplier();

    followup::OverviewSelection& selection_;
    QSet<QString> ordersWithProposals_;
};

extern TF_Detalhe_Follow_up* F_Detalhe_Follow_up;
