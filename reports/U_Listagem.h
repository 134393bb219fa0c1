#pragma once
// Run-time listings: a columnar report built from the columns of a grid, under the listing page frame.
#include "reports/U_Relatorio_Default.h"
#include "platform/report/QueryRows.h"
#include <vector>

namespace db {
class Query;
}
namespace ui {
class BandedTableView;
class DataGrid;
class TableView;
struct Column;
} // namespace ui

// What the listings take from a grid or a view: its dataset and its columns in display order.
struct TListagemOrigem {
    db::Query* DataSet = nullptr;
    std::vector<const ui::Column*> Colunas;
    std::vector<int> Larguras;   // pixel width of each column as shown (0: the column's own)
};

// Adds the columns of a listing (shared by both lines of listings).
class TListagemColunas {
public:
    TListagemColunas(TF_Relatorio_Default& frame, report::Band& header, report::Band& detail);
    // One column: a bold caption in the column header and the field's text under it. Turns the page to
    // landscape when the column passes a portrait band; leaves it out when it passes a landscape one too.
    // Returns whether the column was added.
    bool AdicionaColuna(const QString& field, const QString& caption, int width, int captionAlign, int valueAlign);

private:
    TF_Relatorio_Default& frame_;
    report::Band& header_;
    report::Band& detail_;
    report::Font detailFont_;
};

// What both lines of listings share: the column header and detail bands, the footer's top edge, the rows
// and the column builder, set up on the line's page frame.
class TListagemPartes {
public:
    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;
    report::Shape* BordaRodape = nullptr;    // the footer's top edge
    report::QueryRows Dados;
    int Colunas() const;   // columns in the listing

protected:
    // Band heights in designer pixels.
    TListagemPartes(TF_Relatorio_Default& frame, int headerHeight, int detailHeight);
    TListagemColunas builder_;
};

class TF_Listagem : public TF_Relatorio_Default, public TListagemPartes {
public:
    TF_Listagem();

    // From a data grid: its visible columns in grid order, with their title and column alignments.
    void CriaRelatorio(ui::DataGrid* Grid);
    void CriaRelatorio(const TListagemOrigem& Grid);
    // Builds, titles "Listagem " + caption, previews and frees the listing of a grid.
    static void Imprime(ui::DataGrid* Grid, const QString& Caption, QWidget* parent = nullptr);
};

class TF_Listagem5 : public TF_Relatorio_Default5, public TListagemPartes {
public:
    TF_Listagem5();

    // From a table view: all its columns in view order. From a banded view: the columns it shows.
    // Captions and values are right-aligned for text, integer, float and date-time fields.
    void CriaRelatorio(ui::TableView* cxGridTV);
    void CriaRelatorio(ui::BandedTableView* cxGridBDTV);
    void CriaRelatorio(const TListagemOrigem& cxGridTV);
    void CriaRelatorioBanded(const TListagemOrigem& cxGridBDTV);
    static void Imprime(const TListagemOrigem& View, bool Banded, const QString& Caption, QWidget* parent = nullptr);
    // The columns of a grid in the order they are shown, with their widths on the screen.
    static TListagemOrigem Origem(ui::DataGrid* Grid);

private:
    void cria(const TListagemOrigem& view, bool onlyVisible);
};
