/*
 * Turns the columns of a grid into a columnar report and previews it. Origem captures the dataset
 * and the columns in display order, a CriaRelatorio call binds the dataset to Dados, and
 * AdicionaColuna then places a caption in the header band and a field text in the detail band for
 * each column that fits. TF_Listagem and TF_Listagem5 share these bands and the builder through
 * TListagemPartes, but differ in page layout, in how they treat hidden columns and in how they
 * align values.
 */
#include "reports/U_Listagem.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/TableView.h"
#include <QHeaderView>
#include "platform/ui/GridColumn.h"

namespace {

// Drops the vertical flags and falls back to left: AlignRight with AlignVCenter gives AlignRight,
// AlignVCenter alone gives AlignLeft.
int horizontal(Qt::Alignment a) { return int(a & Qt::AlignHorizontal_Mask) ? int(a & Qt::AlignHorizontal_Mask) : int(Qt::AlignLeft); }

// The captured width wins, then the column's own, then 64. Larguras may be shorter than Colunas,
// hence the index test.
int widthOf(const TListagemOrigem& o, size_t i)
{
    if (i < o.Larguras.size() && o.Larguras[i] > 0) return o.Larguras[i];
    return o.Colunas[i]->width > 0 ? o.Colunas[i]->width : 64;
}

QString captionOf(const ui::Column& c, db::Query* q)
{
    // An empty caption falls back to the field's label, or to the bare field name when the dataset
    // has no such field.
    if (!c.caption.isEmpty()) return c.caption;
    db::Field* f = q->findField(c.fieldName);
    return f ? f->label() : c.fieldName;
}

} // namespace

TListagemColunas::TListagemColunas(TF_Relatorio_Default& frame, report::Band& header, report::Band& detail)
    : frame_(frame), header_(header), detail_(detail)
{
    detailFont_ = report::Font{QStringLiteral("Arial"), 12 * 0.75};
}

bool TListagemColunas::AdicionaColuna(const QString& field, const QString& caption, int width, int captionAlign,
                                      int valueAlign)
{
    using TF = TF_Relatorio_Default;
    // A new printable goes 10 pixels right of the right-most one already in the band.
    double right = 0;
    // Dividing by px(1) turns report units back into designer pixels. In an empty band a column
    // 100 wide starts at 10 and ends at 110, so the next starts at 120. A column left out takes no
    // room.
    for (auto& e : header_.elements) right = qMax(right, e->geometry.right() / TF::px(1));
    const double left = right + 10;

    auto label = std::make_unique<report::Label>();
    label->name = QStringLiteral("QRLabel_") + field;
    label->caption = caption;
    label->font = detailFont_;
    label->font.bold = true;
    label->alignment = captionAlign;
    label->geometry = QRectF(TF::px(left), TF::px(2), TF::px(width), header_.height - TF::px(3));
    auto text = std::make_unique<report::DBText>();
    text->name = QStringLiteral("QRDBText_") + field;
    text->field = field;
    text->font = detailFont_;
    text->alignment = valueAlign;
    text->geometry = QRectF(TF::px(left), TF::px(1), TF::px(width), detail_.height - TF::px(1));

    const double edge = left + width;
    // BandWidth is read again after the turn, because the wider page may now hold the column. Both
    // elements are added only past this test, which keeps the header and detail bands in step; a
    // rejected pair is simply freed.
    if (edge > frame_.BandWidth() && !frame_.Landscape()) frame_.Paisagem();
    if (edge > frame_.BandWidth()) return false;   // left out; a narrower later column may still fit
    header_.elements.push_back(std::move(label));
    detail_.elements.push_back(std::move(text));
    return true;
}

// ---- both lines ---------------------------------------------------------------------------------------

TListagemPartes::TListagemPartes(TF_Relatorio_Default& frame, int headerHeight, int detailHeight)
    : builder_(frame, frame.QuickRep1.columnHeader, frame.QuickRep1.detail)
{
    using namespace report;
    using TF = TF_Relatorio_Default;
    // The bands belong to the frame, so the frame has to be constructed first. Both listing
    // classes ensure this by naming their page frame before TListagemPartes in the base list.
    ColumnHeaderBand1 = &frame.QuickRep1.columnHeader;
    ColumnHeaderBand1->name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1->height = TF::px(headerHeight);
    ColumnHeaderBand1->background = QColor(0xC0, 0xC0, 0xC0);
    DetailBand1 = &frame.QuickRep1.detail;
    DetailBand1->name = QStringLiteral("DetailBand1");
    DetailBand1->height = TF::px(detailHeight);
    DetailBand1->background = Qt::white;
    frame.QRShape1->visible = false;
    BordaRodape = &frame.QRBand4->add<Shape>({});
    BordaRodape->name = QStringLiteral("BordaRodape");
    BordaRodape->type = Shape::Type::HLine;
    BordaRodape->geometry = QRectF(0, 0, TF::px(TF::kPortraitWidth), 0);
    // The report keeps a pointer to this member, so the listing object must stay alive and in
    // place while the report is rendered.
    frame.QuickRep1.data = &Dados;
}

// Counts header elements, which works because AdicionaColuna adds exactly one label per column;
// anything else put in that band would be counted too.
int TListagemPartes::Colunas() const { return int(ColumnHeaderBand1->elements.size()); }

// ---- TF_Listagem ------------------------------------------------------------------------------------

TF_Listagem::TF_Listagem() : TListagemPartes(*this, 18, 14)
{
    QRBand2->height = px(49);
    place(QRImage1, 0, 0, 140, 41);
    QRShape2->visible = false;
}

TListagemOrigem TF_Listagem5::Origem(ui::DataGrid* Grid)
{
    TListagemOrigem o;
    // With no grid the dataset stays null, and the listing built from it gets no columns.
    // Otherwise the column pointers refer to the grid's own columns, so the grid must outlive the
    // result.
    if (!Grid) return o;
    db::DataSource* ds = Grid->dataSource();
    o.DataSet = ds ? ds->dataSet() : nullptr;
    QHeaderView* header = Grid->horizontalHeader();
    for (int visual = 0; visual < Grid->columnCount(); ++visual) {
        // The header maps a screen position to a column index: if the third column was dragged to
        // the front, position 0 gives index 2. When the header's count does not match the grid's,
        // grid order is used.
        const int i = header && header->count() == Grid->columnCount() ? header->logicalIndex(visual) : visual;
        o.Colunas.push_back(&Grid->column(i));
        o.Larguras.push_back(Grid->column(i).width > 0 ? Grid->column(i).width : Grid->columnWidth(i));
    }
    return o;
}

void TF_Listagem::CriaRelatorio(ui::DataGrid* Grid) { CriaRelatorio(TF_Listagem5::Origem(Grid)); }

void TF_Listagem::CriaRelatorio(const TListagemOrigem& Grid)
{
    Dados.setQuery(Grid.DataSet);
    if (!Grid.DataSet) return;
    for (size_t i = 0; i < Grid.Colunas.size(); ++i) {
        const ui::Column& c = *Grid.Colunas[i];
        if (!c.visible) continue;
        int valueAlign = horizontal(c.alignment);
        // An alignment set on the column wins; the field is consulted only when the column has no
        // horizontal flag.
        if (!(c.alignment & Qt::AlignHorizontal_Mask))
            if (db::Field* f = Grid.DataSet->findField(c.fieldName)) {
                valueAlign = horizontal(f->alignment);
                // Numbers stand right unless their field says otherwise, as in the grid.
                const bool number = f->dataType() == db::FieldType::Integer || f->dataType() == db::FieldType::Float;
                // An unset field alignment has already become left, so it is moved right as well.
                // A centred number field stays centred.
                if (number && valueAlign == int(Qt::AlignLeft))
                    valueAlign = Qt::AlignRight;
            }
        // The result is ignored on purpose of the loop: a column too wide for the page is dropped
        // and the following ones are still tried.
        builder_.AdicionaColuna(c.fieldName, captionOf(c, Grid.DataSet), widthOf(Grid, i), horizontal(c.headerAlignment),
                                valueAlign);
    }
}

void TF_Listagem::Imprime(ui::DataGrid* Grid, const QString& Caption, QWidget* parent)
{
    // The listing is a local and is destroyed on return, so Preview must have finished with it by
    // then.
    TF_Listagem listagem;
    listagem.CriaRelatorio(Grid);
    listagem.QRLabel1->caption = QStringLiteral("Listagem ") + Caption;
    listagem.Preview(parent);
}

// ---- TF_Listagem5 -----------------------------------------------------------------------------------

TF_Listagem5::TF_Listagem5() : TListagemPartes(*this, 20, 17)
{
    QRBand2->height = px(66);
    place(QRImage1, 0, 0, 160, 61);
    place(QRLabel1, 0, 40, kPortraitWidth, 24);
    ShapeRodape->visible = false;
    place(QRLabel5, 393, 4, 56, 14);
    place(QRSysData1, 451, 4, 68, 14);
}

void TF_Listagem5::CriaRelatorio(const TListagemOrigem& cxGridTV) { cria(cxGridTV, false); }
void TF_Listagem5::CriaRelatorio(ui::TableView* cxGridTV) { cria(Origem(cxGridTV), false); }
void TF_Listagem5::CriaRelatorio(ui::BandedTableView* cxGridBDTV) { cria(Origem(cxGridBDTV), true); }
void TF_Listagem5::CriaRelatorioBanded(const TListagemOrigem& cxGridBDTV) { cria(cxGridBDTV, true); }

// Takes alignment from the field type alone and uses it for caption and value alike; the column's
// own alignments are not read, and a column without a matching field stays left. Hidden columns
// are included unless onlyVisible is set.
void TF_Listagem5::cria(const TListagemOrigem& view, bool onlyVisible)
{
    Dados.setQuery(view.DataSet);
    if (!view.DataSet) return;
    for (size_t i = 0; i < view.Colunas.size(); ++i) {
        const ui::Column& c = *view.Colunas[i];
        if (onlyVisible && !c.visible) continue;
        int align = Qt::AlignLeft;
        if (db::Field* f = view.DataSet->findField(c.fieldName)) {
            switch (f->dataType()) {
            case db::FieldType::String:
            case db::FieldType::Integer:
            case db::FieldType::Float:
            case db::FieldType::DateTime:
                align = Qt::AlignRight;
                break;
            default:
                break;
            }
        }
        builder_.AdicionaColuna(c.fieldName, captionOf(c, view.DataSet), widthOf(view, i), align, align);
    }
}

void TF_Listagem5::Imprime(const TListagemOrigem& View, bool Banded, const QString& Caption, QWidget* parent)
{
    TF_Listagem5 listagem;
    if (Banded) listagem.CriaRelatorioBanded(View);
    else listagem.CriaRelatorio(View);
    listagem.QRLabel1->caption = QStringLiteral("Listagem ") + Caption;
    listagem.Preview(parent);
}
