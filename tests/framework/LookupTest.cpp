// The lookup dialogs over a real supplier table: null on cancel, default operators per variant, bound search
// values, single-match acceptance, sorting (toggled only in the oldest dialog), and multiple selection with
// the active/inactive filter.
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "tests/framework/Fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// The quoted aliases become the field names and the captions in the column list, so the tests look
// fields up as "Nome" or "Código", not razao or codigo.
const QString kSuppliers = QStringLiteral("select codigo \"Código\", razao \"Nome\", cidade \"Cidade\" from fornecedor");
// The name comes first here and the code second, the reverse of kSuppliers, so a test that wants
// the code has to ask for result column 2.
const QString kOldest = QStringLiteral(
    "select razao \"Nome\", codigo \"Código\" from fornecedor\nwhere upper(razao) like :wordsearch");

using Lookups = SupplierDb;

// Collects one field from all rows in their current order. It has to move the query's cursor to do
// so.
QStringList names(db::Query& q, const QString& field = QStringLiteral("Nome"))
{
    QStringList out;
    // The position is restored at the end, because the current row is what a later accept returns;
    // without that, checking the rows would change the result.
    const int at = q.recNo();
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(field).asString();
    q.setRecNo(at);
    return out;
}

// Searches as a user would, replacing any earlier text. The focus must be in the search field,
// since the same key in the grid accepts the current row instead of searching.
void search(TPesquisaBase* d, const QString& text)
{
    d->Word_Search->setFocus();
    d->Word_Search->setText(text);
    QTest::keyClick(d->Word_Search, Qt::Key_Return);   // Enter in the search panel
}

TEST_F(Lookups, CancelAndEscReturnNull)
{
    // The dialogs are built once and reused for all three ways of closing, so the test also covers
    // opening a dialog again after a cancel.
    TF_PesquisaGlobal g1;
    TF_PesquisaGlobal2 g2;
    TF_PesquisaGlobal5 g5;
    TF_PesquisaGlobal5Report g5r;
    const std::function<void(TPesquisaBase*)> closings[] = {
        [](TPesquisaBase* d) { d->B_Cancela->click(); },
        [](TPesquisaBase* d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape); },
        [](TPesquisaBase* d) { d->close(); },
    };
    for (const auto& close : closings) {
        // Starts as a non-null value, and is set back to 1 before the next two dialogs, so a null
        // afterwards can only have been written by Open.
        QVariant result = 1;
        whenModal([&](QWidget*) { close(&g1); });
        g1.Query.setSql(kOldest);
        g1.WordSearch = true;
        g1.Open(result);
        EXPECT_TRUE(result.isNull());
        EXPECT_FALSE(g1.Query.active());

        result = 1;
        whenModal([&](QWidget*) { close(&g2); });
        g2.Open(kSuppliers, 1, 2, 1, pgWordSearch, result);
        EXPECT_TRUE(result.isNull());

        result = 1;
        whenModal([&](QWidget*) { close(&g5); });
        g5.Open(kSuppliers, 1, 2, 1, pgWordSearch, QString(), result);
        EXPECT_TRUE(result.isNull());

        whenModal([&](QWidget*) { close(&g5r); });
        // Set again on each pass because the report dialog's parameters return to their defaults
        // after use.
        g5r.parametrosPesquisa.SQL = kSuppliers;
        EXPECT_FALSE(g5r.Open().has_value());
    }
}

TEST_F(Lookups, DefaultOperatorIsContendoInTheSecondAndIniciadoInTheFifth)
{
    TF_PesquisaGlobal2 g2;
    QVariant result;
    whenModal([&](QWidget*) {
        EXPECT_EQ(g2.ComboBox1->currentText(), "Nome");
        EXPECT_EQ(g2.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(g2.Word_Search->hasFocus());
        // The spaces must be trimmed for this to match: neither "Silva Tecidos" nor "Casa Silva"
        // contains "silva" with a space on both sides.
        search(&g2, QStringLiteral(" silva "));
        EXPECT_EQ(names(g2.Query), (QStringList{"Silva Tecidos", "Casa Silva"}));
        EXPECT_TRUE(g2.DBGrid1->hasFocus());
        // Moves from Silva Tecidos to Casa Silva, so the accepted code is 3 and not the 1 of the
        // first row.
        g2.Query.last();
        QTest::keyClick(g2.DBGrid1, Qt::Key_Return);   // Enter in the grid accepts
    });
    g2.Open(kSuppliers, 1, 2, 1, pgWordSearch, result);
    EXPECT_EQ(result.toInt(), 3);

    TF_PesquisaGlobal5 g5;
    whenModal([&](QWidget*) {
        EXPECT_EQ(g5.ComboBox2->currentText(), "Iniciado");
        EXPECT_FALSE(g5.B_Localiza->isEnabled());
        // The text is set without pressing Enter, to show that filling the field is enough to
        // enable the button. With "Iniciado" only Silva Tecidos matches; "Contendo" would also
        // find Casa Silva and leave the dialog open.
        g5.Word_Search->setText(QStringLiteral("silva"));
        EXPECT_TRUE(g5.B_Localiza->isEnabled());
        g5.B_Localiza->click();   // one supplier starts with it: taken at once
    });
    g5.Open(kSuppliers, 1, 2, 1, pgWordSearch, QString(), result);
    EXPECT_EQ(result.toInt(), 1);
}

TEST_F(Lookups, SearchValueIsBoundSoAQuoteFindsItsRow)
{
    TF_PesquisaGlobal2 g2;
    QVariant result;
    whenModal([&](QWidget*) {
        search(&g2, QStringLiteral("d'avila"));
        EXPECT_EQ(names(g2.Query), QStringList{"Aviamentos D'Avila"});
        // The searched text must not appear in the statement, only a parameter for it, which is
        // why the quote in the name does no harm.
        EXPECT_FALSE(g2.Query.sqlText().contains("avila", Qt::CaseInsensitive));
        // A condition that matches nothing leaves an empty list, and the next search replaces it.
        g2.ComboBox2->setCurrentText(QStringLiteral("="));
        // Compared as one whole value, this equals no name and gives no rows. Pasted into the
        // statement, it would turn into a condition that is true for every row.
        search(&g2, QStringLiteral("x' OR '1'='1"));
        EXPECT_TRUE(g2.Query.isEmpty());
        g2.ComboBox2->setCurrentText(QStringLiteral("Finalizado"));
        search(&g2, QStringLiteral("avila"));
        // After three searches there is still a single WHERE line, so each search replaces the
        // previous condition instead of adding to it.
        EXPECT_EQ(g2.Query.sql().filter(QRegularExpression("^WHERE ")).size(), 1);
        g2.B_OK->click();
    });
    // Result column 2 is the name, so the accepted value is a text here, not the code.
    g2.Open(kSuppliers, 2, 2, 1, pgWordSearch, result);
    EXPECT_EQ(result.toString(), "Aviamentos D'Avila");
}

TEST_F(Lookups, ASearchTheDatabaseRefusesKeepsThePreviousRows)
{
    TF_PesquisaGlobal2 g2;
    QVariant result;
    whenModal([&](QWidget*) {
        search(&g2, QStringLiteral("silva"));
        g2.ComboBox2->addItem(QStringLiteral("~~"));   // an operator the database does not know
        g2.ComboBox2->setCurrentText(QStringLiteral("~~"));
        g2.Word_Search->setText(QStringLiteral("x"));
        // Called directly, not through a key or a click, so the exception reaches EXPECT_THROW
        // without passing through Qt's event handling.
        EXPECT_THROW(g2.Pesquisar(), db::DatabaseError);
        // The failed search for "x" must leave the two rows of the earlier "silva" search
        // readable, so the user can carry on from them.
        EXPECT_EQ(names(g2.Query), (QStringList{"Silva Tecidos", "Casa Silva"}));
        g2.B_Cancela->click();
    });
    g2.Open(kSuppliers, 1, 2, 1, pgWordSearch, result);
}

TEST_F(Lookups, FifthVariantHidesTheRowIdAndOnlyTakesASingleMatch)
{
    TF_PesquisaGlobal5 g5;
    QVariant result;
    whenModal([&](QWidget*) {
        QStringList columns;
        for (int i = 0; i < g5.ComboBox1->count(); ++i)
            columns << g5.ComboBox1->itemText(i);
        // The statement selects three columns, but rowid is not offered for searching.
        EXPECT_EQ(columns, (QStringList{"Código", "Nome"}));
        EXPECT_EQ(g5.Query.fieldByName("Nome").asString(), "Aviamentos D'Avila") << "ordered by OrderField";
        g5.ComboBox2->setCurrentText(QStringLiteral("Contendo"));
        g5.Word_Search->setText(QStringLiteral("silva"));
        // Leaves the first row on purpose; otherwise the check for record 1 after the search would
        // prove nothing.
        g5.Query.last();
        g5.B_Localiza->click();   // two rows: back to the first, still open
        EXPECT_TRUE(g5.isVisible());
        EXPECT_EQ(g5.Query.recNo(), 1);
        // No match also keeps the dialog open: only a result of exactly one row is accepted
        // automatically.
        g5.Word_Search->setText(QStringLiteral("nenhum"));
        g5.B_Localiza->click();
        EXPECT_TRUE(g5.isVisible());
        g5.B_Cancela->click();
    });
    // The order field is passed with spaces around it and still has to be recognised as the column
    // Nome.
    g5.Open(QStringLiteral("select rowid, codigo \"Código\", razao \"Nome\" from fornecedor"), 2, 2, 1,
            pgWordSearch, QStringLiteral(" Nome "), result);
    EXPECT_TRUE(result.isNull());

    // Without the search panel F3 searches nothing; the grid has the focus and Enter accepts its row.
    whenModal([&](QWidget*) {
        EXPECT_FALSE(g5.Panel1->isVisible());
        EXPECT_TRUE(g5.DBGrid1->hasFocus());
        const QString before = g5.Query.sqlText();
        QTest::keyClick(g5.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(g5.Query.sqlText(), before);
        // Steps from the first supplier to the second, so Enter returns code 2 and not that of the
        // row the dialog opened on.
        g5.Query.next();
        QTest::keyClick(g5.DBGrid1, Qt::Key_Return);
    });
    // The same dialog is reused with pgSingle, which hides the search panel, and with no order
    // field, so nothing of the previous run may carry over.
    g5.Open(kSuppliers, 1, 1, 1, pgSingle, QString(), result);
    EXPECT_EQ(result.toInt(), 2);
}

TEST_F(Lookups, TitleSortingTogglesOnlyInTheOldestDialog)
{
    TF_PesquisaGlobal g1;
    QVariant result;
    whenModal([&](QWidget*) {
        EXPECT_EQ(g1.Query.recordCount(), 5) << "an empty search lists every row";
        // The first click sorts upwards, giving code 1 on top, and the second on the same title
        // sorts downwards, giving 5.
        g1.TitleClick(QStringLiteral("Código"));
        EXPECT_EQ(g1.Query.fieldByName("Código").asInteger(), 1);
        g1.TitleClick(QStringLiteral("Código"));
        EXPECT_EQ(g1.Query.fieldByName("Código").asInteger(), 5);
        g1.RadioButton2->setChecked(true);
        search(&g1, QStringLiteral("casa"));   // the condition survives the sorting
        EXPECT_EQ(names(g1.Query), QStringList{"Casa Silva"});
        g1.B_OK->click();
    });
    // The lambda above runs only inside Open, so this statement and the two settings below are in
    // place before its checks.
    g1.Query.setSql(kOldest);
    g1.ResultField = 2;
    g1.WordSearch = true;
    g1.Open(result);
    EXPECT_EQ(result.toInt(), 3);
    // Results count from 1 and can still be read after Open has returned. The statement has two
    // columns, so asking for the third gives null.
    EXPECT_EQ(g1.GetResults(1).toString(), "Casa Silva");
    EXPECT_TRUE(g1.GetResults(3).isNull());

    TF_PesquisaGlobal2 g2;
    whenModal([&](QWidget*) {
        // Two clicks on the same title leave code 1 on top; a toggle would have put 5 there.
        g2.TitleClick(QStringLiteral("Código"));
        g2.TitleClick(QStringLiteral("Código"));
        EXPECT_EQ(g2.Query.fieldByName("Código").asInteger(), 1);
        g2.B_Cancela->click();
    });
    g2.Open(kSuppliers, 1, 2, 1, pgWordSearch, result);
}

TEST_F(Lookups, OldestDialogPutsBackAStatementItsSortingBroke)
{
    TF_PesquisaGlobal g1;
    // Has to exist while the dialog runs, so that the error message is recorded in texts().
    ui::ScriptedMessages messages;
    QVariant result;
    whenModal([&](QWidget*) {
        const QStringList before = g1.Query.sql();
        EXPECT_THROW(g1.TitleClick(QStringLiteral("Nome")), db::Abort);   // silent stop after the message
        EXPECT_EQ(messages.texts(), QStringList{"Erro no filtro!"});
        EXPECT_EQ(g1.Query.sql(), before);
        // The restored query is open again with its rows: the condition leaves the active
        // suppliers 1, 2 and 4.
        EXPECT_EQ(g1.Query.recordCount(), 3);
        g1.B_Cancela->click();
    });
    // The "order by" inside a literal cuts the condition in two.
    g1.Query.setSql(QStringLiteral("select razao \"Nome\" from fornecedor\n"
                                   "where upper(razao) like :wordsearch and cidade <> 'order by' and ativo = 1"));
    g1.WordSearch = true;
    g1.Open(result);
}

class ReportLookup : public SupplierDb {
protected:
    QStringList openWith(std::function<void()> act, bool multiple = true)
    {
        dialog.parametrosPesquisa.SQL =
            QStringLiteral("select 0 SEL, codigo \"Código\", razao \"Nome\", ativo ATIVO from fornecedor");
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = multiple;
        // The SEL column counts too, so column 2 is the supplier code.
        dialog.parametrosPesquisa.ResultField = 2;
        whenModal([act](QWidget*) { act(); });
        const auto r = dialog.Open();
        return r ? *r : QStringList{"<none>"};
    }
    TF_PesquisaGlobal5Report dialog;
};

TEST_F(ReportLookup, MultipleSelectionReturnsTheMarkedRows)
{
    EXPECT_EQ(openWith([&] {
                  EXPECT_TRUE(dialog.pnlAtivo->isVisible());
                  // Of the four selected columns only Código and Nome remain in the list.
                  EXPECT_EQ(dialog.ComboBox1->count(), 2) << "SEL and the active flag are not searchable";
                  EXPECT_EQ(dialog.ComboBox1->currentText(), "Nome");
                  EXPECT_EQ(dialog.Query.recordCount(), 3) << "active rows only at first";
                  dialog.b_SelecionarTodos->click();
                  dialog.B_OK->click();
              }),
              (QStringList{"1", "2", "4"}));
    EXPECT_FALSE(dialog.parametrosPesquisa.utilizaMultiplasSelecao) << "defaults back after use";

    EXPECT_EQ(openWith([&] {
                  // Nothing is marked on opening, so the first inversion marks all three active
                  // rows and the second clears them again.
                  dialog.b_InverterSelecao->click();
                  // The active rows are suppliers 1, 2 and 4, so record 2 is code 2, the one the
                  // double click returns.
                  dialog.Query.setRecNo(2);
                  dialog.b_InverterSelecao->click();   // nothing marked now
                  EXPECT_EQ(dialog.Query.recNo(), 2) << "back on the row that was current";
                  emit dialog.DBGrid1->dblClick();      // marks the current row and accepts
              }),
              QStringList{"2"});

    EXPECT_EQ(openWith([&] {
                  // Inactive is ticked before active is unticked, because the dialog refuses a
                  // state with neither.
                  dialog.chkInativos->click();
                  dialog.chkAtivos->click();
                  EXPECT_EQ(names(dialog.Query), (QStringList{"Casa Silva", "Zíper Sul"}));
                  dialog.b_SelecionarTodos->click();
                  dialog.b_DesmarcarTodos->click();
                  dialog.B_OK->click();
              }),
              QStringList{});
}

TEST_F(ReportLookup, ActiveFilterNeedsOneSituationAndPaintsInactiveRows)
{
    ui::ScriptedMessages messages;
    openWith([&] {
        dialog.chkInativos->click();   // both: every row
        EXPECT_EQ(dialog.Query.recordCount(), 5);
        // rowInactive counts rows from 0, unlike recNo, which starts at 1: index 2 is the third
        // supplier.
        EXPECT_TRUE(dialog.rowInactive(2));    // Casa Silva
        EXPECT_FALSE(dialog.rowInactive(0));
        dialog.chkAtivos->click();             // inactive only
        EXPECT_EQ(names(dialog.Query), (QStringList{"Casa Silva", "Zíper Sul"}));
        // Unticking the last situation shows the message and runs no new filter, so the two
        // inactive rows stay listed.
        dialog.chkInativos->click();           // neither: refused, rows kept
        EXPECT_EQ(messages.texts(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
        EXPECT_EQ(dialog.Query.recordCount(), 2);
        dialog.B_Cancela->click();
    });
}

TEST_F(ReportLookup, OneMatchIsTakenAtOnceWithoutMarking)
{
    EXPECT_EQ(openWith([&] {
                  // Only Botões Brasil contains the word, and not at the start. Its code is
                  // returned although multiple selection is on and no row was marked.
                  dialog.Word_Search->setText(QStringLiteral("brasil"));
                  dialog.B_Localiza->click();
              }),
              QStringList{"4"});
}

} // namespace
