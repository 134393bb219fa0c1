// The write-off's failures on the server as the screens meet them: the error hook of the module, the
// accounting inconsistency report and the error form, over the demo database loaded on the server.
#include "../errors/ErrorFixture.h"
#include "erpdb/DemoData.h"
#include "erpdb/ServerCopy.h"
#include "erpdb/ServerObjects.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "followup/WriteOff.h"
#include "host/Handler.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"
#include "tests/common/PgTestServer.h"
#include <QDialog>
#include <QPlainTextEdit>

namespace {

// Drives the write-off and its reversal against a server filled with demo data, and checks what
// the user would see. SetUp generates the demo file, copies it to the server, logs in as a buyer
// with this password and routes errors to the error form. The tests call the follow-up functions
// inside ui::guarded, so a failure goes through the module's hook to a dialog instead of reaching
// the test. The dialogs member holds the names of the dialogs shown and what to do in each, and
// rows reads the database afterwards.
const QString kPassword = QStringLiteral("senha-dos-compradores");

class PgErrorScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        PGTEST_REQUIRE_SERVER(server);
        erpdb::DemoOptions o;
        o.outFile = dir.filePath(QStringLiteral("demo.db"));
        o.seed = 3;
        // The data is generated around the current date, because the tests work out their own
        // periods and dates from it too.
        o.today = QDate::currentDate();
        erpdb::generateDemoDatabase(o);
        erpdb::copyToServer(o.outFile, server.url(), kPassword);

        erpdb::install();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        // The user is taken out of the address and given apart, so the session is the buyer's and
        // not that of the test server's own user.
        database->setParams({QStringLiteral("SERVER NAME=") + pgtest::withoutUser(server.url()), QStringLiteral("USER NAME=COMPRADOR"),
                             QStringLiteral("PASSWORD=") + kPassword});
        database->open();
        form = std::make_unique<TF_Erro>();
        // The hook below reaches the form through this global, so it has to be set before any
        // error can be translated.
        F_Erro = form.get();
        host::setTranslateHook([](QObject* sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
        host::connectKitErrors();
        host::installExceptionHook();
    }
    void TearDown() override
    {
        // Without a form, SetUp stopped before connecting the hooks and there is nothing to undo.
        if (!form)
            return;
        // Errors are disconnected before the form goes away, and the database is released last.
        host::disconnectKitErrors();
        F_Erro = nullptr;
        form.reset();
        database.reset();
    }

    // Gives one string per row with its cells joined by a bar, such as "2024|15", so that whole
    // results can be compared as lists.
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
        // The condition is written against the alias O. Ordering by year and number makes the
        // choice the same for the same data.
        const QStringList found = rows(QStringLiteral("SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA O"
                                                      " WHERE O.ENVIADA = 1 AND %1 ORDER BY 1, 2").arg(condition));
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and an empty key is returned.
        EXPECT_FALSE(found.isEmpty()) << condition.toStdString();
        if (found.isEmpty())
            return {};
        return {found[0].section(u'|', 0, 0).toDouble(), found[0].section(u'|', 1, 1).toDouble()};
    }
    // The key holds its numbers as doubles; going through qint64 writes them as plain integers, as
    // in "2024/15".
    static QString keyText(const followup::OrderKey& k) { return QStringLiteral("%1/%2").arg(qint64(k.year)).arg(qint64(k.number)); }

    pgtest::Database server;
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<TF_Erro> form;
    ShownDialogs dialogs;
};

TEST_F(PgErrorScreens, AReversalInAClosedPeriodListsItsInconsistencyOnceAndClearsIt)
{
    // Written off before the previous month, whose periods are closed.
    const QDate t = QDate::currentDate();
    // The limit is the first day of the previous month: on 15/05/2025 it is 01/04/2025, so the
    // order was written off by 31/03/2025 at the latest.
    const followup::OrderKey order = orderWhere(
        QStringLiteral("O.DATA_BAIXA < TO_DATE('%1', 'DD/MM/YYYY')").arg(QDate(t.year(), t.month(), 1).addMonths(-1).toString(QStringLiteral("dd/MM/yyyy"))));
    int listed = -1;
    QString description;
    // Reads the list while the screen is open and then leaves by its own button, since the rows
    // are expected to be gone from the table afterwards.
    dialogs.actions[QStringLiteral("F_ProcessarContabilizacaoInconsistencia")] = [&](QDialog*) {
        auto* screen = F_ProcessarContabilizacaoInconsistencia;
        ASSERT_NE(screen, nullptr);
        listed = screen->Q_Inconsistencia.recordCount();
        screen->Q_Inconsistencia.first();
        description = screen->Q_Inconsistencia.fieldByName(QStringLiteral("DESCRICAO")).asString();
        screen->B_Sair->click();
    };
    const QString count = QStringLiteral("select count(*) from orvik_fis.inconsistencia_contabilizacao");
    // The second attempt shows that the first left nothing behind: the screen must again list one
    // inconsistency, not two.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ui::guarded(nullptr, [&] { followup::reopenOrder(order); });
        // The names add up over the attempts, so this expects one more inconsistency screen each
        // time and no error form beside it.
        EXPECT_EQ(dialogs.names, QStringList(attempt, QStringLiteral("F_ProcessarContabilizacaoInconsistencia")));
        EXPECT_EQ(listed, 1);
        EXPECT_TRUE(description.startsWith(QStringLiteral("Estorno da baixa da ordem de compra ") + keyText(order)))
            << description.toStdString();
        EXPECT_EQ(rows(count), QStringList{QStringLiteral("0")});
    }
    // The order must still carry its write-off date, which shows that the refused reversal changed
    // nothing in it.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2"
                                  " AND DATA_BAIXA IS NOT NULL").arg(order.year).arg(order.number)),
              QStringList{QStringLiteral("1")});
}

TEST_F(PgErrorScreens, ACancelledEntryNoteIsShownOnTheErrorFormInTheDatabasesWords)
{
    // Picks an order not yet written off that has a delivery on record and an approved item still
    // partly to be received; a missing received quantity counts as 0.
    const followup::OrderKey order = orderWhere(QStringLiteral(
        "O.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM ORVIK_MAT.ORDEM_COMPRA_ENTREGUE E WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
        " AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA) AND EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA I"
        " WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1"
        " AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE)"));
    // Cancels the order's entry note with the lowest number directly on the server, before the
    // write-off reaches it.
    server.exec(QStringLiteral("UPDATE orvik_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada ="
                               " (SELECT min(sequencial_nota_entrada) FROM orvik_mat.ordem_compra_entregue"
                               "   WHERE ano_ordem_compra = %1 AND numero_ordem_compra = %2)")
                    .arg(order.year).arg(order.number));
    dialogs.actions[QStringLiteral("F_Erro")] = [](QDialog*) {};
    ui::guarded(nullptr, [&] { followup::writeOffOrder(order, QStringLiteral("SEM ENTREGA"), QStringLiteral("COMPRADOR"), QDate::currentDate()); });

    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
    // The note's number stands in the middle and depends on the data, so only the beginning and
    // the end of the message are compared.
    EXPECT_TRUE(form->Memo1->toPlainText().startsWith(QStringLiteral("A nota de entrada "))) << form->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(form->Memo1->toPlainText().endsWith(QStringLiteral(" está cancelada e não pode ser validada.")));
    // The code stays in the technical message, while the text shown to the user starts with the
    // sentence itself.
    EXPECT_TRUE(form->sMensagemTecnica.startsWith(QStringLiteral("ORA-20102: "))) << form->sMensagemTecnica.toStdString();
}

} // namespace
