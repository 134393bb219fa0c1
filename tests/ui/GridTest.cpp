// Data grid and grid-suite views over real datasets: lazy reading, record sync, cell writes, colouring,
// footer, detail level, new-row line and Enter stepping.
#include "UiFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QueryModel.h"
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using LargeQuery = DbFixture;

// Exercises the grid views against a real SQLite table, so that what a view shows, what the
// dataset holds and what the database stores can be compared. The fixture fills four orders, opens
// an updatable query on them and hands it to a view through a data source. Tests then act on one
// side, with keys, clicks or record moves, and look at the other. An edit travels from the cell
// editor to the dataset's current record and reaches the table when that record is posted. The
// large-query test uses the plain database fixture and its own table.
class GridViews : public DbFixture {
protected:
    void SetUp() override
    {
        // The base opens the database, so it has to run before the first exec.
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE ord (id INTEGER, name TEXT, sel INTEGER, due DATE, valor REAL)"));
        const QDateTime day(QDate(2024, 1, 10), QTime(0, 0));
        // Row i is due on January 10 plus i days and is worth 100.25 times i: row 4 has January 14
        // and 401.00. The expected texts, sums and colours below rest on these numbers.
        for (int i = 1; i <= 4; ++i)
            exec(QStringLiteral("INSERT INTO ord VALUES (:id, :name, 0, :due, :valor)"),
                 {{QStringLiteral("id"), i}, {QStringLiteral("name"), QStringLiteral("ord %1").arg(i)},
                  {QStringLiteral("due"), day.addDays(i)}, {QStringLiteral("valor"), 100.25 * i}});
        // A post runs this statement. Editing the name in row 2 rewrites its four non-key columns
        // where id is 2.
        upd.modifySql = QStringList{QStringLiteral("UPDATE ord SET name = :NAME, sel = :SEL, due = :DUE, valor = :VALOR"),
                                    QStringLiteral(" WHERE id = :OLD_ID")};
        q.setSql(QStringLiteral("SELECT id, name, sel, due, valor FROM ord ORDER BY id"));
        q.setUpdateObject(&upd);
        q.open();
        window.resize(700, 400);
        new QVBoxLayout(&window);
    }

    // Reads through a query of its own, so it sees what was written to the table and not an edit
    // still pending in q. Returns the first column of the first row.
    QVariant stored(const QString& sql)
    {
        db::Query r;
        r.setSql(sql);
        r.open();
        return r.field(0).value();
    }

    // Adding the view to the layout makes the window its parent and owner. The view therefore
    // lives until the fixture goes, longer than the locals of the test that placed it.
    template <class V>
    V* place(V* v)
    {
        window.layout()->addWidget(v);
        showActive(window);
        return v;
    }

    // The order matters: members are destroyed in reverse, so the window and its views go first,
    // then the data source, the query and the update object.
    db::UpdateSql upd;
    db::Query q;
    db::DataSource ds{&q};
    QWidget window;
};

} // namespace

TEST_F(LargeQuery, DataGridShowsFirstScreenOfALargeQueryWithoutReadingItAll)
{
    // One recursive insert through the engine makes 100000 rows, far more than a screen can show.
    rawExec("CREATE TABLE big (id INTEGER, name TEXT);"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000)"
            " INSERT INTO big SELECT x, 'row ' || x FROM c;");
    db::Query big;
    big.setSql(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
    big.open();
    db::DataSource ds(&big);
    QWidget w;
    w.resize(500, 400);
    auto* grid = new ui::DataGrid(&w);
    // This window has no layout, so the grid needs its size set by hand.
    grid->resize(500, 400);
    grid->setDataSource(&ds);
    showActive(w);
    QApplication::processEvents();

    // The bounds are loose on purpose: enough rows to fill a screen, yet under one percent of the
    // table fetched.
    EXPECT_GT(grid->model()->rowCount(), 10);
    EXPECT_LT(big.fetchedCount(), 1000);
    EXPECT_FALSE(big.fetchedAll());
    // Index 2 is the third row, and ids start at 1, hence row 3.
    EXPECT_EQ(grid->model()->data(grid->model()->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("row 3"));

    // Scrolling to the end of what is shown reads the next batch, not everything.
    const int before = big.fetchedCount();
    // Gives the scroll bar time to take its range from the rows read so far; with a maximum of 0
    // the next step would scroll nothing.
    QTest::qWait(20);
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(big.fetchedCount(), before);
    EXPECT_LT(big.fetchedCount(), 5000);

    // Moving the dataset far away makes the grid follow it.
    big.setRecNo(20000);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 19999);
}

TEST_F(GridViews, CurrentRowFollowsTheDatasetBothWays)
{
    auto* grid = place(new ui::DataGrid);
    grid->setDataSource(&ds);
    q.setRecNo(3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // Choosing a cell moves the dataset to its row and also picks the field: column 1 is NAME,
    // second in the SELECT.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(grid->selectedField()->fieldName().toUpper(), QStringLiteral("NAME"));
}

TEST_F(GridViews, DataGridColumnsTitleClickAndInlineEditWrittenWhenTheRowIsLeft)
{
    auto* grid = place(new ui::DataGrid);
    grid->addColumn(QStringLiteral("ID"), QStringLiteral("Código"));
    grid->addColumn(QStringLiteral("NAME"), QStringLiteral("Nome"));
    // Only this column is read-only, which the missing editable flag on its cells confirms below.
    grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor")).readOnly = true;
    grid->setDataSource(&ds);
    // The format is set on the field after the grid is attached, and the cell still follows it: 4
    // times 100.25 shows as 401,00, with a decimal comma.
    q.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral(",0.00");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(grid->model()->data(grid->model()->index(3, 2), Qt::DisplayRole).toString(), QStringLiteral("401,00"));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 2)) & Qt::ItemIsEditable);

    QString clicked;
    QObject::connect(grid, &ui::DataGrid::titleClick, [&](ui::Column& c) { clicked = c.fieldName; });
    QHeaderView* h = grid->horizontalHeader();
    // Five pixels inside the second section is clear of the border used for resizing. The event
    // goes to the viewport, where a header receives its mouse input.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(clicked, QStringLiteral("NAME"));

    grid->setCurrentIndex(grid->model()->index(1, 1));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("changed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();   // the editor commits after its key
    EXPECT_EQ(q.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("changed"));
    // Return commits the text to the record buffer only. The dataset stays in Edit and the table
    // still holds the old name until the row is left.
    EXPECT_EQ(q.state(), db::DataSetState::Edit);
    EXPECT_EQ(stored(QStringLiteral("SELECT name FROM ord WHERE id = 2")).toString(), QStringLiteral("ord 2"));
    grid->setCurrentIndex(grid->model()->index(2, 1));   // leaving the row posts it
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_EQ(stored(QStringLiteral("SELECT name FROM ord WHERE id = 2")).toString(), QStringLiteral("changed"));
}

// Unlike the text column of the previous test, these two editors post as soon as their value is
// committed, so the dataset is back in Browse without a change of row.
TEST_F(GridViews, CheckBoxAndDateColumnsPostAtOnce)
{
    auto* view = place(new ui::TableView);
    view->addColumn(QStringLiteral("SEL"), {}, ui::Column::Editor::CheckBox);
    view->addColumn(QStringLiteral("NAME"), QStringLiteral("Nome"));
    view->addColumn(QStringLiteral("DUE"), QStringLiteral("Prev. Entrega"), ui::Column::Editor::Date);
    view->setDataSource(&ds);

    view->setFocus();
    view->setCurrentIndex(view->model()->index(2, 0));
    // Space toggles the box of the third row from 0 to 1, and the new value is already in the
    // table when the key returns.
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_EQ(stored(QStringLiteral("SELECT sel FROM ord WHERE id = 3")).toInt(), 1);
    EXPECT_EQ(view->model()->data(view->model()->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    view->setCurrentIndex(view->model()->index(1, 2));
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = view->findChild<ui::DateEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Only digits are typed, day first: 15032024 becomes March 15, 2024.
    QTest::keyClicks(editor, QStringLiteral("15032024"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    db::Query r;
    r.setSql(QStringLiteral("SELECT due FROM ord WHERE id = 2"));
    r.open();
    EXPECT_EQ(r.field(0).asDateTime().date(), QDate(2024, 3, 15));
    // Enter after the last column wrapped to the next row's first column.
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(view->currentIndex().column(), 0);
}

// A hidden column keeps its index, so Enter goes from column 0 straight to 2. The next Enter finds
// no visible column left and goes to column 0 of row 1, taking the dataset to record 2.
TEST_F(GridViews, EnterStepsThroughCellsAndWrapsToTheNextRow)
{
    auto* view = place(new ui::TableView);
    view->addColumn(QStringLiteral("ID"));
    view->addColumn(QStringLiteral("NAME")).visible = false;
    view->addColumn(QStringLiteral("VALOR"));
    view->setDataSource(&ds);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().column(), 2) << "hidden columns are skipped";
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(view->currentIndex().column(), 0);
    EXPECT_EQ(q.recNo(), 2);
}

TEST_F(GridViews, ColouringCallbackDecidesEachCellsColours)
{
    auto* view = place(new ui::TableView);
    view->addColumn(QStringLiteral("NAME"));
    view->addColumn(QStringLiteral("VALOR")).background = ui::colors::lightYellow();
    view->setDataSource(&ds);
    const QColor magenta(255, 0, 255);
    view->onCustomDrawCell = [&](int row, ui::Column& c, ui::CellStyle& st) {
        // Leaving early keeps the selection colours of the current row whatever its value.
        if (st.selected)
            return;
        // Looks up the value by row without moving the dataset, since the view may ask about any
        // row while another is current. Rows 3 and 4, with 300.75 and 401.00, pass the limit.
        if (q.valueAt(row, q.fieldByName(QStringLiteral("VALOR")).index()).toDouble() > 250) {
            st.text = Qt::red;
            if (c.fieldName == QStringLiteral("NAME"))
                st.background = magenta;
        }
    };
    // Makes row 0 the selected one, so that row 3 is open to the callback.
    q.setRecNo(1);
    EXPECT_EQ(view->cellStyle(3, 0).background, magenta);
    EXPECT_EQ(view->cellStyle(3, 1).text, QColor(Qt::red));
    // The callback sets only the text here, so the background of the column itself remains.
    EXPECT_EQ(view->cellStyle(3, 1).background, ui::colors::lightYellow());
    EXPECT_EQ(view->cellStyle(1, 0).text, view->palette().color(QPalette::Text));
    EXPECT_TRUE(view->cellStyle(0, 0).selected);

    // And it is what gets painted.
    QApplication::processEvents();
    const QImage img = view->grab().toImage();
    QRect cell = view->visualRect(view->model()->index(3, 0));
    // The cell rectangle is in viewport coordinates but the image covers the whole view, headers
    // included, so the point has to be mapped. Near the right edge it should hit background and
    // not letters.
    const QPoint probe = view->viewport()->mapTo(view, QPoint(cell.right() - 3, cell.center().y()));
    EXPECT_EQ(img.pixelColor(probe), magenta);
}

TEST_F(GridViews, FooterSummariesFollowTheRows)
{
    auto* view = place(new ui::BandedTableView);
    const int totals = view->addBand(QStringLiteral("Total Ordens Compra"));
    view->addColumn(0, QStringLiteral("NAME"), QStringLiteral("Nome"));
    ui::Column& count = view->addColumn(totals, QStringLiteral("ID"), QStringLiteral("Qtde"));
    ui::Column& sum = view->addColumn(totals, QStringLiteral("VALOR"), QStringLiteral("Valor Total"));
    count.summary = ui::SummaryKind::Count;
    // The text before the number format is kept as it stands: a count of 4 becomes Total:4.
    count.summaryFormat = QStringLiteral("Total:,0");
    sum.summary = ui::SummaryKind::Sum;
    sum.summaryFormat = QStringLiteral(",0.00");
    view->setFooterVisible(true);
    view->setDataSource(&ds);
    // The argument is a column index, not a band index: column 2 lies in the totals band.
    EXPECT_EQ(view->bandCaptionOf(2), QStringLiteral("Total Ordens Compra"));
    EXPECT_EQ(view->summaryText(1), QStringLiteral("Total:4"));
    // 100.25 times (1 + 2 + 3 + 4) is 1002.50.
    EXPECT_EQ(view->summaryText(2), QStringLiteral("1.002,50"));
    q.setRecNo(4);
    q.edit();
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(1000.5);
    q.post();
    // Row 4 goes from 401.00 to 1000.50, so the sum grows by 599.50 to 1602.00. The post alone
    // must refresh the footer.
    EXPECT_EQ(view->summaryText(2), QStringLiteral("1.602,00"));
    ui::Column& avg = view->column(2);
    avg.summary = ui::SummaryKind::Average;
    // Changing the kind on an attached view takes effect at the next reading; 1602 over 4 rows is
    // 400.5.
    EXPECT_DOUBLE_EQ(view->summaryValue(2), 1602.0 / 4);
}

TEST_F(GridViews, DetailLevelShowsTheExpandedRowsChildrenAndNewRowsGetTheMasterKey)
{
    exec(QStringLiteral("CREATE TABLE entrega (id INTEGER, id_ord INTEGER, qtd REAL)"));
    // Order 1 gets two deliveries and order 2 gets one, so the detail row count tells which order
    // is expanded.
    for (auto [id, ord, qtd] : {std::tuple{1, 1, 4.0}, {2, 1, 5.0}, {3, 2, 7.0}})
        exec(QStringLiteral("INSERT INTO entrega VALUES (:a, :b, :c)"),
             {{QStringLiteral("a"), id}, {QStringLiteral("b"), ord}, {QStringLiteral("c"), qtd}});
    db::UpdateSql dupd;
    // Inserting is the one change this test posts to the detail, so no other statement is given.
    dupd.insertSql = QStringList{QStringLiteral("INSERT INTO entrega VALUES (:ID, :ID_ORD, :QTD)")};
    db::Query dq;
    dq.setSql(QStringLiteral("SELECT id, id_ord, qtd FROM entrega ORDER BY id_ord"));
    dq.setUpdateObject(&dupd);
    dq.open();
    db::DataSource dds(&dq);

    auto* grid = place(new ui::Grid);
    auto* master = grid->createView<ui::TableView>();
    master->addColumn(QStringLiteral("ID"));
    master->addColumn(QStringLiteral("NAME"));
    master->setDataSource(&ds);
    auto* detail = new ui::TableView;
    detail->addColumn(QStringLiteral("QTD"), QStringLiteral("Quantidade"));
    detail->setDataSource(&dds);
    detail->setNewItemRow(true, QStringLiteral("Clique aqui para incluir um novo registro"));
    // Links the two levels: the detail shows the rows whose ID_ORD equals the ID of the expanded
    // master row.
    master->setDetail(detail, QStringLiteral("ID"), QStringLiteral("ID_ORD"));

    master->expand(0);
    QApplication::processEvents();
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(master->model()->rowCount(), 5) << "four rows and the detail row";
    EXPECT_EQ(detail->model()->rowCount(), 3) << "two deliveries and the new-row line";
    EXPECT_EQ(detail->model()->data(detail->model()->index(2, 0), Qt::DisplayRole).toString(),
              QStringLiteral("Clique aqui para incluir um novo registro"));
    // The rows under the expanded one moved down by the detail row.
    EXPECT_EQ(master->model()->data(master->model()->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("ord 2"));

    // The argument counts records, not displayed rows: 1 means order 2, although the detail row
    // stood at that position. The earlier expansion is replaced, leaving one delivery and the
    // new-row line.
    master->expand(1);
    EXPECT_EQ(detail->model()->rowCount(), 2);
    EXPECT_EQ(detail->model()->data(detail->model()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("7"));

    // Focusing the new-row line starts a record that belongs to the expanded master row.
    detail->setFocus();
    detail->setCurrentIndex(detail->model()->index(1, 0));
    EXPECT_EQ(dq.state(), db::DataSetState::Insert);
    EXPECT_EQ(dq.fieldByName(QStringLiteral("ID_ORD")).asInteger(), 2);
    // ID_ORD is left alone here, so the 2 found in the table afterwards can only come from the
    // expanded master row.
    dq.fieldByName(QStringLiteral("ID")).setAsInteger(9);
    dq.fieldByName(QStringLiteral("QTD")).setAsFloat(1.5);
    dq.post();
    // The old delivery, the one just posted, and the new-row line.
    EXPECT_EQ(detail->model()->rowCount(), 3);
    EXPECT_EQ(stored(QStringLiteral("SELECT id_ord FROM entrega WHERE id = 9")).toInt(), 2);
    EXPECT_EQ(grid->focusedView(), detail);

    master->collapse();
    EXPECT_FALSE(detail->isVisible());
    EXPECT_EQ(master->model()->rowCount(), 4);
}

TEST_F(GridViews, DataSourceDestroyedBeforeTheGridIsForgotten)
{
    auto* view = place(new ui::TableView);
    {
        db::DataSource shortLived(&q);
        view->setDataSource(&shortLived);
        EXPECT_EQ(view->model()->rowCount(), 4);
    }
    // Closing and opening makes the dataset send its notifications once the data source is gone,
    // and the view must not rely on it any more.
    q.close();
    q.open();
    EXPECT_EQ(view->dataSource(), nullptr);
    delete view;   // must not touch the destroyed data source
}

TEST_F(GridViews, EllipsisButtonOfAColumnCallsItsHandlerWithTheRowCurrent)
{
    auto* view = place(new ui::TableView);
    view->addColumn(QStringLiteral("ID"));
    ui::Column& obs = view->addColumn(QStringLiteral("NAME"), QStringLiteral("Observação"), ui::Column::Editor::Ellipsis);
    // Wide enough to keep the button at the right and the text at the left well apart for the two
    // clicks.
    view->setColumnWidth(1, 160);
    view->setDataSource(&ds);
    QStringList clicked;
    // Reads the dataset's current record, so it yields ord 3 only if the click moved the dataset
    // before the handler ran.
    obs.onButtonClick = [&](ui::Column&) { clicked << q.fieldByName(QStringLiteral("NAME")).asString(); };
    EXPECT_FALSE(view->model()->flags(view->model()->index(0, 1)) & Qt::ItemIsEditable);
    QApplication::processEvents();
    const QRect cell = view->visualRect(view->model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    // A click on the text part must not count as a button click; the list keeps a single entry.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("ord 3")});
}

TEST_F(GridViews, FocusedRecordChangedFiresOnMovesAndOnReopen)
{
    auto* view = place(new ui::TableView);
    view->setDataSource(&ds);
    QList<int> rows;
    QObject listening;   // the view outlives this test's locals: the connection must not
    QObject::connect(view, &ui::TableView::focusedRecordChanged, &listening, [&](int row) { rows << row; });
    q.setRecNo(3);
    view->setCurrentIndex(view->model()->index(1, 0));
    q.setRecNo(2);   // already there: nothing new
    // The signal carries rows counted from 0: record 3 gives 2, and the cell chosen next gives 1.
    EXPECT_EQ(rows, (QList<int>{2, 1}));
    rows.clear();
    q.close();
    q.open();
    // Closing reports -1, for no record, and opening again reports the first row.
    EXPECT_EQ(rows, (QList<int>{-1, 0}));
}

// Types into whatever has the focus, one key at a time with the event loop running in between, as a
// person's typing arrives.
static void typeLikeAPerson(const QString& keys)
{
    for (QChar c : keys) {
        // Looked up again for every key, because the first one opens an editor that takes the
        // focus from the grid.
        QWidget* target = QApplication::focusWidget();
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
        QTest::qWait(1);
    }
}

TEST_F(GridViews, TypingIntoAFocusedDateCellStartsItsEditorAtTheFirstPosition)
{
    auto* view = place(new ui::TableView);
    view->addColumn(QStringLiteral("NAME"), QStringLiteral("Nome"));
    view->addColumn(QStringLiteral("DUE"), QStringLiteral("Prev. Entrega"), ui::Column::Editor::Date);
    view->setDataSource(&ds);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 1));
    QApplication::processEvents();

    // Stands in for the message service before any typing, so a complaint about the date would be
    // recorded and not open a box.
    ui::ScriptedMessages messages;
    typeLikeAPerson(QStringLiteral("20122026"));
    auto* editor = view->findChild<ui::DateEdit*>();
    ASSERT_NE(editor, nullptr);
    // All eight digits arrived in order and the first wasn't lost while the editor opened.
    EXPECT_EQ(editor->text(), QStringLiteral("20/12/2026"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT due FROM ord WHERE id = 2")).toDateTime().date(), QDate(2026, 12, 20));
}

TEST_F(GridViews, AutoWidthColumnsShareTheGridsWidthAndFollowItsSize)
{
    auto* view = place(new ui::TableView);
    // The designed widths add up to 1060, more than the window offers at 700 or at 1000, so the
    // columns have to shrink in both checks.
    for (auto [field, width] : {std::pair{"ID", 60}, std::pair{"NAME", 400}, std::pair{"DUE", 300}, std::pair{"VALOR", 300}})
        view->addColumn(QString::fromLatin1(field)).width = width;
    view->setDataSource(&ds);
    view->setColumnAutoWidth(true);
    QApplication::processEvents();

    QHeaderView* h = view->horizontalHeader();
    auto checkFits = [&] {
        const int room = view->viewport()->width();
        EXPECT_EQ(h->sectionViewportPosition(3) + h->sectionSize(3), room);   // the last column ends at the edge
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        // Shares in proportion to the designed widths.
        EXPECT_NEAR(double(h->sectionSize(1)) / h->sectionSize(3), 400.0 / 300.0, 0.05);
        EXPECT_LT(h->sectionSize(0), h->sectionSize(1));
    };
    checkFits();
    window.resize(1000, 400);
    QApplication::processEvents();
    checkFits();
    view->setColumnAutoWidth(false);
    // Sharing the width left the designed one untouched, so it comes back once sharing is off.
    EXPECT_EQ(h->sectionSize(1), 400);
}
