// Future deliveries and the follow-up observation on a real file: the quantity rule on the detail's
// delivery rows, the level under the items driven by keys, the observation dialog, and the commands
// (including several processes adding to one item at once).
#include "FollowUpFixture.h"
#include "followup/data/FutureDeliveries.h"
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/screens/U_Detalhe_Follow_Up_Observacao.h"
#include "followup/screens/U_Follow_Up.h"
#include "framework/NumEdit.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"

#include <QApplication>
#include <QHeaderView>
#include <QProcess>
#include <QDialog>
#include <QTimer>
#include <QtTest/QTest>

using namespace followuptest;

namespace {

// Items of order 2025/10: 10 (10 units of 'Parafuso', deliveries 4 and 5 stored) and 11 (5 units, none).
constexpr int kItem = 10;
// Both ids come from the position of the rows in the fixture's item insert, so a row added above
// them there changes both.
constexpr int kItemWithout = 11;

// Drives the real overview and detail screens over the fixture's file. The screens exist from
// SetUp to TearDown, and a test that needs another user closes them and opens them again.
class Deliveries : public FollowUpFixture {
protected:
    // The base class creates the file first, then the deliveries go in before the screens load
    // anything. They use 9 of the item's 10 units, leaving room for exactly 1. The sequence stands
    // at 200, so new rows get ids from 201 on and cannot collide with 101 and 102.
    void SetUp() override
    {
        FollowUpFixture::SetUp();
        exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA VALUES (101, 10, 4, %1), (102, 10, 5, %2);"
                            "UPDATE ORACLE_SEQUENCES SET LAST_VALUE = 200 WHERE NAME = 'ORVIK_MAT.SQ_ITEM_COMPRA_ENTREGA_FUTURA';")
                 .arg(day(2025, 7, 1))
                 .arg(day(2025, 8, 1)));
        openDetail();
    }
    // The detail of supplier 105 on order 2025/10, as the connected user.
    void openDetail()
    {
        overview = std::make_unique<TF_Follow_Up>();
        overview->Edit1->setText(QStringLiteral("105"));
        overview->b_executaClick();
        detail = new TF_Detalhe_Follow_up(*overview);
        // The screen is also known through this global pointer, so it is set before the orders are
        // opened and cleared again in closeDetail.
        F_Detalhe_Follow_up = detail;
        overview->OpenFornecedor(*detail, true);
        focusOrder(10);
    }
    // The detail was built on a reference to the overview, so it is deleted first. The pointers
    // end up null, which lets TearDown call this again after a test has already closed the
    // screens.
    void closeDetail()
    {
        F_Detalhe_Follow_up = nullptr;
        delete detail;
        detail = nullptr;
        overview.reset();
    }
    // The screens go before the base class clears up, since their queries work on its database.
    void TearDown() override
    {
        closeDetail();
        FollowUpFixture::TearDown();
    }
    void focusOrder(int number)
    {
        // Moves the query itself and then calls the view's handler by hand, as a user's change of
        // row would, so that the detail follows the order. An order that is not listed fails the
        // test and leaves the query at its end.
        db::Query& q = detail->Q_Fornecedor;
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger() == number) {
                detail->cxGrid3DBTableView1FocusedRecordChanged();
                return;
            }
        FAIL() << "order " << number << " not listed";
    }
    // Reads the table and not the screen's dataset, so a row that was not written does not show.
    // Sorting by id puts a new row last: 4 and 5 plus a new 1 give "4.0;5.0;1.0", and an item
    // without deliveries gives an empty string.
    QString storedOf(int item) const
    {
        return rows(QStringLiteral("SELECT QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA"
                                   " WHERE ID_ITEM_COMPRA = %1 ORDER BY ID_ITEM_COMPRA_ENTREGA_FUTURA").arg(item))
            .join(QLatin1Char(';'));
    }
    bool locateDelivery(int id)
    {
        return detail->Q_ItemCompraEntregaFutura.locate({QStringLiteral("ID_ITEM_COMPRA_ENTREGA_FUTURA")}, {id});
    }

    std::unique_ptr<TF_Follow_Up> overview;
    // Owned by the fixture and deleted in closeDetail, unlike the overview, which its unique_ptr
    // frees.
    TF_Detalhe_Follow_up* detail = nullptr;
};

// Runs `act` on the modal dialog once its loop runs; a dialog the act leaves open is closed, so a failure
// never hangs the test.
void whenModal(std::function<void(QWidget*)> act)
{
    // Has to be called before the click that opens the dialog, because that click does not return
    // until the dialog closes. The timer looks every 10 ms and does nothing while no modal window
    // is up.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d)
            return;
        // Stopped before the act, which runs events itself and would otherwise let the timer fire
        // again in the middle of it. The timer is inside its own signal here, so it is freed later
        // and not deleted at once.
        timer->stop();
        timer->deleteLater();
        // Key events and focus need an active window, which the dialog is not sure to be by itself
        // under test.
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        act(d);
        // Also reached when an ASSERT inside the act returned early. Without this the dialog's
        // loop would go on and the click that opened it would never return.
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            d->hide();
            if (auto* dialog = qobject_cast<QDialog*>(d))
                dialog->reject();
        }
    });
    timer->start(10);
}

// One change to an item's deliveries and what must be stored afterwards. The quantity is the row's
// new value and not an increase, and the date shift has no effect on a new row, which gets a fixed
// date.
struct RuleCase {
    const char* name;
    int item;
    int row;            // 0: a new row; else the stored row changed
    double quantity;
    int dateShift;      // days added to the row's date
    bool accepted;
    const char* stored; // the item's quantities afterwards
};

TEST_F(Deliveries, sumPerItemNeverPassesTheOrderedQuantity)
{
    // Reaching the ordered quantity is allowed, passing it is not: 4 + 5 + 1 = 10 is accepted,
    // 10.5 is refused. A changed row counts with its new value in place of its old one, so raising
    // 4 to 6 gives 6 + 5 = 11, while the change of date stays at 9. Counting the old value too
    // would give 13 and refuse it.
    const RuleCase cases[] = {
        {"new row filling the item", kItem, 0, 1, 0, true, "4.0;5.0;1.0"},
        {"new row passing it", kItem, 0, 1.5, 0, false, "4.0;5.0"},
        {"stored row raised past it", kItem, 101, 6, 0, false, "4.0;5.0"},
        {"stored row lowered", kItem, 101, 3, 0, true, "3.0;5.0"},
        {"date changed only", kItem, 101, 4, 10, true, "4.0;5.0"},
        {"full quantity on an item without deliveries", kItemWithout, 0, 5, 0, true, "5.0"},
        {"zero refused", kItemWithout, 0, 0, 0, false, ""},
        {"negative refused", kItem, 102, -1, 0, false, "4.0;5.0"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the screen's own connection: its open lists keep a read snapshot of the file.
        db_->execute(QStringLiteral("DELETE FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA"));
        db_->execute(QStringLiteral("INSERT INTO ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA VALUES (101, 10, 4, TO_DATE('01/07/2025', 'DD/MM/YYYY'))"));
        db_->execute(QStringLiteral("INSERT INTO ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA VALUES (102, 10, 5, TO_DATE('01/08/2025', 'DD/MM/YYYY'))"));
        // The rows were replaced behind the screen's back, so the dataset must load them again
        // before a case looks for 101 or 102.
        detail->reloadFutureDeliveries();
        // Made anew for each case, so the count of messages below covers this case alone.
        ui::ScriptedMessages messages;
        db::Query& q = detail->Q_ItemCompraEntregaFutura;
        // The focused item decides which item an appended row belongs to, as the check after
        // append() shows.
        ASSERT_TRUE(detail->Q_Materiais.locate({QStringLiteral("ID_ITEM_COMPRA")}, {c.item}));
        if (c.row == 0) {
            q.append();
            EXPECT_EQ(q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asInteger(), c.item);
            // Just a lower bound, because the cases share one sequence and a later case gets a
            // higher number than the first.
            EXPECT_GT(q.fieldByName(QStringLiteral("ID_ITEM_COMPRA_ENTREGA_FUTURA")).asInteger(), 200);
            q.fieldByName(QStringLiteral("DATA_ENTREGA")).setAsDateTime(QDateTime(QDate(2025, 9, 1), QTime()));
        } else {
            ASSERT_TRUE(locateDelivery(c.row));
            q.edit();
            const QDateTime when = q.fieldByName(QStringLiteral("DATA_ENTREGA")).asDateTime();
            // With a shift of 0 the row gets its own date back, so the same path serves the cases
            // that change the quantity.
            q.fieldByName(QStringLiteral("DATA_ENTREGA")).setAsDateTime(when.addDays(c.dateShift));
        }
        q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(c.quantity);
        if (c.accepted) {
            // The post writes straight to the table: nothing is left pending, and storedOf below
            // already sees the row.
            q.post();
            EXPECT_TRUE(messages.texts().isEmpty());
            EXPECT_FALSE(q.updatesPending());
        } else {
            // A refusal shows its message first and then throws Abort to stop the post. Which
            // message depends on the quantity: one that is zero or negative gets its own text,
            // before any question of the sum.
            EXPECT_THROW(q.post(), db::Abort);
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_EQ(messages.texts().first(), c.quantity > 0 ? followup::deliveryExceedsMessage()
                                                               : followup::deliveryQuantityMessage());
            EXPECT_NE(q.state(), db::DataSetState::Browse) << "the row stays in edit";
            // Drops the refused row, so the next case starts from a dataset that is not in edit.
            q.cancel();
        }
        EXPECT_EQ(storedOf(c.item), QString::fromLatin1(c.stored));
        if (c.dateShift) {
            // The quantities look the same before and after a change of date, so the date is read
            // by itself. The cast leaves the whole day number: 1 July plus 10 is 11 July.
            EXPECT_EQ(text("SELECT CAST(DATA_ENTREGA AS INTEGER) FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA"
                           " WHERE ID_ITEM_COMPRA_ENTREGA_FUTURA = 101"),
                      QString::number(day(2025, 7, 1) + c.dateShift));
        }
    }
}

// The detail's own write paths keep to the user's rights: without the update and delete rights a stored
// delivery is neither changed (in the grid) nor removed (by the button), with the reason shown; adding one
// needs only the insert right.
TEST_F(Deliveries, aUserWithoutUpdateAndDeleteRightsKeepsTheStoredDeliveries)
{
    // The open screens belong to the first user's connection, so they are closed before the
    // database is opened as another user. That user's row must be stored by then, as its rights
    // come from it.
    closeDetail();
    exec(QStringLiteral("INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS, NO_UPDATE, NO_DELETE) VALUES ('ESTAGIARIO', 1, 1, 1)"));
    open(QStringLiteral("ESTAGIARIO"));
    openDetail();

    QStringList errors;
    // Collects what the guarded calls report. An exception of another type is noted as "?", which
    // then fails the check on the wording. The handler refers to the local list, so the previous
    // one is put back at the end of the test.
    const ui::ErrorHandler previous = ui::setErrorHandler([&](QObject*, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const db::DatabaseError& d) {
            errors << d.message();
        } catch (...) {
            errors << QStringLiteral("?");
        }
    });
    ui::ScriptedMessages messages;
    detail->show();
    QApplication::setActiveWindow(detail);
    QApplication::processEvents();
    db::Query& q = detail->Q_ItemCompraEntregaFutura;
    ASSERT_TRUE(locateDelivery(101));
    q.edit();
    q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(3);
    // False means that the post threw and the handler received the error. The row is still in edit
    // after that, hence the cancel before moving to the next delivery.
    EXPECT_FALSE(ui::guarded([&] { q.post(); }));
    q.cancel();
    ASSERT_TRUE(locateDelivery(102));
    EXPECT_FALSE(ui::guarded([&] { q.remove(); }));
    EXPECT_EQ(storedOf(kItem), "4.0;5.0");
    // Checked with ASSERT because the lines below index the list. The order matters too: the
    // refused change comes first, the refused removal second.
    ASSERT_EQ(errors.size(), 2) << errors.join(u'|').toStdString();
    for (const QString& e : errors)
        EXPECT_TRUE(e.startsWith(QStringLiteral("O usuário ESTAGIARIO não tem permissão para"))) << e.toStdString();
    EXPECT_TRUE(errors[0].contains(QLatin1String("alterar")) && errors[1].contains(QLatin1String("excluir")));

    ASSERT_TRUE(detail->Q_Materiais.locate({QStringLiteral("ID_ITEM_COMPRA")}, {kItemWithout}));
    // The insert right is not withheld from this user, so the same screen still takes a new row
    // and writes it on post.
    QTest::mouseClick(detail->SpeedButton3, Qt::LeftButton);
    q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(2);
    q.post();
    EXPECT_EQ(storedOf(kItemWithout), "2.0");
    ui::setErrorHandler(previous);
}

TEST_F(Deliveries, levelUnderTheItemsDrivenByKeys)
{
    ui::ScriptedMessages messages;
    detail->show();
    QApplication::setActiveWindow(detail);
    QApplication::processEvents();
    ui::TableView* items = detail->cxGrid2DBTableView1;
    ui::TableView* level = detail->cxGrid2DBTableView2;
    items->setFocus();
    // Starts on the first item, which is item 10 with its two stored deliveries. The keys below
    // need both the focus and a current cell in this view.
    items->setCurrentIndex(items->model()->index(0, 1));
    QApplication::processEvents();

    QTest::keyClick(items, Qt::Key_Right);
    EXPECT_EQ(items->expandedRow(), 0);
    EXPECT_TRUE(level->isVisible());
    EXPECT_EQ(level->model()->rowCount(), 3) << "two deliveries and the new-row line";
    EXPECT_EQ(level->newItemRowText(), "Clique aqui para incluir um novo registro");
    QTest::keyClick(items, Qt::Key_Left);
    EXPECT_EQ(items->expandedRow(), -1);
    // Opened again because the steps below click and type inside the level.
    QTest::keyClick(items, Qt::Key_Right);
    QApplication::processEvents();

    // Focusing the new-row line starts a row of the open item; its first cell takes the typing.
    level->setFocus();
    // The new-row line is the last one in the model, here row 2 after the two deliveries.
    const int newLine = level->model()->rowCount() - 1;
    const QRect r = level->visualRect(level->model()->index(newLine, 0));
    // An item view takes its mouse events on the viewport, so the click goes there, to the middle
    // of the cell.
    QTest::mouseClick(level->viewport(), Qt::LeftButton, {}, r.center());
    db::Query& q = detail->Q_ItemCompraEntregaFutura;
    ASSERT_EQ(q.state(), db::DataSetState::Insert);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asInteger(), kItem);
    EXPECT_EQ(level->currentIndex().column(), 0);
    // Typing goes to the cell's editor when the level has one with the focus, else to the view
    // itself.
    QTest::keyClicks(level->focusWidget() ? level->focusWidget() : level, QStringLiteral("1"));
    // The focused widget is asked for at each key, since Enter moves on to another cell and the
    // widget from before may no longer be the one that takes input.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(level->currentIndex().column(), 1) << "Enter moves to the next cell";
    EXPECT_EQ(q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 1) << "the typing went into the first cell";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(level->currentIndex().column(), 0) << "past the last cell back to the first";

    // Closing with the row pending asks; No drops it.
    messages.answer(ui::Button::No);
    detail->close();
    EXPECT_EQ(messages.texts().value(0), "Existem alterações pendentes nos Itens de Compra! Deseja gravar? ");
    EXPECT_EQ(storedOf(kItem), "4.0;5.0");
}

TEST_F(Deliveries, buttonsAddAndRemoveARowWrittenAtOnce)
{
    ui::ScriptedMessages messages;
    detail->show();
    QApplication::setActiveWindow(detail);
    QApplication::processEvents();
    ASSERT_TRUE(detail->Q_Materiais.locate({QStringLiteral("ID_ITEM_COMPRA")}, {kItemWithout}));
    // The button starts a row for the focused item, here the one without deliveries. The test
    // fills in just the quantity before the post.
    QTest::mouseClick(detail->SpeedButton3, Qt::LeftButton);
    db::Query& q = detail->Q_ItemCompraEntregaFutura;
    ASSERT_EQ(q.state(), db::DataSetState::Insert);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asInteger(), kItemWithout);
    q.fieldByName(QStringLiteral("QUANTIDADE")).setAsFloat(2);
    q.post();
    EXPECT_EQ(storedOf(kItemWithout), "2.0");

    // The delivery level has the focus: its focused row goes after Yes.
    detail->cxGrid2DBTableView2->setFocus();
    // Queued ahead of the click, because the question comes up while the click is still being
    // handled.
    messages.answer(ui::Button::Yes);
    QTest::mouseClick(detail->SpeedButton4, Qt::LeftButton);
    // value(0) gives an empty text when nothing was asked, so a missing question fails the
    // comparison and does not index past the end.
    EXPECT_EQ(messages.texts().value(0), "Deseja excluir registro?");
    EXPECT_EQ(storedOf(kItemWithout), "");
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(Deliveries, observationIsStoredWholeAndListedCut)
{
    ui::ScriptedMessages messages;
    QString longText;
    // Runs until the text has at least 300 characters, more than the 250 the list shows, so that
    // the cut can be seen further down.
    for (int i = 0; longText.size() < 300; ++i)
        longText += QStringLiteral("linha %1 ").arg(i);
    detail->show();
    QApplication::setActiveWindow(detail);
    QApplication::processEvents();
    // Registered before the click on the observation button, which blocks while the dialog is
    // open. An ASSERT in here leaves just this function.
    whenModal([&](QWidget* d) {
        auto* dialog = qobject_cast<TF_Detalhe_Follow_Up_Observacao*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->B_Novo->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Editar Observação (Detalhe Follow Up)"));
        dialog->dbMemoObs->setFocus();
        // Selecting everything makes the typed text replace what was there, so the stored text can
        // be compared as a whole.
        dialog->dbMemoObs->selectAll();
        QTest::keyClicks(dialog->dbMemoObs, longText);
        QTest::mouseClick(dialog->B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(detail->btnObservacao, Qt::LeftButton);
    EXPECT_EQ(F_Detalhe_Follow_Up_Observacao, nullptr) << "the dialog is released";
    EXPECT_EQ(text("SELECT OBSERVACAO_FOLLOWUP FROM ORVIK_MAT__ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 10"),
              longText);
    EXPECT_EQ(detail->Q_Fornecedor.fieldByName(QStringLiteral("OBSERVACAO_FOLLOWUP")).asString(), longText)
        << "the list shows the whole new text until it reloads";
    // Opening the supplier again reloads the list from the database, where the text comes back
    // cut. The order is focused anew, as the reload need not keep the row.
    overview->OpenFornecedor(*detail, false);
    focusOrder(10);
    EXPECT_EQ(detail->Q_Fornecedor.fieldByName(QStringLiteral("OBSERVACAO_FOLLOWUP")).asString(), longText.left(250));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
}

struct Result {
    int exitCode = -1;
    QString out, err;
};

// Waits without a time limit. A tool that crashes gives -1, which equals none of the exit codes
// the tests expect, so a crash cannot pass for a refusal.
Result runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FOLLOWUP_CLI), args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs the commands as processes of their own against the fixture's file and checks the tables
// afterwards. No deliveries are stored at the start, so the whole ordered quantity is free.
class DeliveryCommands : public FollowUpFixture {
protected:
    // The options every command here needs; the tests append the action and its values.
    QStringList base(const char* command, const char* user = "COMPRADOR", const char* order = "2025/10") const
    {
        return {QString::fromLatin1(command), "--db", databaseName(), "--user", QString::fromLatin1(user), "--order",
                QString::fromLatin1(order)};
    }
    QString sumOf(int item) const
    {
        return text(QStringLiteral("SELECT SUM(QUANTIDADE) FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA WHERE ID_ITEM_COMPRA = %1").arg(item));
    }
};

TEST_F(DeliveryCommands, addListRemoveUnderTheRule)
{
    // Makes the first new delivery number 201, which the printed text, the listing and the removal
    // below rely on.
    exec(QStringLiteral("UPDATE ORACLE_SEQUENCES SET LAST_VALUE = 200 WHERE NAME = 'ORVIK_MAT.SQ_ITEM_COMPRA_ENTREGA_FUTURA'"));
    Result r = runCli(base("deliveries") + QStringList{"--add", "--item", "10", "--quantity", "7,5", "--date", "01/09/2025"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "entrega futura 201 incluída\n");
    // 7.5 + 3 = 10.5 passes the 10 ordered units, so the command fails and the sum stays at 7.5.
    r = runCli(base("deliveries") + QStringList{"--add", "--item", "10", "--quantity", "3", "--date", "02/09/2025"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(followup::deliveryExceedsMessage())) << r.err.toStdString();
    EXPECT_EQ(sumOf(10), "7.5");

    r = runCli(base("deliveries") + QStringList{"--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();   // header, item 10 with its delivery, item 11 without
    EXPECT_EQ(lines[0], "ID_ITEM_COMPRA,CODIGO_MATERIAL,NOME,QUANTIDADE_ITEM,ID_ITEM_COMPRA_ENTREGA_FUTURA,QUANTIDADE,DATA_ENTREGA");
    // Quantities at the four decimals the list shows them with.
    EXPECT_EQ(lines[1], "10,10,Parafuso,10.0000,201,7.5000,01/09/2025");
    // An item without deliveries is still listed, with its three delivery columns empty.
    EXPECT_EQ(lines[2], "11,20,Porca,5.0000,,,");

    // Exit code 2 is for values that are unusable in themselves, 1 for a request that the data or
    // the user's rights refuse. Item 12 belongs to order 2025/11, item 7 to order 2025/4 of
    // company 3, which LIMITADO may not see, and delivery 201 to order 2025/10.
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
    } refused[] = {
        {"quantity not a number", base("deliveries") + QStringList{"--add", "--item", "10", "--quantity", "abc", "--date", "01/09/2025"}, 2},
        {"zero quantity", base("deliveries") + QStringList{"--add", "--item", "10", "--quantity", "0", "--date", "01/09/2025"}, 2},
        {"item of another order", base("deliveries") + QStringList{"--add", "--item", "12", "--quantity", "1", "--date", "01/09/2025"}, 1},
        {"company not permitted", base("deliveries", "LIMITADO", "2025/4") + QStringList{"--add", "--item", "7", "--quantity", "1", "--date", "01/09/2025"}, 1},
        {"list of a company not permitted", base("deliveries", "LIMITADO", "2025/4"), 1},
        {"removing another order's delivery", base("deliveries", "COMPRADOR", "2025/11") + QStringList{"--remove", "--id", "201"}, 1},
    };
    for (const auto& c : refused) {
        r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << c.name;
    }
    // None of the refused commands may have left a trace, neither in the sum nor as an extra row.
    EXPECT_EQ(sumOf(10), "7.5");
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA"), "1");

    r = runCli(base("deliveries") + QStringList{"--remove", "--id", "201"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA"), "0");
}

TEST_F(DeliveryCommands, concurrentAddersNeverPassTheOrderedQuantityTogether)
{
    // Twelve processes each add 1 of an item of 10 units at the same moment.
    std::vector<std::unique_ptr<QProcess>> processes;
    // All twelve are started before the first wait, so that they overlap. Waiting inside this loop
    // would run them one after another and test nothing about concurrency.
    for (int i = 0; i < 12; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(FOLLOWUP_CLI),
                 base("deliveries") + QStringList{"--add", "--item", "10", "--quantity", "1", "--date", "01/09/2025"});
        processes.push_back(std::move(p));
    }
    int added = 0, refused = 0;
    // A refusal counts just when it carries the message of the quantity rule. Any other error,
    // such as a locked database, fails the test.
    for (auto& p : processes) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        if (p->exitCode() == 0)
            ++added;
        else if (err.contains(followup::deliveryExceedsMessage()))
            ++refused;
        else
            ADD_FAILURE() << err.toStdString();
    }
    // Ten units are free and each process adds one, so exactly ten succeed and two are refused. If
    // two processes could both check the sum before either wrote, more than ten would get in.
    EXPECT_EQ(added, 10);
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(sumOf(10), "10.0");
}

TEST_F(DeliveryCommands, observationOfAnyLengthPrintedWhole)
{
    QString longText;
    for (int i = 0; longText.size() < 5000; ++i)
        longText += QStringLiteral("Fornecedor confirmou a entrega parcial %1.\n").arg(i);
    const QString file = dir_.filePath(QStringLiteral("obs.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(longText.toUtf8());
    // Closing flushes the buffered text, so the other process reads the whole file.
    f.close();
    Result r = runCli(base("observation") + QStringList{"--from-file", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runCli(base("observation"));
    // Compared exactly, including the line break at the end of the text, so the command may add
    // nothing of its own.
    EXPECT_EQ(r.out, longText);
    EXPECT_EQ(text("SELECT LENGTH(OBSERVACAO_FOLLOWUP) FROM ORVIK_MAT__ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 10"),
              QString::number(longText.size()));
    // Order 2025/4 belongs to company 3, which this user may not see, so the text is refused and
    // the order's observation stays empty.
    r = runCli(base("observation", "LIMITADO", "2025/4") + QStringList{"--set", "x"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(text("SELECT OBSERVACAO_FOLLOWUP FROM ORVIK_MAT__ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 4"), "");
}

} // namespace
