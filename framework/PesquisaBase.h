#pragma once
// What the lookup dialogs share: the tool bar (B_OK, B_Cancela, a hidden B_Tabela), the search panel with
// Word_Search, the read-only grid DBGrid1 on DataSource1 over Query, and the pop-up menus with their keys
// (F3 search, Enter accept or search, Esc cancel).
#include "framework/FormBase.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;

namespace ui {
class DataGrid;
}

// Whether a lookup shows its search panel.
enum pgStyle { pgSingle, pgWordSearch };

class TPesquisaBase : public TFormBase {
    Q_OBJECT
public:
    explicit TPesquisaBase(QWidget* parent = nullptr);
    ~TPesquisaBase() override;

    ui::ToolButton* B_OK = nullptr;
    ui::ToolButton* B_Cancela = nullptr;
    ui::ToolButton* B_Tabela = nullptr;

    QWidget* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;

    db::Query Query;
    db::DataSource DataSource1;
    ui::DataGrid* DBGrid1 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;   // F3
    QAction* OK1 = nullptr;          // Enter
    QAction* Cancela1 = nullptr;     // Esc
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;   // Enter in the search panel

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    // The search of the variant (F3, the search button, Enter in the search panel).
    virtual void Pesquisar() = 0;
    // Enter in the search panel: search, then the grid takes the focus.
    virtual void Localizar1Click();

protected:
    // Value of a 1-based column of the current row (null when there is none).
    QVariant valueOfColumn(int column);
    // Row of the search panel, above the grid; each variant adds its controls (Word_Search included).
    QHBoxLayout* PanelLayout = nullptr;
    // Shows the dialog modally; true when it was accepted.
    bool runModal();
};
