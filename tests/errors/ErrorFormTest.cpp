// The error form as the module's exception hook, over a real ERP database file.
#include "ErrorFixture.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/session/Handler.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Trace.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QtTest/QTest>

namespace {

// What a screen handler does when the database refuses its statement.
void failingHandler(const QString& sql)
{
    // guarded() catches what the handler throws and passes it to the installed hook. The dialogs
    // are modal, so by the time this returns they have been shown, scripted and closed, and the
    // tests can check the results at once.
    ui::guarded(nullptr, [&] {
        db::Query q;
        q.setSql(sql);
        q.execSql();
    });
}

// Takes the same route as failingHandler() but without a statement, which lets a test choose the
// exact message.
void raising(const QString& message)
{
    ui::guarded(nullptr, [&] { throw db::DatabaseError(message); });
}

// 15 January 2024 falls in the closed period of company 1, which owns order 2024/5, so the
// database refuses this update.
const QString kWriteOffInClosedPeriod = QStringLiteral(
    "update orvik_mat.ordem_compra set data_baixa = to_date('15/01/2024', 'dd/mm/yyyy')"
    " where ano_ordem_compra = 2024 and numero_ordem_compra = 5");

} // namespace

TEST_F(ErrorFormDb, SilentAbortShowsNothing)
{
    ui::guarded(nullptr, [] { throw db::Abort(); });
    EXPECT_TRUE(dialogs.names.isEmpty());
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

TEST_F(ErrorFormDb, AccountingMarkerInsideTheMessageRecordsAndClearsWithoutAnyForm)
{
    QStringList statements;
    db::setStatementTrace([&](const QString& sql) { statements << sql; });
    // The marker sits in the middle of the text, after other words and an ORA code, so it must be
    // searched for and not expected at the start.
    raising(QStringLiteral("Falha ao gravar: ORA-20900: CTB_ONLINE: nada a contabilizar"));
    // The trace holds a reference to the local list, so it is removed before the assertions, which
    // may leave the test early.
    db::setStatementTrace(nullptr);

    // Nothing was pending, so the list is empty: neither the error form nor the report screen shows.
    EXPECT_TRUE(dialogs.names.isEmpty()) << dialogs.names.join(',').toStdString();
    EXPECT_TRUE(form->sMensagemTecnica.isEmpty());
    // Protects first() and last() from an empty list, and requires at least one statement between
    // recording and clearing.
    ASSERT_GE(statements.size(), 3);
    EXPECT_EQ(statements.first(),
              QStringLiteral("BEGIN  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(statements.last(), QStringLiteral("BEGIN  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                                                "  DELETE ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    // The accounting path must not ask the database to translate the message.
    EXPECT_FALSE(statements.join('\n').contains(QStringLiteral("mensagem_erro")));
}

TEST_F(ErrorFormDb, MarkerIsCaseSensitive)
{
    // The action does nothing by itself; ShownDialogs then rejects the form, which ends its modal
    // loop.
    dialogs.actions[QStringLiteral("F_Erro")] = [](QDialog*) {};
    raising(QStringLiteral("ctb_online em minúsculas"));
    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
}

TEST_F(ErrorFormDb, WriteOffInClosedPeriodListsTheInconsistenciesAndLeavesTheTableEmpty)
{
    int rows = -1;
    QString footer, description;
    // Runs while the report screen is open. The values are copied to locals because the screen is
    // gone once the handler returns, as the null check on its global pointer below confirms.
    dialogs.actions[QStringLiteral("F_ProcessarContabilizacaoInconsistencia")] = [&](QDialog*) {
        auto* screen = F_ProcessarContabilizacaoInconsistencia;
        // A failure here leaves only the lambda; ShownDialogs still closes the dialog and the test
        // goes on to its own checks.
        ASSERT_NE(screen, nullptr);
        rows = screen->Q_Inconsistencia.recordCount();
        footer = screen->cxGrid1DBTableView1->summaryText(0);
        screen->Q_Inconsistencia.first();
        description = screen->Q_Inconsistencia.fieldByName(QStringLiteral("DESCRICAO")).value().toString();
        screen->B_Sair->click();
    };
    failingHandler(kWriteOffInClosedPeriod);

    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(footer, QStringLiteral("Total:1"));
    EXPECT_TRUE(description.contains(QStringLiteral("2024/5"))) << description.toStdString();
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_EQ(value(QStringLiteral("select count(*) from orvik_fis.inconsistencia_contabilizacao")).toInt(), 0);
    EXPECT_TRUE(value(QStringLiteral("select data_baixa from orvik_mat.ordem_compra where numero_ordem_compra = 5"))
                    .isNull());

    // A second failure starts from an empty table: one row again, not two.
    failingHandler(kWriteOffInClosedPeriod);
    EXPECT_EQ(rows, 1);
}

TEST_F(ErrorFormDb, CopiedTextOfAOneLineMessageAndEnterClosesFromTheMemo)
{
    QString copied;
    bool closedByEnter = false;
    dialogs.actions[QStringLiteral("F_Erro")] = [&](QDialog* d) {
        form->Copiarinformaestcnicas1->trigger();
        copied = ui::clipboardText();
        // A widget receives keyboard focus only in the active window, so the dialog is activated
        // before the memo is focused and the key sent.
        QApplication::setActiveWindow(d);
        form->Memo1->setFocus();
        QTest::keyClick(form->Memo1, Qt::Key_Return);
        // The result must be Accepted: a dialog closed by ShownDialogs would end as Rejected, so
        // this tells the Enter key from the fixture's own clean-up.
        closedByEnter = !d->isVisible() && d->result() == QDialog::Accepted;
    };
    raising(QStringLiteral("ORA-20001: Fornecedor bloqueado para compras."));

    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Fornecedor bloqueado para compras."));
    // The shown part lacks the ORA prefix and the technical part keeps it. Lines end in CR LF, and
    // two empty lines separate the parts even when the message has one line.
    EXPECT_EQ(copied, QStringLiteral("****** Mensagem Exibida ******\r\n"
                                     "Fornecedor bloqueado para compras.\r\n"
                                     "\r\n"
                                     "\r\n"
                                     "****** Mensagem Técnica ******\r\n"
                                     "ORA-20001: Fornecedor bloqueado para compras.\r\n"));
    EXPECT_TRUE(closedByEnter);
}

TEST_F(ErrorFormDb, ShowsTheDatabaseTextOfARealFailure)
{
    dialogs.actions[QStringLiteral("F_Erro")] = [](QDialog*) {};
    // Company 1 already exists, so the insert breaks the unique key. SQLite's wording must stay in
    // the technical text while the memo shows something else.
    failingHandler(QStringLiteral("insert into orvik_fis.empresa (codigo_empresa, razao_social) values (1, 'Outra')"));
    ASSERT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
    EXPECT_TRUE(form->sMensagemTecnica.contains(QStringLiteral("UNIQUE"))) << form->sMensagemTecnica.toStdString();
    EXPECT_NE(form->Memo1->toPlainText(), form->sMensagemTecnica);
    EXPECT_FALSE(form->Memo1->toPlainText().isEmpty());
}

TEST_F(ErrorFormDb, RawMessageWhenTheTranslationItselfFails)
{
    dialogs.actions[QStringLiteral("F_Erro")] = [](QDialog*) {};
    // Translating a message takes a database call, so with the connection closed the translation
    // fails too and the form has to fall back on the raw text, prefix included.
    database->close();   // the connection is lost
    raising(QStringLiteral("ORA-03113: end-of-file on communication channel"));
    ASSERT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("ORA-03113: end-of-file on communication channel"));

    // The accounting path with no connection: statement failures end on the form, nothing escapes.
    dialogs.names.clear();
    raising(QStringLiteral("ORA-20900: CTB_ONLINE: x"));
    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
}

TEST_F(ErrorFormDb, WidgetKitHandlerFailureReachesTheForm)
{
    // SetUp has already connected these errors. Connecting again must not show the form twice, as
    // the single name expected below proves.
    host::connectKitErrors();
    dialogs.actions[QStringLiteral("F_Erro")] = [](QDialog*) {};
    ui::guarded([] { throw db::DatabaseError(QStringLiteral("ORA-20002: Quantidade inválida.")); });
    host::disconnectKitErrors();
    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("F_Erro")});
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Quantidade inválida."));
}
