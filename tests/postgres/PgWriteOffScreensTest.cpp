// The write-off on the server as the screens do it: the detail's button and justification dialog driven
// by clicks and keys, and its failures through the module's error hook, the accounting inconsistency
// report and the error form, over the demo database loaded on the server.
#include "../errors/ErrorFixture.h"
#include "erpdb/DemoData.h"
#include "erpdb/ServerCopy.h"
#include "erpdb/ServerObjects.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/screens/U_Follow_Up.h"
#include "followup/screens/U_Justificativa_Baixa_Ordem.h"
#include "followup/data/WriteOff.h"
#include "framework/NumEdit.h"
#include "host/session/Handler.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/QueryModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"
#include "tests/common/PgTestServer.h"
#include "tests/common/PinnedClock.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

namespace {

// Drives the write-off code and its screens against a server filled from generated demo data.
// PgErrorScreens prepares the database, a buyer's connection and one error form behind the
// exception hook; PgDetailScreen adds the overview and detail screens on top. A test first
// registers in dialogs what to do when a given dialog appears, then provokes the operation through
// ui::guarded or a click, and afterwards compares the dialogs seen and the rows left. The
// registration has to come first, because a dialog runs inside the call that opens it. The screens
// are reached through global pointers, which the fixtures set and clear again.
const QString kPassword = QStringLiteral("senha-dos-compradores");
// Both the demo data and the pinned clock use this day, so which periods are closed does not
// depend on when the tests run.
const QDate kToday(2026, 12, 15);

class PgErrorScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When this skips, SetUp ends here with form still null, which TearDown relies on.
        PGTEST_REQUIRE_SERVER(server);
        erpdb::DemoOptions o;
        o.outFile = dir.filePath(QStringLiteral("demo.db"));
        o.seed = 3;
        o.today = kToday;
        erpdb::generateDemoDatabase(o);
        erpdb::copyToServer(o.outFile, server.url(), kPassword);

        erpdb::install();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        // The user is taken out of the URL and named here instead, so the session is the buyer's
        // and not that of the server's owner.
        database->setParams({QStringLiteral("SERVER NAME=") + pgtest::withoutUser(server.url()), QStringLiteral("USER NAME=COMPRADOR"),
                             QStringLiteral("PASSWORD=") + kPassword});
        database->open();
        form = std::make_unique<TF_Erro>();
        F_Erro = form.get();
        // The lambda reads the global F_Erro when an error arrives, not now, so the pointer must
        // stay valid for as long as errors can come in.
        host::setTranslateHook([](QObject* sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
        host::connectKitErrors();
        host::installExceptionHook();
    }
    void TearDown() override
    {
        // Without a form, SetUp stopped early and there is nothing connected to undo.
        if (!form)
            return;
        // The errors are disconnected before the form they lead to goes away, and the database is
        // closed last.
        host::disconnectKitErrors();
        F_Erro = nullptr;
        form.reset();
        database.reset();
    }

    // Each row becomes one string with its cells joined by '|', for instance "2026|15", so that
    // whole results compare as lists.
    static QStringList rows(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << q.field(c).asString();
            out << cells.join(u'|');
        }
        return out;
    }
    // The first order the condition picks (year and number).
    static followup::OrderKey orderWhere(const QString& condition)
    {
        // The condition can refer to the order as O. The sorting makes the same order come first
        // on every run.
        const QStringList found = rows(QStringLiteral("SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA O"
                                                      " WHERE O.ENVIADA = 1 AND %1 ORDER BY 1, 2").arg(condition));
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and an empty key returned.
        EXPECT_FALSE(found.isEmpty()) << condition.toStdString();
        if (found.isEmpty())
            return {};
        return {found[0].section(u'|', 0, 0).toDouble(), found[0].section(u'|', 1, 1).toDouble()};
    }
    // The key's parts are doubles; the casts make them print as whole numbers.
    static QString keyText(const followup::OrderKey& k) { return QStringLiteral("%1/%2").arg(qint64(k.year)).arg(qint64(k.number)); }

    // Declared first and so destroyed last, after the connection that uses it.
    pgtest::Database server;
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<TF_Erro> form;
    PinnedClock clock{kToday};   // the screens write orders off with the clock's day
    // Runs the action registered under a dialog's name when that dialog shows, and keeps the names
    // in the order they appeared.
    ShownDialogs dialogs;
};

TEST_F(PgErrorScreens, AReversalInAClosedPeriodListsItsInconsistencyOnceAndClearsIt)
{
    // Written off before the previous month, whose periods are closed.
    const QDate t = kToday;
    // From 15/12/2026 the first of the month is 01/12 and a month earlier 01/11/2026, so the order
    // was written off in October or before.
    const followup::OrderKey order = orderWhere(
        QStringLiteral("O.DATA_BAIXA < TO_DATE('%1', 'DD/MM/YYYY')").arg(QDate(t.year(), t.month(), 1).addMonths(-1).toString(QStringLiteral("dd/MM/yyyy"))));
    // Starts at -1 so that a screen that never opened differs from one that opened with an empty
    // list.
    int listed = -1;
    QString description;
    // The list is read while the screen is open, because leaving it clears the records; the values
    // are checked afterwards.
    dialogs.actions[QStringLiteral("F_ProcessarContabilizacaoInconsistencia")] = [&](QDialog*) {
        auto* screen = F_ProcessarContabilizacaoInconsistencia;
        ASSERT_NE(screen, nullptr);
        listed = screen->Q_Inconsistencia.recordCount();
        screen->Q_Inconsistencia.first();
        description = screen->Q_Inconsistencia.fieldByName(QStringLiteral("DESCRICAO")).asString();
        screen->B_Sair->click();
    };
    const QString count = QStringLiteral("select count(*) from orvik_fis.inconsistencia_contabilizacao");
    // The second round shows that the first left nothing behind: again one record is listed, not
    // two, while the dialog names grow by one per attempt.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ui::guarded(nullptr, [&] { followup::reopenOrder(order); });
        EXPECT_EQ(dialogs.names, QStringList(attempt, QStringLiteral("F_ProcessarContabilizacaoInconsistencia")));
        EXPECT_EQ(listed, 1);
        EXPECT_TRUE(description.startsWith(QStringLiteral("Estorno da baixa da ordem de compra ") + keyText(order)))
            << description.toStdString();
        EXPECT_EQ(rows(count), QStringList{QStringLiteral("0")});
    }
    // Both reversals were refused, so the order still has its write-off date.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2"
                                  " AND DATA_BAIXA IS NOT NULL").arg(order.year).arg(order.number)),
              QStringList{QStringLiteral("1")});
}

TEST_F(PgErrorScreens, ACancelledEntryNoteIsShownOnTheErrorFormInTheDatabasesWords)
{
    // An open order with an approved item still to be received and at least one entry note, which
    // is needed for the cancellation below.
    const followup::OrderKey order = orderWhere(QStringLiteral(
        "O.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM ORVIK_MAT.ORDEM_COMPRA_ENTREGUE E WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
        " AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA) AND EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA I"
        " WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1"
        " AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE)"));
    // Cancels just the order's lowest-numbered note; one is enough for the whole write-off to be
    // refused.
    server.exec(QStringLiteral("UPDATE orvik_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada ="
                               " (SELECT min(sequencial_nota_entrada) FROM orvik_mat.ordem_compra_entregue"
                               "   WHERE ano_ordem_compra = %1 AND numero_ordem_compra = %2)")
                    .arg(order.year).arg(order.number));
    // Nothing to do in the dialog itself: the form belongs to the fixture, so its texts can still
    // be read once it has closed.
    dialogs.actions[QStringLiteral("F_Erro")] = [](QDialog*) {};
    ui::guarded(nullptr, [&] { followup::writeOffOrder(order, QStringLiteral("SEM ENTREGA"), QStringLiteral("COMPRADOR"), kToday); });

    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
    // Only the start and end are compared, since the note's number stands between them. The ORA
    // code is kept out of this text and goes to the technical message.
    EXPECT_TRUE(form->Memo1->toPlainText().startsWith(QStringLiteral("A nota de entrada "))) << form->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(form->Memo1->toPlainText().endsWith(QStringLiteral(" está cancelada e não pode ser validada.")));
    EXPECT_TRUE(form->sMensagemTecnica.startsWith(QStringLiteral("ORA-20102: "))) << form->sMensagemTecnica.toStdString();
}

// The trainee may not change orders: he is refused before anything is written (the server would refuse
// him too), and the error form says so in the system's words.
TEST_F(PgErrorScreens, AWriteOffByAUserWithoutTheRightIsRefusedInWords)
{
    // The order belongs to one of the trainee's companies and has no entry notes, so neither the
    // company nor a note can be the cause of the refusal. It is picked while the buyer is still
    // connected.
    const followup::OrderKey order = orderWhere(QStringLiteral(
        "O.DATA_BAIXA IS NULL AND O.CODIGO_EMPRESA IN (SELECT U.CODIGO_EMPRESA FROM ORVIK.USUARIO_EMPRESA U WHERE U.USUARIO = 'ESTAGIARIO')"
        " AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT.ORDEM_COMPRA_ENTREGUE E WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
        " AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA) AND EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA I"
        " WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1"
        " AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE)"));
    // The buyer's connection goes first, because the trainee's takes the same name.
    database.reset();
    database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    database->setParams({QStringLiteral("SERVER NAME=") + pgtest::withoutUser(server.url()), QStringLiteral("USER NAME=ESTAGIARIO"),
                         QStringLiteral("PASSWORD=") + kPassword});
    database->open();
    dialogs.actions[QStringLiteral("F_Erro")] = [](QDialog*) {};
    ui::guarded(nullptr, [&] { followup::writeOffOrder(order, QStringLiteral("SEM ENTREGA"), QStringLiteral("ESTAGIARIO"), kToday); });

    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("O usuário ESTAGIARIO não tem permissão para alterar registros."));
    // Read through the trainee's own session: the order is still there and still open.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2"
                                  " AND DATA_BAIXA IS NULL").arg(order.year).arg(order.number)),
              QStringList{QStringLiteral("1")});
}

} // namespace

namespace {

// Sends real key presses, so the field's own key handling takes part. The text must be Latin-1, as
// each character is converted to that.
void typeInto(QWidget* w, const QString& keys)
{
    for (QChar c : keys)
        QTest::keyClick(w, c.toLatin1());
}

// The detail of the demo's showcase supplier (one order in each state) over its default period.
class PgDetailScreen : public PgErrorScreens {
protected:
    void SetUp() override
    {
        PgErrorScreens::SetUp();
        // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be
        // checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        overview = std::make_unique<TF_Follow_Up>();
        overview->Edit1->setText(QStringLiteral("1"));
        overview->b_executaClick();
        // The detail keeps to the overview it was built on, so TearDown deletes it before the
        // overview.
        detail = new TF_Detalhe_Follow_up(*overview);
        F_Detalhe_Follow_up = detail;
        overview->OpenFornecedor(*detail, true);
        detail->loadItemsOfFirstOrder();
        // The detail is a dialog itself: the watcher, which closes every dialog it sees, only looks at
        // the ones it opens.
        qApp->removeEventFilter(&dialogs);
        detail->show();
        qApp->installEventFilter(&dialogs);
        QApplication::setActiveWindow(detail);
        // Focus and key events depend on the window being active, so the test waits for that
        // before touching the grid.
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail));
        view = detail->cxGrid3DBTableView1;
        view->setFocus();
    }
    // Also runs after a SetUp that stopped early, when these pointers are still null and deleting
    // them does nothing. The screens go before the base closes the database they query.
    void TearDown() override
    {
        F_Detalhe_Follow_up = nullptr;
        delete detail;
        overview.reset();
        PgErrorScreens::TearDown();
    }
    // Clicks the first listed order with or without a write-off (that order when given) and gives its key.
    followup::OrderKey focusOrder(bool writtenOff, const followup::OrderKey& wanted = {})
    {
        db::Query& q = detail->Q_Fornecedor;
        const int year = q.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).index();
        const int number = q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index();
        const int baixa = q.fieldByName(QStringLiteral("DATA_BAIXA")).index();
        // Looks through the rows by number; the current record is moved only by the click, as a
        // user would move it.
        for (int r = 0; r < q.recordCount(); ++r) {
            const followup::OrderKey key{q.valueAt(r, year).toDouble(), q.valueAt(r, number).toDouble()};
            // With writtenOff false, a row that has a date gives false == false and is passed
            // over; with true, a row without one is. A wanted number of 0 accepts any order.
            if (q.valueAt(r, baixa).isNull() == writtenOff || (wanted.number != 0 && (key.year != wanted.year || key.number != wanted.number)))
                continue;
            // The grid may show rows in another order than the query holds them, so the query's
            // row is translated before its cell is located.
            const QRect cell = view->visualRect(view->model()->index(view->queryModel()->viewRowOf(r),
                                                                     view->columnByField(QStringLiteral("ORDEM_COMPRA"))->index));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QApplication::processEvents();
            // Confirms that the click really made this order the current one, which is what the
            // button acts on.
            EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat(), key.number);
            return key;
        }
        ADD_FAILURE() << "no such order in the detail";
        return {};
    }
    QString writeOffOf(const followup::OrderKey& k)
    {
        // Gives "15/12/2026|COMPRADOR|SEM ESTOQUE" for a written-off order and "-||" for an open
        // one, whose empty columns add nothing between the bars. value(0) gives an empty string
        // when no row is found.
        return rows(QStringLiteral("SELECT NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), '-') || '|' || USUARIO_BAIXA || '|' || JUSTIFICATIVA_BAIXA"
                                   "  FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2")
                        .arg(k.year).arg(k.number)).value(0);
    }

    std::unique_ptr<TF_Follow_Up> overview;
    TF_Detalhe_Follow_up* detail = nullptr;
    ui::TableView* view = nullptr;
};

TEST_F(PgDetailScreen, AnOrderIsWrittenOffThroughTheDialogAndReopenedFromTheButton)
{
    const followup::OrderKey order = focusOrder(false);
    // The same button writes off or reopens, and its caption follows the order in focus.
    ASSERT_EQ(detail->SpeedButton1->text(), QStringLiteral("&Baixar Ordem de Compra"));
    dialogs.actions[QStringLiteral("F_Justificativa_Baixa_Ordem")] = [](QDialog* d) {
        auto* dialog = qobject_cast<TF_Justificativa_Baixa_Ordem*>(d);
        ASSERT_NE(dialog, nullptr);
        // Typed in lower case on purpose: the field turns it into the capitals expected in the
        // database.
        typeInto(dialog->Edit1, QStringLiteral("sem estoque"));
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
    };
    // Returns only after the dialog has closed, so the row can be checked next.
    QTest::mouseClick(detail->SpeedButton1, Qt::LeftButton);
    QApplication::setActiveWindow(detail);
    QApplication::processEvents();
    EXPECT_EQ(writeOffOf(order), kToday.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("|COMPRADOR|SEM ESTOQUE"));

    // Clicks near the left edge, on the box itself; the default is the widget's centre, which may
    // lie beyond the caption.
    QTest::mouseClick(detail->ckBaixados, Qt::LeftButton, {}, QPoint(6, detail->ckBaixados->height() / 2));
    ASSERT_TRUE(detail->ckBaixados->isChecked());
    // With written-off orders now listed, the same order is looked up by its key, not just the
    // first one with a date.
    focusOrder(true, order);
    ASSERT_EQ(detail->SpeedButton1->text(), QStringLiteral("Cancelar &Baixa"));
    QTest::mouseClick(detail->SpeedButton1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(writeOffOf(order), QStringLiteral("-||"));
    // The reopening asks for nothing, so the write-off's dialog remains the only one seen.
    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_Justificativa_Baixa_Ordem")}) << "no error shown";
}

// Today's period closed: the accounting refuses the write-off, the report lists why, the dialog stays
// with the text typed, and the order is as it was.
TEST_F(PgDetailScreen, AWriteOffTheAccountingRefusesListsWhyAndLeavesTheDialogOpen)
{
    const followup::OrderKey order = focusOrder(false);
    // Closes every period of every company, so the order's company does not matter.
    server.exec(QStringLiteral("UPDATE orvik_fis.periodo_contabil SET fechado = 1"));
    QString description;
    dialogs.actions[QStringLiteral("F_ProcessarContabilizacaoInconsistencia")] = [&](QDialog*) {
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.first();
        description = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.fieldByName(QStringLiteral("DESCRICAO")).asString();
        F_ProcessarContabilizacaoInconsistencia->B_Sair->click();
    };
    bool stayed = false;
    // The report opens inside the click on OK and is closed by its own action, so stayed is
    // measured after the refusal. Cancel then leaves the dialog without a second attempt.
    dialogs.actions[QStringLiteral("F_Justificativa_Baixa_Ordem")] = [&](QDialog* d) {
        auto* dialog = qobject_cast<TF_Justificativa_Baixa_Ordem*>(d);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog->Edit1, QStringLiteral("sem estoque"));
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        stayed = dialog->isVisible() && dialog->Edit1->text() == QStringLiteral("SEM ESTOQUE");
        QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
    };
    QTest::mouseClick(detail->SpeedButton1, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_TRUE(stayed);
    // The justification comes first because it was already open when the report appeared. The
    // outer parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(dialogs.names, (QStringList{QStringLiteral("F_Justificativa_Baixa_Ordem"), QStringLiteral("F_ProcessarContabilizacaoInconsistencia")}));
    EXPECT_TRUE(description.startsWith(QStringLiteral("Baixa da ordem de compra ") + keyText(order))) << description.toStdString();
    EXPECT_EQ(writeOffOf(order), QStringLiteral("-||"));
}

} // namespace
