// Run-time listings built from grid columns.
#include "Fixtures.h"
#include "reports/U_Listagem.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/TableView.h"
#include "platform/ui/GridColumn.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A local dataset of payment forms.
struct Data {
    db::Query q;
    // CODIGO counts from 1 to rows, and 0 gives an open dataset without records. CRIADO and DIA
    // are never filled: they exist so that layout and alignment can be tested on more field types.
    explicit Data(int rows = 3)
    {
        q.addField("CODIGO", db::FieldType::Integer);
        q.addField("DESCRICAO", db::FieldType::String);
        q.addField("OBS", db::FieldType::Memo);
        q.addField("CRIADO", db::FieldType::DateTime);
        q.addField("DIA", db::FieldType::Date);
        q.openLocal();
        for (int i = 1; i <= rows; ++i) {
            q.append();
            q.fieldByName("CODIGO").setAsInteger(i);
            q.fieldByName("DESCRICAO").setAsString(QString("Forma %1").arg(i));
            q.fieldByName("OBS").setAsString("obs");
            q.post();
        }
    }
};

// The returned vector owns the columns, and origin() hands out bare pointers to them, so it must
// outlive the listing's use of them. Captions are the field names in lower case, which lets a test
// tell a caption from a field name: DESCRICAO is headed "descricao".
std::vector<std::unique_ptr<ui::Column>> columns(const std::vector<std::pair<QString, int>>& spec)
{
    std::vector<std::unique_ptr<ui::Column>> out;
    for (auto& [field, width] : spec) {
        auto c = std::make_unique<ui::Column>();
        c->fieldName = field;
        c->caption = field.toLower();
        c->width = width;
        out.push_back(std::move(c));
    }
    return out;
}

// Visibility is not looked at here; hidden columns are passed on too, and the listing decides
// whether to drop them.
TListagemOrigem origin(db::Query* q, const std::vector<std::unique_ptr<ui::Column>>& cols)
{
    TListagemOrigem o;
    o.DataSet = q;
    for (auto& c : cols) o.Colunas.push_back(c.get());
    return o;
}

// Geometry is kept in page units, so dividing by the size of one pixel gives back the pixel
// positions used in the expectations. The division can leave rounding noise, hence the 1e-6
// tolerances.
double leftPx(const report::Element& e) { return e.geometry.left() / TF_Relatorio_Default::px(1); }

} // namespace

TEST(Listing, ColumnsFollowEachOtherTenPixelsApartInPortrait)
{
    Data d;
    auto cols = columns({{"CODIGO", 100}, {"DESCRICAO", 200}, {"OBS", 100}});
    TF_Listagem l;
    l.CriaRelatorio(origin(&d.q, cols));
    ASSERT_EQ(l.Colunas(), 3);
    EXPECT_FALSE(l.Landscape());
    std::vector<double> lefts;
    for (auto& e : l.ColumnHeaderBand1->elements) lefts.push_back(leftPx(*e));
    // The first column starts at 10, and each next one at the previous left plus its width plus
    // 10: 10 + 100 + 10 = 120, then 120 + 200 + 10 = 330.
    EXPECT_NEAR(lefts[0], 10, 1e-6);
    EXPECT_NEAR(lefts[1], 120, 1e-6);
    EXPECT_NEAR(lefts[2], 330, 1e-6);
    // Header and detail elements are created in the same column order, so one index pairs a
    // caption with its value.
    for (size_t i = 0; i < 3; ++i) {   // each value under its caption, as wide
        EXPECT_DOUBLE_EQ(l.DetailBand1->elements[i]->geometry.left(), l.ColumnHeaderBand1->elements[i]->geometry.left());
        EXPECT_DOUBLE_EQ(l.DetailBand1->elements[i]->geometry.width(), l.ColumnHeaderBand1->elements[i]->geometry.width());
    }
    auto* caption = static_cast<report::Label*>(l.ColumnHeaderBand1->elements[1].get());
    EXPECT_EQ(caption->caption, "descricao");
    EXPECT_TRUE(caption->font.bold);
}

// One case: the fields with their pixel widths, the orientation expected, and the fields expected
// in the detail band, in order.
struct WideCase {
    std::vector<std::pair<QString, int>> cols;
    bool landscape;
    QStringList listed;
};

class ListingWidth : public ::testing::TestWithParam<WideCase> {};

TEST_P(ListingWidth, TurnsToLandscapeAndLeavesOutColumnsThatDoNotFit)
{
    Data d;
    auto cols = columns(GetParam().cols);
    // Both listing classes must obey the same width rules, so each case runs once with TF_Listagem
    // and once with TF_Listagem5.
    for (int five = 0; five < 2; ++five) {
        // The base pointer lets the checks after the branch serve both classes. The listed fields
        // are read first, because l is empty once it has been moved into frame.
        std::unique_ptr<TF_Relatorio_Default> frame;
        QStringList listed;
        if (five) {
            auto l = std::make_unique<TF_Listagem5>();
            l->CriaRelatorio(origin(&d.q, cols));
            for (auto& e : l->DetailBand1->elements) listed << static_cast<report::DBText*>(e.get())->field;
            frame = std::move(l);
        } else {
            auto l = std::make_unique<TF_Listagem>();
            l->CriaRelatorio(origin(&d.q, cols));
            for (auto& e : l->DetailBand1->elements) listed << static_cast<report::DBText*>(e.get())->field;
            frame = std::move(l);
        }
        EXPECT_EQ(listed, GetParam().listed);
        EXPECT_EQ(frame->Landscape(), GetParam().landscape);
        // "Emissão:" sits 328 pixels further right on a landscape page.
        const double emissao = leftPx(*frame->QRLabel5);
        // The two classes place the label differently in portrait, so a landscape page puts it at
        // 393 + 328 = 721 or 435 + 328 = 763.
        const double designed = five ? 393 : 435;
        EXPECT_NEAR(emissao, designed + (GetParam().landscape ? 328 : 0), 1e-6);
    }
}

// The first two cases sit on both sides of the portrait limit. The second column starts at 10 +
// 300 + 10 = 320, so a width of 398 ends at 718 and stays portrait, while 399 ends at 719 and
// turns the page. In the third, a column that does not fit uses up no space and does not end the
// search, so DIA takes the place CRIADO was refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingWidth,
    ::testing::Values(
        WideCase{{{"CODIGO", 300}, {"DESCRICAO", 398}}, false, {"CODIGO", "DESCRICAO"}},   // right edge 718
        WideCase{{{"CODIGO", 300}, {"DESCRICAO", 399}}, true, {"CODIGO", "DESCRICAO"}},
        // 10..310, 320..620, 630..930 (landscape), 940..1340 left out, 940..1040 fits
        WideCase{{{"CODIGO", 300}, {"DESCRICAO", 300}, {"OBS", 300}, {"CRIADO", 400}, {"DIA", 100}}, true,
                 {"CODIGO", "DESCRICAO", "OBS", "DIA"}}));

TEST(Listing, DataGridListsOnlyVisibleColumnsWithTheirAlignments)
{
    Data d;
    db::DataSource ds(&d.q);
    ui::DataGrid grid;
    grid.setDataSource(&ds);
    grid.addColumn("CODIGO", "Código", 60).alignment = Qt::AlignRight;
    grid.addColumn("OBS", "Obs", 60).visible = false;
    auto& desc = grid.addColumn("DESCRICAO", "Descrição", 150);
    // AlignCenter combines horizontal and vertical centring; the caption is expected to keep only
    // the horizontal part. The value's own alignment is a separate setting, checked through CODIGO
    // below.
    desc.headerAlignment = Qt::AlignCenter;
    TF_Listagem l;
    l.CriaRelatorio(&grid);
    ASSERT_EQ(l.Colunas(), 2);
    auto* c0 = static_cast<report::Label*>(l.ColumnHeaderBand1->elements[0].get());
    auto* c1 = static_cast<report::Label*>(l.ColumnHeaderBand1->elements[1].get());
    EXPECT_EQ(c0->caption, "Código");
    EXPECT_EQ(c1->caption, "Descrição");
    EXPECT_EQ(c1->alignment, int(Qt::AlignHCenter));
    EXPECT_EQ(static_cast<report::TextElement*>(l.DetailBand1->elements[0].get())->alignment, int(Qt::AlignRight));

    TF_Listagem none;
    // This grid has a column but no data source, so the zero below comes from the missing dataset
    // and not from a lack of columns.
    ui::DataGrid empty;
    empty.addColumn("CODIGO");
    none.CriaRelatorio(&empty);   // no dataset: no columns
    EXPECT_EQ(none.Colunas(), 0);
}

TEST(Listing, ViewsAlignByFieldTypeAndBandedViewsListOnlyShownColumns)
{
    Data d;
    auto cols = columns({{"CODIGO", 50}, {"DESCRICAO", 50}, {"OBS", 50}, {"CRIADO", 50}, {"DIA", 50}});
    // Hiding OBS separates the two entry points fed with the same origin: CriaRelatorio still
    // counts 5, CriaRelatorioBanded counts 4.
    cols[2]->visible = false;
    TF_Listagem5 all;
    all.CriaRelatorio(origin(&d.q, cols));
    ASSERT_EQ(all.Colunas(), 5);   // a table view lists all its columns
    std::vector<int> aligns;
    for (auto& e : all.DetailBand1->elements) aligns.push_back(static_cast<report::TextElement*>(e.get())->alignment);
    // In column order: integer right, string right, memo left, date-time right, date left. No
    // alignment was set on the columns, so these come from the field types alone.
    EXPECT_EQ(aligns, (std::vector<int>{Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft}));
    TF_Listagem5 banded;
    banded.CriaRelatorioBanded(origin(&d.q, cols));
    EXPECT_EQ(banded.Colunas(), 4);

    // The same through the grid suite's views.
    db::DataSource ds(&d.q);
    ui::TableView tv;
    tv.setDataSource(&ds);
    tv.addColumn("CODIGO", "Código");
    tv.addColumn("OBS", "Obs").visible = false;
    ui::BandedTableView bv;
    bv.setDataSource(&ds);
    // addBand returns the index that ties each column to its band.
    const int b = bv.addBand("Dados");
    bv.addColumn(b, "CODIGO", "Código");
    bv.addColumn(b, "OBS", "Obs").visible = false;
    TF_Listagem5 fromTv, fromBv;
    fromTv.CriaRelatorio(&tv);
    fromBv.CriaRelatorio(&bv);
    EXPECT_EQ(fromTv.Colunas(), 2);
    EXPECT_EQ(fromBv.Colunas(), 1);
}

TEST(Listing, PrintsTitleLogoRowsAndFooterAndHandlesAnEmptyDataset)
{
    QTemporaryDir dir;
    // A hundred rows are enough to spill onto a second page, which the logo and page number checks
    // need.
    Data d(100);
    auto cols = columns({{"CODIGO", 80}, {"DESCRICAO", 200}});
    TF_Listagem l;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    int logoReads = 0;
    l.Logotipo = [&] { ++logoReads; return logo; };
    l.CriaRelatorio(origin(&d.q, cols));
    l.QRLabel1->caption = "Listagem Forma de Pagamento";
    report::Document doc = l.QuickRep1.render();
    ASSERT_EQ(doc.pageCount(), 2);
    // The result is dropped on purpose: this second run is there to show that the logo is not read
    // again.
    l.QuickRep1.render();
    EXPECT_EQ(logoReads, 1);   // loaded once per listing
    int images = 0;
    // Each comparison adds 1 for an image and 0 otherwise. Index 1 is the second page.
    for (auto& c : doc.pages[1].commands) images += c.type == report::DrawCommand::Type::Image;
    EXPECT_EQ(images, 1);      // the logo heads every page
    writePdf(doc, dir.filePath("l.pdf"));
    const QString text = fixtures::pdfText(dir.filePath("l.pdf"));
    EXPECT_TRUE(text.contains("Listagem Forma de Pagamento"));
    // This is the last row, so finding it shows that the listing ran to the end of the dataset.
    EXPECT_TRUE(text.contains("Forma 100"));
    EXPECT_TRUE(text.contains("Emissão:"));
    EXPECT_TRUE(text.contains(QRegularExpression("Página:\\s+2")));

    // Without rows the two classes differ: TF_Listagem yields no pages, while TF_Listagem5 still
    // yields one with the column captions.
    Data none(0);
    TF_Listagem empty;
    empty.Logotipo = [] { return QImage(); };
    empty.CriaRelatorio(origin(&none.q, cols));
    EXPECT_EQ(empty.QuickRep1.render().pageCount(), 0);   // nothing at all
    TF_Listagem5 empty5;
    empty5.Logotipo = [] { return QImage(); };
    empty5.CriaRelatorio(origin(&none.q, cols));
    report::Document frame = empty5.QuickRep1.render();
    ASSERT_EQ(frame.pageCount(), 1);                      // the empty frame
    EXPECT_TRUE(frame.texts(0).contains("codigo"));
}
