#pragma once
// Consultation screen: maximisable, with the standard buttons that derived screens bind. The older line
// (TF_Consult_Form) has a hidden "Legenda"; the newer one (TF_Consult_Form5) has "Localizar", which leaves
// the pending edit, and glyphs above the captions. Both sort a grid by a clicked title.
#include "framework/C_Form.h"

class QPrintDialog;
namespace db {
class Query;
}
namespace ui {
class DataGrid;
struct Column;
} // namespace ui

class TConsultForm : public TSingleForm {
    Q_OBJECT
public:
    TConsultForm(FormLine line, QWidget* parent);

    QWidget* ToolButton1 = nullptr;
    ui::ToolButton* b_legenda = nullptr;    // older line only
    ui::ToolButton* B_Localiza = nullptr;   // newer line only
    ui::ToolButton* b_detalhe = nullptr;
    ui::ToolButton* b_imprime = nullptr;
    ui::ToolButton* b_grafico = nullptr;

    // The printer selection dialog, made when first asked for.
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

class TF_Consult_Form : public TConsultForm {
    Q_OBJECT
public:
    explicit TF_Consult_Form(QWidget* parent = nullptr) : TConsultForm(FormLine::Older, parent) {}
};
