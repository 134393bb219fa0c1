#pragma once
// Register screen: a grid of the records of one table with buttons to add, change, delete, filter and
// print. A screen derives from TF_EntryGrid2, puts its grid (Grid, or the view cxGridTV / cxGridBandTV)
// in ClientLayout, sets MainTable (and MainTableFiltro when the filter acts on another query), connects
// B_Novo and overrides B_AlteraClick / B_ExcluiClick, usually opening a TF_DetailGrid2 on MainTable.
// Title clicks sort through OnCliqueTitulo; B_Print is enabled by the screen when it has a listing.
#include "framework/FormBase.h"

#include <initializer_list>

namespace db {
class DataSource;
class Query;
}
namespace ui {
class BandedTableView;
class DataGrid;
class TableView;
struct Column;
} // namespace ui

class TF_EntryGrid2 : public TFormBase {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* parent = nullptr);
    ~TF_EntryGrid2() override;

    ui::ToolButton* B_Novo = nullptr;
    ui::ToolButton* B_Altera = nullptr;
    ui::ToolButton* B_Exclui = nullptr;
    ui::ToolButton* B_Filtro = nullptr;
    ui::ToolButton* B_Print = nullptr;
    ui::ToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* Filtro1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* Sair1 = nullptr;
    QAction* Permisses1 = nullptr;

    db::Query* MainTable = nullptr;
    db::Query* MainTableFiltro = nullptr;   // defaults to MainTable on show
    ui::DataGrid* Grid = nullptr;
    ui::TableView* cxGridTV = nullptr;
    ui::BandedTableView* cxGridBandTV = nullptr;

    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    void SetMaintableFiltro(db::Query* query) { MainTableFiltro = query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // Runs the filter builder without its dialog, with an extra condition.
    void AplicaFiltro(const QString& Condicao);
    // Reloads the current record of MainTable from the database by its unique key column, without reopening.
    void AtualizaValueFields(const QString& pChaveUnica);
    // Title click: sorts by the column, ascending then descending on the next click of the same title.
    void OnCliqueTitulo(ui::DataGrid* grid, ui::Column& column);
    void OnCliqueTitulo(db::Query& query, const QString& fieldName);

    // The register's usual read-only grid of the source's records, added to ClientLayout: titles centred, the
    // last column stretched, a title click sorts, a double click changes the record; it is also Grid, the
    // listing's source.
    struct GridColumn {
        const char* field;
        const char* caption;
        int width;
    };
    ui::DataGrid* addRegisterGrid(db::DataSource* source, std::initializer_list<GridColumn> columns);

    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();

protected:
    void FormShow() override;
    bool FormKeyPress(QKeyEvent& Key) override;

private:
    void filtra(bool hidden, const QString& condicao);
};
