#pragma once
// Consultation screen of the newer line: B_Localiza leaves the pending edit, title clicks sort by a column.
#include "framework/C_Form5.h"

class QPrintDialog;
namespace db {
class Query;
}
namespace ui {
class DataGrid;
struct Column;
} // namespace ui

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QWidget* ToolButton1 = nullptr;
    ui::ToolButton* B_Localiza = nullptr;
    ui::ToolButton* b_detalhe = nullptr;
    ui::ToolButton* b_imprime = nullptr;
    ui::ToolButton* b_grafico = nullptr;

    QPrintDialog* PrintDialog1();

    // Takes the focus from every control of the form, so a pending edit is left and its exit checks run.
    virtual void B_LocalizaClick();
    // Orders the query behind a grid by the clicked column (ascending), rewriting only what follows the
    // ORDER BY marker, and reopens it.
    void CliqueTitulo(db::Query& query, const QString& fieldName);
    // The same for a grid's title click: connect(grid, &ui::DataGrid::titleClick, ...).
    void CliqueTitulo(ui::DataGrid* grid, ui::Column& column);

private:
    QPrintDialog* printDialog_ = nullptr;
};
