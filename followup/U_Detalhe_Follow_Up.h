#pragma once
// Follow-up detail: one supplier's orders of an emission period (open, overdue, closed) with the items of
// the focused order; expected dates edited in place, write-off and its reversal.
#include "framework/C_Form.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class QCheckBox;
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
    explicit TF_Detalhe_Follow_up(QWidget* parent = nullptr);
    ~TF_Detalhe_Follow_up() override;

    ui::ToolButton* B_Pedido = nullptr;
    ui::ToolButton* SpeedButton1 = nullptr;   // "&Baixar Ordem de Compra" / "Cancelar &Baixa"
    ui::ToolButton* SpeedButton2 = nullptr;   // "Enviar Pendências"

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
    QGroupBox* gbItens = nullptr;
    ui::ToolButton* btnObservacao = nullptr;
    ui::ToolButton* btnEntregaFutura = nullptr;

    db::Query Q_Fornecedor;
    db::DataSource DSQ_Fornecedor;
    db::UpdateSql Upd_Fornecedor;
    db::Query Q_Materiais;
    db::DataSource DSQ_Materiais;

    // Opens the items of the order row the list stands on (the overview does it once after loading).
    void loadItemsOfFirstOrder();

    void b_executaClick();
    void DataExit();
    void DataFinalExit();
    void ckBaixadosPropertiesEditValueChanged();
    void cxGrid3DBTableView1FocusedRecordChanged();
    void B_SairClick() override;
    // Opens the current order for consultation, then reads the list and its items again.
    void B_PedidoClick();
    void SpeedButton1Click();
    void Q_FornecedorAfterOpen();
    void Q_MateriaisAfterOpen();
    void Q_FornecedorAfterPost();

    // The colouring of an order row: red overdue pending, green open pending, default closed.
    static QColor textColorOf(const QString& atraso, const QString& dataBaixa, double recebidaSolicitada,
                              double quantidadePendente);

private:
    void buildHeader();
    void buildOrdersGrid();
    void buildTotals();
    void buildItems();
    void reloadItems();
};

extern TF_Detalhe_Follow_up* F_Detalhe_Follow_up;
