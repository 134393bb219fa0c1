#pragma once
// One item of a purchase order, edited in place on the order screen's item data: application type,
// material, quantity, unit price, the three discounts, surcharge and IPI with the item's total, the lots of a
// material whose family keeps them, and the group of the item's financial distribution.
#include "framework/C_DetailGrid2.h"
#include "purchase/OrderContext.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class QLabel;
class TDistribuicaoItem;
class QTabWidget;
namespace ui {
class DataGrid;
class DBEdit;
class DBLabel;
class DBRadioGroup;
class ToolButton;
} // namespace ui

class TF_Compra_Direta_Altera_Item : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Compra_Direta_Altera_Item(const purchase::OrderContext& order, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;       // "Compra"
    QWidget* TabSheet2 = nullptr;       // "Lotes"
    ui::DBRadioGroup* rgAplicacao = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;      // material
    ui::ToolButton* b_material = nullptr;
    ui::DBLabel* DBText1 = nullptr;     // material name
    ui::DBEdit* DBEdit2 = nullptr;      // quantity
    ui::DBLabel* DBText4 = nullptr;     // unit of measure
    ui::DBEdit* DBEdit3 = nullptr;      // unit price
    ui::DBEdit* DBEdit4 = nullptr;      // discount
    ui::DBEdit* DBEdit5 = nullptr;      // promotional discount
    ui::DBEdit* DBEdit6 = nullptr;      // other discounts
    ui::DBEdit* DBEdit8 = nullptr;      // surcharge
    ui::DBEdit* DBEdit7 = nullptr;      // IPI
    ui::DBLabel* DBText2 = nullptr;     // total
    TDistribuicaoItem* gbDistribUtilizacao = nullptr;   // the item's financial distribution

    ui::DataGrid* DBGrid1 = nullptr;    // lots
    ui::ToolButton* b_Adiciona = nullptr;
    ui::ToolButton* b_Modifica = nullptr;
    ui::ToolButton* b_Exclui = nullptr;
    QLabel* lblTotalLote = nullptr;

    db::Query Q_LoteValidade;
    db::UpdateSql Upd_LoteValidade;
    db::DataSource DS_LoteValidade;
    db::Query Q_TotalLote;

    int plano_contas_unificado = 0;

    // The item's distribution total follows a new item.
    void reopenDistributionTotal();

    void Calcula_Valor_Total();
    void DBEdit1Exit();
    void b_materialClick();
    void rgAplicacaoClick();
    void VerificaAplicacaoMaterial();
    void b_AdicionaClick();
    void b_ModificaClick();
    void b_ExcluiClick();
    // Leaving the lot grid's last column: a row without product is deleted (and the action stops), any
    // other pending row is posted.
    void DBGrid1ReferenciaExit();
    // Refuses (message, item back in edit, abort) when the converted lot total is not the item's quantity.
    void VerificaTotalLote();

    void B_NovoClick() override;
    void B_GravaClick() override;
    void B_SairClick() override;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;

private:
    purchase::OrderContext order_;
    bool editing() const;
    bool keepsLots() const;
    double itemId() const;
    void showLots(bool on);
    void reopenLots();
    void reopenLotTotal();
    void postPendingLot();
    bool formShowing_ = false;
    bool checkLotsOnSave_ = false;
    bool checkDistributionOnSave_ = false;
    double lotTotal_ = 0;
};

extern TF_Compra_Direta_Altera_Item* F_Compra_Direta_Altera_Item;
