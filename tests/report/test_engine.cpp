// Golden checks on the page model: where bands land, where pages break, what totals print.
#include "Fixtures.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include <gtest/gtest.h>

using namespace report;

namespace {

constexpr double kFlowTop = 30;      // margin 10 + page header 20
constexpr double kFlowBottom = 277;  // 297 - margin 10 - footer 10

// Gives every row the same group value; a test that needs a second group adds its rows afterwards,
// as the order of the rows decides where groups break.
void numberedRows(MemoryRows& rows, int n, const QString& group = "G")
{
    rows.setColumns({"GRP", "N"});
    for (int i = 1; i <= n; ++i) rows.addRow({group, i});
}

} // namespace

// The six rows fill only 30 mm, from 30 to 60, yet the footer must still sit at 277: its place
// comes from the bottom margin and not from the last detail.
TEST(ReportLayout, BandsStackFromTheHeaderAndTheFooterSitsAtTheBottomMargin)
{
    MemoryRows rows;
    fixtures::fillOrders(rows);
    Report r;
    r.data = &rows;
    fixtures::frame(r, "Pedidos");
    r.detail.addText({0, 0, 30, 5}, "ORDER_NO");
    Document d = r.render();
    ASSERT_EQ(d.pageCount(), 1);
    auto details = d.placements("Detail");
    ASSERT_EQ(details.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(details[i].top, kFlowTop + 5 * i);
    EXPECT_DOUBLE_EQ(d.placements("PageHeader")[0].top, 10);
    EXPECT_DOUBLE_EQ(d.placements("PageFooter")[0].top, kFlowBottom);
    EXPECT_EQ(d.lines(0).first(), "Pedidos");
    // lines() joins the texts of one printed line from left to right. The page number was added to
    // the footer first but stands at x 150, so "1 de 1" at x 0 comes before it.
    EXPECT_EQ(d.lines(0).last(), "1 de 1 | Pag.: 1");
}

// 247 / 5 = 49.4, so a 50th row would end at 280, past the flow's end at 277. Page 2 therefore
// starts with row 50, and rows 99 and 100 are left for page 3.
TEST(ReportLayout, DetailRowsBreakOntoNewPagesWithPageNumbersAndCount)
{
    MemoryRows rows;
    numberedRows(rows, 100);
    Report r;
    r.data = &rows;
    fixtures::frame(r, "Lista");
    r.detail.addText({0, 0, 30, 5}, "N");
    Document d = r.render();
    ASSERT_EQ(d.pageCount(), 3);   // 247 mm of room: 49 rows of 5 mm a page
    std::vector<int> perPage(3);
    for (auto& p : d.placements("Detail")) {
        ++perPage[p.page];
        EXPECT_LE(p.top + p.height, kFlowBottom + 1e-6);
    }
    EXPECT_EQ(perPage, (std::vector<int>{49, 49, 2}));
    EXPECT_EQ(d.lines(1)[1], "50");
    EXPECT_EQ(d.lines(1).last(), "2 de 3 | Pag.: 2");
    EXPECT_EQ(d.lines(2).last(), "3 de 3 | Pag.: 3");
}

TEST(ReportLayout, GroupFootersShowTheirGroupAndTotalsResetPerGroup)
{
    MemoryRows rows;
    fixtures::fillOrders(rows);
    Report r;
    r.data = &rows;
    fixtures::frame(r, "Pedidos");
    r.detail.addText({0, 0, 30, 5}, "ORDER_NO");
    r.detail.addText({40, 0, 30, 5}, "VALUE", ",0.00", {}, Qt::AlignRight);
    Group& g = r.addGroup("Supplier", "SUPPLIER");
    g.header.height = 6;
    g.header.addLabel({0, 0, 30, 5}, "Fornecedor:");
    g.header.addText({30, 0, 40, 5}, "SUPPLIER");
    g.footer.height = 6;
    // A group ends when a row with another supplier is reached, but its footer must still print
    // the supplier that just ended.
    g.footer.addText({0, 0, 30, 5}, "SUPPLIER");
    auto& count = g.footer.add<Calc>({30, 0, 10, 5});
    count.function = Calc::Function::Count;
    // Without a reset group a Calc runs on over the whole report: count and sum restart for each
    // supplier, while the two in the summary reach 6 orders and 300,50 + 1.003,25 + 50,00 =
    // 1.353,75.
    count.resetGroup = &g;
    auto& sum = g.footer.add<Calc>({40, 0, 30, 5});
    sum.field = "VALUE";
    sum.displayFormat = ",0.00";
    sum.resetGroup = &g;
    r.summary.height = 6;
    r.summary.addLabel({0, 0, 30, 5}, "Total");
    auto& all = r.summary.add<Calc>({40, 0, 30, 5});
    all.field = "VALUE";
    all.displayFormat = ",0.00";
    auto& orders = r.summary.add<Calc>({30, 0, 10, 5});
    orders.function = Calc::Function::Count;
    orders.field = "ORDER_NO";

    // The title line is cut off the front and the page footer off the end, which leaves the body
    // bands alone.
    QStringList body = r.render().lines(0).mid(1);
    body.removeLast();
    EXPECT_EQ(body, (QStringList{
        "Fornecedor: | Alfa", "2024/1 | 100,50", "2024/2 | 200,00", "Alfa | 2 | 300,50",
        "Fornecedor: | Beta", "2024/3 | 1.000,25", "2024/4 | 1,00", "2024/5 | 2,00", "Beta | 3 | 1.003,25",
        "Fornecedor: | Gama", "2024/6 | 50,00", "Gama | 1 | 50,00",
        "Total | 6 | 1.353,75"}));
}

TEST(ReportLayout, NestedGroupsBreakInnerGroupsWhenAnOuterKeyChanges)
{
    // The inner key repeats across outer groups: it must still break with the outer one.
    MemoryRows rows({"CO", "SIT", "N"});
    // Rows 2 and 3 share "Vencidas" but differ in CO. Comparing the inner key alone would run rows
    // 2 to 4 together as one group of three; the expected counts are 1 for company 1 and 2 for
    // company 2.
    rows.addRow({1, "Abertas", 1});
    rows.addRow({1, "Vencidas", 2});
    rows.addRow({2, "Vencidas", 3});
    rows.addRow({2, "Vencidas", 4});
    Report r;
    r.data = &rows;
    fixtures::frame(r, "T");
    // The group added first is the outer one, and the inner footer prints before the outer one
    // when both end.
    Group& co = r.addGroup("Co", "CO");
    Group& sit = r.addGroup("Sit", "SIT");
    sit.footer.height = 5;
    sit.footer.addText({0, 0, 20, 5}, "CO");
    sit.footer.addText({20, 0, 30, 5}, "SIT");
    auto& n = sit.footer.add<Calc>({50, 0, 10, 5});
    n.function = Calc::Function::Count;
    n.resetGroup = &sit;
    co.footer.height = 5;
    co.footer.addLabel({0, 0, 20, 5}, "End");
    co.footer.addText({20, 0, 10, 5}, "CO");
    QStringList body = r.render().lines(0).mid(1);
    body.removeLast();
    EXPECT_EQ(body, (QStringList{"1 | Abertas | 1", "1 | Vencidas | 1", "End | 1", "2 | Vencidas | 2", "End | 2"}));
}

// Where the second group's header must land with and without keepTogether; pages count from 0.
struct KeepCase {
    bool keepTogether;
    int secondHeaderPage;
    double secondHeaderTop;
};

class KeepTogether : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepTogether, AGroupThatWouldCrossAPageStartsOnTheNextOne)
{
    // Group A takes 160 mm; group B (160 mm) does not fit the 87 mm left on page 1.
    MemoryRows rows;
    numberedRows(rows, 30, "A");
    for (int i = 1; i <= 30; ++i) rows.addRow({"B", i});
    Report r;
    r.data = &rows;
    fixtures::frame(r, "T");
    r.detail.addText({0, 0, 30, 5}, "N");
    Group& g = r.addGroup("G", "GRP");
    // Each group is 5 of header, 30 rows of 5 and 5 of footer, 160 mm in all. Kept together, B
    // moves to the top of the second page; otherwise its header follows A at 30 + 160 = 190 and
    // its rows run over the page end.
    g.keepTogether = GetParam().keepTogether;
    g.header.height = 5;
    g.header.addText({0, 0, 30, 5}, "GRP");
    g.footer.height = 5;
    auto& sum = g.footer.add<Calc>({0, 0, 30, 5});
    sum.field = "N";
    sum.resetGroup = &g;
    Document d = r.render();
    auto headers = d.placements("GHeader");
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].page, GetParam().secondHeaderPage);
    EXPECT_DOUBLE_EQ(headers[1].top, GetParam().secondHeaderTop);
    // Rows laid out before the group was moved must not stay behind on the first page, or there
    // would be more than 60.
    EXPECT_EQ(d.placements("Detail").size(), 60u);
    // The restarted group's total is counted once.
    EXPECT_TRUE(d.texts(d.pageCount() - 1).contains("465"));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepTogether,
                         ::testing::Values(KeepCase{true, 1, kFlowTop}, KeepCase{false, 0, kFlowTop + 160}));

TEST(ReportLayout, NestedGroupsKeptTogetherMoveOnceWithTheirTotalsCountedOnce)
{
    // Outer A fills 170 mm of page 1; outer B (b1 with 10 rows, b2 with 20) crosses the page inside b2.
    MemoryRows rows({"OUTER", "INNER", "N"});
    // Rows 1 to 30 are A/a1, 31 to 40 B/b1 and 41 to 60 B/b2. After A, 77 mm are left: B's header
    // and b1 take 65, and b2 starts in the last 12 without fitting there.
    for (int i = 1; i <= 60; ++i)
        rows.addRow({i <= 30 ? "A" : "B", i <= 30 ? "a1" : i <= 40 ? "b1" : "b2", i});
    Report r;
    r.data = &rows;
    fixtures::frame(r, "T");
    r.detail.addText({0, 0, 30, 5}, "N");
    // The outer group must be added first. Both are kept together, so the page end inside b2
    // concerns two groups at once, and the outer one has to win: moving b2 alone would leave b1 on
    // the first page.
    for (const char* field : {"OUTER", "INNER"}) {
        Group& g = r.addGroup(field == QString("OUTER") ? "Outer" : "Inner", field);
        g.keepTogether = true;
        g.header.height = 5;
        g.header.addText({0, 0, 30, 5}, field);
        g.footer.height = 5;
        auto& sum = g.footer.add<Calc>({40, 0, 30, 5});
        sum.field = "N";
        sum.resetGroup = &g;
    }
    Document d = r.render();
    ASSERT_EQ(d.pageCount(), 2);
    auto outer = d.placements("OuterHeader");
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[1].page, 1);
    EXPECT_DOUBLE_EQ(outer[1].top, kFlowTop);
    EXPECT_EQ(d.placements("Detail").size(), 60u);
    EXPECT_EQ(d.placements("InnerFooter").size(), 3u);
    EXPECT_FALSE(d.texts(0).contains("b1"));
    // Rows 31 to 40 add up to 355, rows 41 to 60 to 1010, and both to B's 1365. A total taken up
    // again after the move without being reset would differ.
    for (const char* total : {"355", "1010", "1365"})
        EXPECT_TRUE(d.texts(1).contains(total)) << total;
}

// Keeping together is for a group that fits on a page: a longer one flows on from where it is, instead of
// leaving the rest of a page blank.
TEST(ReportLayout, AGroupLargerThanAPageKeptTogetherFlowsFromWhereItIs)
{
    MemoryRows rows;
    // A takes 55 mm and leaves B's header on the first page. B needs 5 + 60 x 5 = 305 mm, more
    // than the 247 of a whole page, so moving it would not keep it together and would cost a third
    // page.
    numberedRows(rows, 10, "A");
    for (int i = 1; i <= 60; ++i) rows.addRow({"B", i});
    Report r;
    r.data = &rows;
    fixtures::frame(r, "T");
    r.detail.addText({0, 0, 30, 5}, "N");
    Group& g = r.addGroup("G", "GRP");
    g.keepTogether = true;
    g.header.height = 5;
    Document d = r.render();
    auto headers = d.placements("GHeader");
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].page, 0);
    EXPECT_EQ(d.pageCount(), 2);
    EXPECT_EQ(d.placements("Detail").size(), 70u);
}

TEST(ReportLayout, LongMemoGrowsItsBandOntoNextPagesWithoutLosingWords)
{
    QStringList words;
    // Numbered words make a lost, repeated or misplaced word show up when the printed list is
    // compared with this one.
    for (int i = 0; i < 1500; ++i) words << QString("w%1").arg(i, 4, 10, QChar('0'));
    MemoryRows rows({"ID", "MEMO"});
    rows.addRow({1, "short"});
    rows.addRow({2, words.join(' ')});
    rows.addRow({3, "after"});
    Report r;
    r.data = &rows;
    fixtures::frame(r, "T");
    r.detail.addText({0, 0, 10, 5}, "ID");
    DBText& memo = r.detail.addText({20, 0, 60, 5}, "MEMO", {}, {"Arial", 8});
    // Both flags are needed here: the text wraps within its 60 mm, and the element grows in height
    // with the wrapped lines.
    memo.wordWrap = memo.stretch = true;
    Document d = r.render();
    ASSERT_GE(d.pageCount(), 3);
    QStringList printed;
    for (int p = 0; p < d.pageCount(); ++p) {
        for (const auto& c : d.pages[p].commands) {
            // The memo's draw commands carry its field name as element, which picks its pieces out
            // of the other texts on each page.
            if (c.type != DrawCommand::Type::Text || c.element != "MEMO") continue;
            EXPECT_LE(c.rect.bottom(), kFlowBottom + 1e-6);
            EXPECT_GE(c.rect.top(), kFlowTop - 1e-6);
            printed << c.text.split(' ');
        }
    }
    // The neighbouring rows print through the same MEMO element, so their texts are taken out
    // before the comparison.
    printed.removeAll("short");
    printed.removeAll("after");
    EXPECT_EQ(printed, words);
    // The row after the memo follows it on the memo's last page.
    auto details = d.placements("Detail");
    EXPECT_EQ(details.back().page, d.pageCount() - 1);
    EXPECT_EQ(details[1].page, 0);   // the long memo starts right under the first row
}

TEST(ReportLayout, MemoThatFitsAFreshPageMovesWholeInsteadOfSplitting)
{
    QStringList words;
    for (int i = 0; i < 200; ++i) words << "palavra";
    MemoryRows rows({"MEMO"});
    // Forty rows of 5 mm use 200 of the 247 mm, leaving 47 for the long memo, which is higher than
    // that but lower than a full page.
    for (int i = 0; i < 40; ++i) rows.addRow({"x"});
    rows.addRow({words.join(' ')});
    Report r;
    r.data = &rows;
    fixtures::frame(r, "T");
    DBText& memo = r.detail.addText({0, 0, 60, 5}, "MEMO", {}, {"Arial", 8});
    memo.wordWrap = memo.stretch = true;
    Document d = r.render();
    auto details = d.placements("Detail");
    ASSERT_EQ(details.size(), 41u);
    EXPECT_EQ(details.back().page, 1);
    EXPECT_DOUBLE_EQ(details.back().top, kFlowTop);
    // More than 50 mm shows that the memo really could not have fitted into the 47 left; with 41
    // placements for 41 rows, it was also placed in one piece.
    EXPECT_GT(details.back().height, 50);
}

TEST(ReportLayout, SubReportPrintsTheChildRowsOfEachMasterRowAndFeedsMasterTotals)
{
    MemoryRows orders({"ORDER_NO"});
    for (const char* o : {"2024/1", "2024/2", "2024/3"}) orders.addRow({o});
    const QList<QVariantList> allItems = {
        {"2024/1", "Parafuso", 10.0}, {"2024/1", "Porca", 5.0}, {"2024/3", "Arruela", 7.5}};
    MemoryRows items({"ORDER_NO", "ITEM", "QTY"});

    Report r;
    r.data = &orders;
    fixtures::frame(r, "Pendentes");
    Group& g = r.addGroup("Order", "ORDER_NO");
    g.keepTogether = true;
    g.header.height = 5;
    g.header.addLabel({0, 0, 30, 5}, "Ordem Compra No:");
    g.header.addText({30, 0, 30, 5}, "ORDER_NO");
    g.footer.height = 1;
    auto& sub = g.footer.add<SubReport>({0, 0, 190, 1});
    Report& child = sub.report();
    child.data = &items;
    // The child's rows depend on the master row that is current when the child is printed, so they
    // are refilled here each time. 2024/2 finds none and prints only its header.
    child.beforePrint = [&](Report&) {   // reopened per master row
        items.clear();
        for (const auto& it : allItems)
            if (it[0] == orders.value("ORDER_NO")) items.addRow(it);
    };
    child.detail.height = 5;
    child.detail.addText({10, 0, 40, 5}, "ITEM");
    child.detail.addText({60, 0, 20, 5}, "QTY", "#,0.00;-#,0.00", {}, Qt::AlignRight);
    r.summary.height = 5;
    r.summary.addLabel({0, 0, 30, 5}, "Itens:");
    auto& total = r.summary.add<Calc>({60, 0, 20, 5});
    // Adds up the child's rows instead of the master's. items is cleared for each order and holds
    // only the 7,50 of the last one at the end, so the 22,50 has to be gathered while the rows
    // print: 10 + 5 + 7,5.
    total.source = &items;
    total.field = "QTY";
    total.displayFormat = "#,0.00";
    QStringList body = r.render().lines(0).mid(1);
    body.removeLast();
    EXPECT_EQ(body, (QStringList{"Ordem Compra No: | 2024/1", "Parafuso | 10,00", "Porca | 5,00",
                                 "Ordem Compra No: | 2024/2",
                                 "Ordem Compra No: | 2024/3", "Arruela | 7,50",
                                 "Itens: | 22,50"}));
}

struct EmptyCase {
    bool printIfEmpty;
    int pages;
};

class EmptyData : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyData, PrintsNothingOrTheFrameWithoutDetail)
{
    MemoryRows rows({"N"});
    Report r;
    r.data = &rows;
    r.printIfEmpty = GetParam().printIfEmpty;
    fixtures::frame(r, "Vazio");
    r.detail.addText({0, 0, 30, 5}, "N");
    Document d = r.render();
    ASSERT_EQ(d.pageCount(), GetParam().pages);
    EXPECT_TRUE(d.placements("Detail").empty());
    // With no pages there is no page 0 to read lines from. With printIfEmpty the one page carries
    // title and footer but no detail line.
    if (d.pageCount()) {
        EXPECT_EQ(d.lines(0), (QStringList{"Vazio", "1 de 1 | Pag.: 1"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyData, ::testing::Values(EmptyCase{false, 0}, EmptyCase{true, 1}));

TEST(ReportLayout, ValuesPrintWithTheirFormatsSystemDataAndCheckBoxes)
{
    MemoryRows rows({"VALOR", "DATA", "FLAG", "TEXTO"});
    rows.setDisplayFormat("VALOR", ",0.00");
    // The null TEXTO prints no text at all, so this row's line has two parts and not three. Of the
    // flags, "S" is checked and the 0 of the next row is not.
    rows.addRow({1234.5, QDate(2024, 3, 5), "S", QVariant()});
    rows.addRow({-7.0, QDateTime(QDate(2024, 12, 31), QTime(23, 59)), 0, "x"});
    Report r;
    r.data = &rows;
    // A fixed print time keeps the emission line repeatable. It prints hours and minutes without
    // the seconds, while the DATA column drops the 23:59 of its second row.
    r.printTime = QDateTime(QDate(2025, 1, 2), QTime(14, 7, 30));
    r.detail.height = 5;
    r.detail.addText({0, 0, 30, 5}, "VALOR", {}, {}, Qt::AlignRight);   // the field's own format
    r.detail.addText({40, 0, 30, 5}, "DATA");
    r.detail.addText({80, 0, 30, 5}, "TEXTO");
    r.detail.add<CheckBox>({120, 0, 4, 4}).field = "FLAG";
    auto& emission = r.summary.add<SysData>({0, 0, 60, 5});
    emission.what = SysData::What::DateTime;
    emission.prefix = "Emissão: ";
    r.summary.height = 5;
    Document d = r.render();
    EXPECT_EQ(d.lines(0), (QStringList{"1.234,50 | 05/03/2024", "-7,00 | 31/12/2024 | x", "Emissão: 02/01/2025 14:07"}));
    std::vector<bool> boxes;
    for (const auto& c : d.pages[0].commands) {
        if (c.type == DrawCommand::Type::CheckBox) boxes.push_back(c.checked);
        // The alignment must reach the draw command, as the text alone does not show it.
        if (c.text == "1.234,50") {
            EXPECT_EQ(c.alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        }
    }
    EXPECT_EQ(boxes, (std::vector<bool>{true, false}));
}

namespace {

// Takes texts in drawing order, so a streamed page can be compared with Document::texts() of the
// same page.
QStringList textsOf(const Page& p)
{
    QStringList out;
    for (const DrawCommand& c : p.commands)
        if (c.type == DrawCommand::Type::Text) out << c.text;
    return out;
}

// Groups kept together, a memo split over pages and no footer on the last page: every way a page is
// taken back or changed after it was begun.
void streamedSample(Report& r, MemoryRows& rows, bool pageTotal)
{
    rows.setColumns({"GRP", "N", "OBS"});
    // Seventeen rows make a group, so 240 rows give 14 full groups and a fifteenth of two. Rows 7,
    // 57, 107, 157 and 207 carry the long memo; the others have an empty one.
    for (int i = 1; i <= 240; ++i)
        rows.addRow({QString("Grupo %1").arg((i - 1) / 17 + 1), i, i % 50 == 7 ? QString("texto comprido ").repeated(120) : QString()});
    r.data = &rows;
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = 10;
    r.pageHeader.height = 10;
    r.pageHeader.addLabel({0, 0, 190, 8}, "Streamed", {"Arial", 12, true});
    r.detail.height = 5;
    r.detail.addText({0, 0, 30, 5}, "N");
    DBText& obs = r.detail.addText({40, 0, 120, 5}, "OBS", {}, {"Arial", 8});
    obs.wordWrap = obs.stretch = true;
    Group& g = r.addGroup("Grupo", "GRP");
    g.keepTogether = true;
    g.header.height = 6;
    g.header.addText({0, 0, 80, 5}, "GRP");
    r.pageFooter.height = 10;
    // Whether a page is the last is known only once it is clear that nothing follows, so its
    // footer cannot be settled when its rows end.
    r.pageFooter.printOnLastPage = false;
    auto& page = r.pageFooter.add<SysData>({150, 2, 40, 5});
    // A page number is known at once, but "n de m" needs the final page count; the test expects
    // the pages to be handed over at different times for the two.
    page.what = pageTotal ? SysData::What::PageNofM : SysData::What::PageNumber;
}

} // namespace

TEST(ReportLayout, StreamedPagesAreTheDocumentsPagesHandedOverOnceFinal)
{
    for (bool pageTotal : {false, true}) {
        SCOPED_TRACE(pageTotal ? "with the page total" : "without the page total");
        MemoryRows rows;
        Report r;
        streamedSample(r, rows, pageTotal);
        const Document whole = r.render();
        // Enough pages for the check on early delivery to mean something.
        ASSERT_GE(whole.pageCount(), 6);

        std::vector<QStringList> streamed;
        std::vector<int> rowWhenHanded;
        // The same report is rendered a second time, now handing each page to the callback and
        // returning the page count, so it has to read the rows from the start again.
        const int pages = r.render([&](const Page& p) {
            streamed.push_back(textsOf(p));
            // Notes how far reading had got when the page was handed over; past the last row it
            // stores 241, one more than any row number.
            rowWhenHanded.push_back(rows.eof() ? rows.rowCount() + 1 : rows.recNo());
        });
        ASSERT_EQ(pages, whole.pageCount());
        ASSERT_EQ(int(streamed.size()), pages);
        for (int i = 0; i < pages; ++i) EXPECT_EQ(streamed[size_t(i)], whole.texts(i)) << "page " << i + 1;
        if (pageTotal) {
            // The total is only known at the end: the pages wait for it.
            EXPECT_EQ(rowWhenHanded.front(), rowWhenHanded.back());
            EXPECT_TRUE(streamed.front().contains(QString("1 de %1").arg(pages)));
        } else {
            // The first page leaves while most rows are still unread.
            EXPECT_LT(rowWhenHanded.front(), rows.rowCount() / 4);
        }
    }
}
