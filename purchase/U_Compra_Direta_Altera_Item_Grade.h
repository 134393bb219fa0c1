#pragma once
// An item bought by size: its material and prices, its quantity lines (a quantity per size and the
// warehouses that each receive them) and the stock and sales of each size per company over a period. The
// rows are the order screen's; this screen lives for one item operation.
#include "framework/C_DetailGrid2.h"

class QGroupBox;
class QWidget;
namespace ui {
class DataGrid;
class DateEdit;
class DBEdit;
class DBLabel;
class ToolButton;
} // namespace ui
class TF_Compra_Direta_Altera;

class TF_Compra_Direta_Altera_Item_Grade : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Altera_Item_Grade(TF_Compra_Direta_Altera* owner);
    ~TF_Compra_Direta_Altera_Item_Grade() override;

    ui::DBEdit* DBEdit1 = nullptr;          // material
    ui::ToolButton* b_material = nullptr;
    ui::DBLabel* DBText3 = nullptr;         // material name
    QGroupBox* gbCompra = nullptr;
    ui::DataGrid* DBGrid1 = nullptr;        // quantity lines
    ui::ToolButton* b_exclui = nullptr;
    QAction* MenuItem1 = nullptr;
    QWidget* Panel2 = nullptr;
    ui::DBLabel* DBText1 = nullptr;         // item quantity
    ui::DBEdit* DBEdit11 = nullptr;         // unit price
    ui::DBEdit* DBEdit2 = nullptr;          // discount
    ui::DBEdit* DBEdit3 = nullptr;          // promotional discount
    ui::DBEdit* DBEdit4 = nullptr;          // other discounts
    ui::DBEdit* DBEdit5 = nullptr;          // IPI
    ui::DBLabel* DBText2 = nullptr;         // item total
    QGroupBox* gbEstoque = nullptr;
    ui::DateEdit* AdrockDateTimeEdit1 = nullptr;
    ui::DateEdit* AdrockDateTimeEdit2 = nullptr;
    ui::ToolButton* b_executa_produto = nullptr;
    ui::DataGrid* DBGrid2 = nullptr;        // stock and sales per size

    // The running sum of the lines' totals (the order screen keeps it while this screen exists).
    double quantidade_total() const;

    void Calcula_Valor_Total();
    void b_materialClick();
    void DBEdit1Exit();
    void Reconstitui_Grid();
    void DBGrid1ColEnter();
    bool DBGrid1KeyPress(QKeyEvent& key);
    // Enter's step along the quantity line, also after Enter wrote a cell's editor.
    void DBGrid1Enter();
    void DBGrid1Exit();
    void b_excluiClick();
    void Panel2Enter();
    void b_executa_produtoClick();
    // Disables the material edit and its lookup (the item is stored, its material fixed).
    void lockMaterial();

    void B_NovoClick() override;
    void B_GravaClick() override;
    void B_SairClick() override;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;

private:
    void reopenLines();
    void showStockPeriod();
    TF_Compra_Direta_Altera* owner_;
    bool rebuilding_ = false;
    // An application-wide signal: cut first in the destructor, since the focus moves while the children
    // are destroyed, after this class's part is already gone.
    QMetaObject::Connection leavingLines_;
};

extern TF_Compra_Direta_Altera_Item_Grade* F_Compra_Direta_Altera_Item_Grade;
