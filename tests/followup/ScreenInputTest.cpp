// The overview and the detail as a person uses them: keys, clicks and focus moves on the real screens,
// offscreen, over the small ERP database of the fixture.
#include "FollowUpFixture.h"
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/screens/U_Follow_Up.h"
#include "followup/screens/U_Justificativa_Baixa_Ordem.h"
#include "framework/NumEdit.h"
#include "framework/U_PesquisaGlobal2.h"
#include "platform/db/Field.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QueryModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/ToolButton.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace followuptest;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString, which these macros open when Qt was built with one. With it, a failed
// comparison prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Key presses go to the focus widget, which is null until a window of the application is active,
// so every screen goes through here before its first key. The assertion leaves only this helper:
// on a timeout the test is marked failed but the caller carries on.
void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Null while no widget of the application has the focus, which is why the typing helpers assert it
// before they send a key.
QWidget* focused() { return QApplication::focusWidget(); }

// A closed modal window hands the activation back to the window under it, as the window system does.
void backTo(QWidget& w)
{
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

// Runs act inside the next modal loop, with its window active.
void whenModal(std::function<void(QWidget*)> act)
{
    // Must be called before the action that opens the dialog, since that action blocks until the
    // dialog closes; the zero timer then fires inside the dialog's own event loop. act is copied
    // because the parameter is gone by then. It has to end with the dialog closed, or the blocked
    // call does not return.
    QTimer::singleShot(0, [act] {
        QWidget* d = QApplication::activeModalWidget();
        // Null when the action opened no modal window: the timer then fires in a later round of
        // the ordinary loop and the test fails here.
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        act(d);
    });
}

// One key at a time into whatever has the focus, the event loop running in between, as typing arrives.
void type(const QString& keys)
{
    // The focus is read again for each key, since a key may move it, for example into a cell's
    // editor. Texts have to stay within Latin-1: toLatin1 turns other characters into 0.
    for (QChar c : keys) {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), c.toLatin1());
        QTest::qWait(1);
    }
}

void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The key may close the widget or move the focus, so callers read focused() again afterwards
    // instead of keeping the old pointer.
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), key, mods);
    QApplication::processEvents();
}

void clickCell(ui::TableView* view, int row, int column)
{
    // Row and column are positions in the view, not record numbers of the query; rowOf()
    // translates. visualRect answers in viewport coordinates, so the click goes to the viewport
    // and not to the view.
    const QRect r = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
}

class Overview : public FollowUpFixture {
protected:
    void SetUp() override
    {
        // The database has to stand before the screen is built, and TearDown drops the screen
        // first for the same reason.
        FollowUpFixture::SetUp();
        screen = std::make_unique<TF_Follow_Up>();
        activate(*screen);
    }
    void TearDown() override
    {
        screen.reset();
        FollowUpFixture::TearDown();
    }
    std::unique_ptr<TF_Follow_Up> screen;
};

// The check box is a stop on the way only because supplier 105 was entered before it: with no
// supplier it is disabled and cannot take the focus. The material stays empty, so the query is
// narrowed by the supplier alone and gives one row.
TEST_F(Overview, EnterWalksTheFiltersAndF9RunsTheQuery)
{
    ASSERT_EQ(focused(), screen->DBLookupComboBox1);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), screen->Edit1);
    type(QStringLiteral("105"));
    press(Qt::Key_Return);   // leaving the supplier looks its name up
    EXPECT_EQ(screen->Label2->text(), QStringLiteral("Epsilon"));
    EXPECT_EQ(focused(), screen->CheckBox1);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), screen->edtMaterial);

    press(Qt::Key_F9);
    ASSERT_TRUE(screen->Q_Principal.active());
    EXPECT_EQ(screen->Q_Principal.recordCount(), 1);
    EXPECT_EQ(screen->Q_Principal.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asInteger(), 105);
    EXPECT_TRUE(screen->b_detalhe->isEnabled());
    EXPECT_EQ(focused(), screen->edtMaterial) << "the query leaves the focus where it was";
}

TEST_F(Overview, F3OpensTheSupplierLookupAndTheChoiceComesBack)
{
    screen->Edit1->setFocus();
    // Each Return acts on what the one before it left: the first runs the search and moves the
    // focus to the rows, the second accepts the current row. The count of 1 in between makes sure
    // that row is the one searched for.
    whenModal([](QWidget* dialog) {
        auto* lookup = qobject_cast<TF_PesquisaGlobal2*>(dialog);
        ASSERT_NE(lookup, nullptr);
        ASSERT_EQ(focused(), lookup->Word_Search);
        type(QStringLiteral("Alpha RJ"));
        press(Qt::Key_Return);   // searches and puts the focus in the rows
        ASSERT_EQ(lookup->Query.recordCount(), 1);
        press(Qt::Key_Return);   // takes the row
    });
    // Comes back only when the lookup has closed, so the checks below see the finished choice.
    press(Qt::Key_F3);
    backTo(*screen);
    // A chosen supplier has to leave the same state as a typed one: code, name and the enabled
    // check box.
    EXPECT_EQ(screen->Edit1->Value(), 101);
    EXPECT_EQ(screen->Label2->text(), QStringLiteral("Alpha RJ"));
    EXPECT_TRUE(screen->CheckBox1->isEnabled());
    EXPECT_EQ(focused(), screen->Edit1) << "back where F3 was pressed";

    whenModal([](QWidget*) { press(Qt::Key_Escape); });   // a cancelled lookup changes nothing
    press(Qt::Key_F3);
    backTo(*screen);
    EXPECT_EQ(screen->Edit1->Value(), 101);
    EXPECT_EQ(focused(), screen->Edit1);
}

TEST_F(Overview, AnUnknownMaterialKeepsTheFocusInItsEdit)
{
    ui::ScriptedMessages messages;
    screen->edtMaterial->setFocus();
    type(QStringLiteral("99"));
    press(Qt::Key_Tab);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Material não Cadastrado no Sistema!")});
    EXPECT_EQ(focused(), screen->edtMaterial);
    // The clearing matters for the next step too: 20 typed behind a 99 left in the edit would read
    // 9920.
    EXPECT_EQ(screen->edtMaterial->Value(), 0) << "the unknown code is cleared";

    // The texts add up over the life of the object, so the first refusal would still be counted
    // below.
    messages.clear();
    type(QStringLiteral("20"));
    press(Qt::Key_Tab);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(screen->lblDescMaterial->text(), QStringLiteral("Porca"));
    EXPECT_NE(focused(), screen->edtMaterial);
}

TEST_F(Overview, PopupMenuStartsWithTheQueryOnF9AndHeadersAreBold)
{
    // sendEvent returns with the menu still open, so it can be fetched as the active popup and
    // clicked like any other widget.
    QContextMenuEvent menuAt(QContextMenuEvent::Mouse, QPoint(20, 20), screen->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(screen->cxGrid1DBBandedTableView1->viewport(), &menuAt);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // value(0) gives null for an empty menu, which the next assertion reports, where at(0) would
    // be out of range.
    QAction* first = menu->actions().value(0);
    ASSERT_EQ(first, screen->ExecutarConsulta1);
    EXPECT_EQ(first->text(), QStringLiteral("Executar Consulta"));
    EXPECT_EQ(first->shortcut(), QKeySequence(Qt::Key_F9));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
    QApplication::processEvents();
    ASSERT_TRUE(screen->Q_Principal.active());
    // No filter is set here, so more suppliers come back than the single one of the F9 test above.
    EXPECT_GT(screen->Q_Principal.recordCount(), 1);

    EXPECT_TRUE(screen->cxGrid1DBBandedTableView1->horizontalHeader()->font().bold());
}

// The detail of supplier 105 over its default period, shown as the overview shows it.
class Detail : public FollowUpFixture {
protected:
    void SetUp() override
    {
        // The order counts: the overview is filtered to 105 and queried before the detail opens
        // from it, true asks for the default period, and the items are loaded once the order list
        // exists. The window is activated last so that the grid can take the focus.
        FollowUpFixture::SetUp();
        overview = std::make_unique<TF_Follow_Up>();
        overview->Edit1->setText(QStringLiteral("105"));
        overview->b_executaClick();
        detail = new TF_Detalhe_Follow_up(*overview);
        F_Detalhe_Follow_up = detail;
        overview->OpenFornecedor(*detail, true);
        detail->loadItemsOfFirstOrder();
        activate(*detail);
        view = detail->cxGrid3DBTableView1;
        view->setFocus();
    }
    void TearDown() override
    {
        // The global is cleared before the object goes, so that it never points at a deleted
        // screen. The detail goes before the overview because it was built on a reference to it.
        F_Detalhe_Follow_up = nullptr;
        delete detail;
        overview.reset();
        FollowUpFixture::TearDown();
    }
    // The grid row of an order of the list (-1 when not listed).
    int rowOf(int number)
    {
        // Reads by record number and does not step the query with next(). The record found is then
        // turned into the grid's own row, which need not be the same number. Callers check for -1
        // before they click.
        db::Query& q = detail->Q_Fornecedor;
        const int field = q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index();
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.valueAt(r, field).toInt() == number)
                return view->queryModel()->viewRowOf(r);
        return -1;
    }
    // The field must have a column in this grid, as the result is dereferenced at once.
    int columnOf(const char* field) { return view->columnByField(QString::fromLatin1(field))->index; }
    // Reads the query's current record, so after a click it tells whether the grid took the query
    // along.
    int currentOrder() { return detail->Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger(); }

    std::unique_ptr<TF_Follow_Up> overview;
    TF_Detalhe_Follow_up* detail = nullptr;
    ui::TableView* view = nullptr;
};

TEST_F(Detail, ADateTypedIntoTheExpectedDeliveryCellIsWrittenAtOnce)
{
    ui::ScriptedMessages messages;
    const int row = rowOf(10);
    ASSERT_GE(row, 0);
    clickCell(view, row, columnOf("PREVISAO_ENTREGA"));
    ASSERT_EQ(currentOrder(), 10);
    // Only digits are typed and the editor supplies the separators: 20122026 becomes 20/12/2026.
    // The check below reads the table and not the grid, so it sees what was really written.
    type(QStringLiteral("20122026"));
    press(Qt::Key_Return);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(text("SELECT CAST(PREVISAO_ENTREGA AS INTEGER) FROM ORVIK_MAT__ORDEM_COMPRA"
                   " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 10"),
              QString::number(day(2026, 12, 20)));
}

// Esc in a grid undoes what the grid holds before it reaches the screen: a half-typed date is refused when
// the cell is left and keeps the focus; Esc then drops it without a word, and only an Esc with nothing left
// to undo closes the detail.
TEST_F(Detail, EscDropsTheCellsEditBeforeItClosesTheScreen)
{
    ui::ScriptedMessages messages;
    const QString stored = QStringLiteral("SELECT CAST(PREVISAO_ENTREGA AS INTEGER) FROM ORVIK_MAT__ORDEM_COMPRA"
                                          " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 10");
    const QString before = text(stored);
    const int row = rowOf(10);
    ASSERT_GE(row, 0);
    clickCell(view, row, columnOf("PREVISAO_ENTREGA"));
    // Four digits fill day and month and leave the year blank, giving '01/01/    ', which is no
    // date.
    type(QStringLiteral("0101"));
    QWidget* editor = focused();
    // A widget is not its own ancestor, so this also proves that the focus is in an editor inside
    // the grid and not on the grid itself.
    ASSERT_TRUE(view->isAncestorOf(editor));
    press(Qt::Key_Tab);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("'01/01/    ' não é uma data válida.")});
    EXPECT_EQ(focused(), editor) << "the focus stays on the cell";

    messages.clear();
    press(Qt::Key_Escape);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(focused(), view);
    EXPECT_EQ(text(stored), before);
    // The grid may still hold something to undo, so one or two more Esc are allowed. The
    // visibility check stops the loop before a key is sent to a closed screen.
    for (int i = 0; i < 2 && detail->isVisible(); ++i)
        press(Qt::Key_Escape);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(text(stored), before);
}

TEST_F(Detail, WriteOffFromTheButtonThroughTheDialogReloadsAndRefocusesTheOrders)
{
    const int row = rowOf(10);
    ASSERT_GE(row, 0);
    clickCell(view, row, columnOf("ORDEM_COMPRA"));
    ASSERT_EQ(detail->SpeedButton1->text(), QStringLiteral("&Baixar Ordem de Compra"));
    ASSERT_TRUE(detail->SpeedButton1->isEnabled());

    ui::ScriptedMessages messages;
    // Capturing by reference works because the click on SpeedButton1 below does not return before
    // this has run and the dialog is closed.
    whenModal([&](QWidget* dialog) {
        auto* justification = qobject_cast<TF_Justificativa_Baixa_Ordem*>(dialog);
        ASSERT_NE(justification, nullptr);
        QTest::mouseClick(justification->B_OK, Qt::LeftButton);   // empty: refused, the dialog stays
        ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("Digite uma Justificativa para a Baixa!")});
        // The refusal has to put the focus back in the edit, or the text typed next would land on
        // the button.
        ASSERT_EQ(focused(), justification->Edit1);
        type(QStringLiteral("sem estoque"));
        QTest::mouseClick(justification->B_OK, Qt::LeftButton);
    });
    QTest::mouseClick(detail->SpeedButton1, Qt::LeftButton);
    backTo(*detail);

    // The text typed in lower case is stored in capitals, next to the user who was logged on.
    EXPECT_EQ(text("SELECT JUSTIFICATIVA_BAIXA || '|' || USUARIO_BAIXA FROM ORVIK_MAT__ORDEM_COMPRA"
                   " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 10"),
              QStringLiteral("SEM ESTOQUE|COMPRADOR"));
    EXPECT_EQ(rowOf(10), -1) << "a written-off order leaves the open and overdue list";
    ASSERT_TRUE(detail->Q_Materiais.active());
    // The items have to follow the order that became current after the reload, not stay with order
    // 10, which is gone from the list.
    EXPECT_EQ(detail->Q_Materiais.fieldByName(QStringLiteral("ORDEM_COMPRA")).asInteger(), currentOrder());
    EXPECT_EQ(focused(), view) << "the keys go to the orders grid again";
}

TEST_F(Detail, ReversalFromTheButtonReopensTheOrder)
{
    // A check box reacts only on its indicator and label, so the click goes near the left edge;
    // the centre of a wide box could miss.
    QTest::mouseClick(detail->ckBaixados, Qt::LeftButton, {}, QPoint(6, detail->ckBaixados->height() / 2));
    ASSERT_TRUE(detail->ckBaixados->isChecked());
    const int row = rowOf(13);
    ASSERT_GE(row, 0);
    clickCell(view, row, columnOf("ORDEM_COMPRA"));
    ASSERT_EQ(currentOrder(), 13);
    ASSERT_EQ(detail->SpeedButton1->text(), QStringLiteral("Cancelar &Baixa"));

    // The reversal asks nothing, so no whenModal is needed here.
    QTest::mouseClick(detail->SpeedButton1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 13"
                   " AND DATA_BAIXA IS NULL AND JUSTIFICATIVA_BAIXA IS NULL"),
              QStringLiteral("1"));
    ASSERT_GE(rowOf(13), 0) << "still listed, now as a pending order";
    // The reload may leave another order current, so the test compares the caption with that
    // order's own write-off date instead of expecting a fixed text.
    EXPECT_EQ(detail->SpeedButton1->text() == QStringLiteral("Cancelar &Baixa"),
              !detail->Q_Fornecedor.fieldByName(QStringLiteral("DATA_BAIXA")).isNull());
}

} // namespace
