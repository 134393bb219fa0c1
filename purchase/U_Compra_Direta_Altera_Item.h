#pragma once
// The editor of one item of the order on the order screen's item data: material, quantity, unit price,
// discounts and IPI, with its total. Size-grade items are edited here too, with their quantity taken from
// their lines.
#include "purchase/RecordEditor.h"

class QLabel;
namespace ui {
class DBEdit;
class DBLabel;
} // namespace ui

class TF_Compra_Direta_Altera_Item : public TRecordEditor {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Altera_Item(QWidget* parent = nullptr);

    ui::DBEdit* DBEdit1 = nullptr;    // material
    ui::DBLabel* lblNomeMaterial = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;    // quantity
    ui::DBEdit* DBEdit3 = nullptr;    // unit price
    ui::DBEdit* DBEdit4 = nullptr;    // discount
    ui::DBEdit* DBEdit5 = nullptr;    // promotional discount
    ui::DBEdit* DBEdit6 = nullptr;    // other discounts
    ui::DBEdit* DBEdit7 = nullptr;    // IPI
    ui::DBEdit* DBEdit8 = nullptr;    // surcharge
    ui::DBLabel* lblValorTotal = nullptr;

    void setSizeGrade(bool on);
    bool sizeGrade() const { return sizeGrade_; }
    // The item's distribution total follows a new item (kept by the distribution screens).
    void reopenDistributionTotal() {}

    void Calcula_Valor_Total();
    // A new item takes the material's name, unit and type.
    void DBEdit1Exit();

protected:
    void FormShow() override;

private:
    bool sizeGrade_ = false;
};

extern TF_Compra_Direta_Altera_Item* F_Compra_Direta_Altera_Item;
