// The record editors and the register screen on a real file: all-or-nothing saves, deletes, the view-only
// state and its restore, the close question, the texts in the session's language, and title sorting.
#include "framework/C_DetailGrid2.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid2.h"
#include "platform/db/Errors.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "tests/framework/EditorFixture.h"
#include "tests/framework/Fixture.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// An editor of one family's name, as a screen derives it.
template <class Base>
class FamilyEditor : public Base {
public:
    // Members of the base are reached through this-> because Base is a template parameter: names
    // in a dependent base are not found by plain lookup. The object name given to Nome is what
    // typeName searches for, so the two must stay in step.
    explicit FamilyEditor(db::DataSource& source)
    {
        this->setWindowTitle(QStringLiteral("Família"));
        Nome = new ui::DBEdit(this);
        Nome->setObjectName(QStringLiteral("Nome"));
        Nome->setDataSource(&source);
        Nome->setDataField(QStringLiteral("NOME"));
        Lista = new ui::DataGrid(this);
        Lista->setDataSource(&source);
        this->ClientLayout->addWidget(Nome);
        this->ClientLayout->addWidget(Lista);
        this->FirstTabField = Nome;
    }
    ui::DBEdit* Nome;
    ui::DataGrid* Lista;
};

// Types into the Nome field through real key events. selectAll() makes the first key replace the
// old text; without it "Metais" would be added to "Fixacao". ASSERT_NE returns from this helper
// only, so after a failed lookup the calling test carries on.
void typeName(QWidget* dialog, const QString& text)
{
    auto* edit = dialog->findChild<ui::DBEdit*>(QStringLiteral("Nome"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void click(ui::ToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

using RecordEditors = EditorDb;

// The handler given to whenModal is set before AlteraRegistro, because that call does not return
// until the dialog is closed. The handler saves twice: the first attempt fails in OnCommit and
// must leave the edit open, and the second succeeds and closes the editor.
TEST_F(RecordEditors, SaveIsAllOrNothingAndAFailedSaveStaysInEdit)
{
    ui::ScriptedMessages messages;
    FamilyEditor<TF_DetailGrid5> editor(source);
    // Captured by reference in both lambdas, so the handler can switch the commit step from
    // failing to succeeding between the two clicks.
    bool fail = true;
    // The commit step writes too; its failure must take the record's change back with its own.
    editor.OnCommit = [&](bool deleted) {
        EXPECT_FALSE(deleted);
        // This row is the probe for the shared transaction. It is written before the throw, so a
        // count of 0 after the first click shows that it was rolled back with the record. A count
        // of 1 at the end shows that only the second attempt left a row.
        database->execute(QStringLiteral("INSERT INTO LOG_COMMIT (TEXTO) VALUES ('gravado')"));
        if (fail)
            throw db::DatabaseError(QStringLiteral("falha no commit"));
    };
    bool stillOpen = false;
    families.first();
    whenModal([&](QWidget* dialog) {
        typeName(dialog, QStringLiteral("Metais"));
        click(editor.B_Grava);
        // Kept in a variable because the second click closes the editor, and after AlteraRegistro
        // returns the visibility no longer tells what the failed save did.
        stillOpen = dialog->isVisible();
        EXPECT_EQ(families.state(), db::DataSetState::Edit);
        EXPECT_EQ(names(), "Fixacao|Tecidos|Aviamentos");
        EXPECT_EQ(stored("SELECT COUNT(*) FROM LOG_COMMIT"), "0");
        fail = false;
        click(editor.B_Grava);
    });
    editor.AlteraRegistro(families);
    EXPECT_TRUE(stillOpen);
    // Fatal on purpose: first() on an empty list is undefined, so the test has to stop here if no
    // message was shown.
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("falha no commit")));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(names(), "Metais|Tecidos|Aviamentos");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM LOG_COMMIT"), "1");
    EXPECT_FALSE(families.updatesPending());
    EXPECT_FALSE(database->inTransaction());
}

TEST_F(RecordEditors, NewRecordThroughTheBaseButtons)
{
    FamilyEditor<TF_DetailGrid2> editor(source);
    whenModal([&](QWidget* dialog) {
        // The editor has no field for the key, so the handler writes it straight to the dataset.
        // B_Novo moves on to a fresh record, which is why a key is needed again, 4 for Couro and
        // then 5 for Linhas.
        families.fieldByName(QStringLiteral("CODIGO_FAMILIA")).setValue(4);
        typeName(dialog, QStringLiteral("Couro"));
        click(editor.B_Novo);   // saves and starts the next one
        EXPECT_EQ(families.state(), db::DataSetState::Insert);
        families.fieldByName(QStringLiteral("CODIGO_FAMILIA")).setValue(5);
        typeName(dialog, QStringLiteral("Linhas"));
        // The last record is saved by shortcut instead of by button. "Linhas" in the final list
        // depends on this key press.
        QTest::keyClick(dialog, Qt::Key_S, Qt::ControlModifier);
    });
    editor.NovoRegistro(families);
    EXPECT_EQ(names(), "Fixacao|Tecidos|Aviamentos|Couro|Linhas");
}

// With ask set, the user's answer decides and retorno is ignored. Without it, retorno takes the
// place of the answer: 6 deletes and 7 keeps. ui::Button::None means that no answer is prepared
// for the message box.
struct DeleteCase {
    const char* name;
    bool ask;
    int retorno;
    ui::Button answer;
    bool deleted;
};

TEST_F(RecordEditors, DeleteAsksOrTakesTheGivenAnswer)
{
    const DeleteCase cases[] = {
        {"asked, Yes", true, 0, ui::Button::Yes, true},
        {"asked, No", true, 0, ui::Button::No, false},
        {"not asked, Retorno Yes", false, 6, ui::Button::None, true},
        {"not asked, Retorno No", false, 7, ui::Button::None, false},
    };
    for (const DeleteCase& c : cases) {
        // A round may have deleted Sobra or left it behind, so the row is removed and inserted
        // again, and the dataset is reopened to load it. Its code 9 is the highest, and last()
        // makes it the record to be deleted.
        login(QStringLiteral("COMPRADOR"));
        database->execute(QStringLiteral("DELETE FROM ORVIK_MAT.FAMILIA WHERE CODIGO_FAMILIA > 3"));
        database->execute(QStringLiteral("INSERT INTO ORVIK_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (9, 'Sobra')"));
        families.close();
        families.open();
        families.last();
        ui::ScriptedMessages messages;
        if (c.answer != ui::Button::None)
            messages.answer(c.answer);
        TF_DetailGrid5 editor;
        int commits = 0;
        // The two weights keep a wrong flag apart from a right one. One call with true gives the
        // expected 1, one call with false would give 100, and a repeated call would give 2 or
        // more. A refused delete must leave 0, so the commit step may not run at all.
        editor.OnCommit = [&](bool deleted) { commits += deleted ? 1 : 100; };
        editor.ExcluiRegistro(families, c.ask, c.retorno);
        // The texts are compared as a whole list, so the cases without a question also prove that
        // no message box appeared.
        EXPECT_EQ(messages.texts(), c.ask ? QStringList{"Deseja excluir registro?"} : QStringList{}) << c.name;
        EXPECT_EQ(names().contains(QStringLiteral("Sobra")), !c.deleted) << c.name;
        EXPECT_EQ(commits, c.deleted ? 1 : 0) << c.name;
    }
}

// Unlike a failed save from the button, which ends in a message, a failed delete lets the
// exception out of ExcluiRegistro to the caller. The record must be back by then, with no pending
// update and no open transaction left behind.
TEST_F(RecordEditors, AFailedDeleteKeepsTheRecord)
{
    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes);
    TF_DetailGrid2 editor;
    editor.OnCommit = [](bool) { throw db::DatabaseError(QStringLiteral("registro em uso")); };
    families.first();
    EXPECT_THROW(editor.ExcluiRegistro(families), db::DatabaseError);
    EXPECT_EQ(names(), "Fixacao|Tecidos|Aviamentos");
    EXPECT_EQ(families.recordCount(), 3);
    EXPECT_FALSE(families.updatesPending());
    EXPECT_FALSE(database->inTransaction());
}

// One editor object is opened twice. AlteraRegistro without the update right turns it view-only,
// and NovoRegistro on the same object must put the controls back as they were.
TEST_F(RecordEditors, WithoutUpdateRightTheEditorIsViewOnlyUntilTheNextNewRecord)
{
    login(QStringLiteral("ESTAGIARIO"));
    ui::ScriptedMessages messages;
    FamilyEditor<TF_DetailGrid2> editor(source);
    // Enabled by hand before the first opening, so that finding it disabled inside the dialog is
    // the work of the view-only state, and finding it enabled in the second dialog shows a restore
    // to the earlier state.
    editor.B_Novo->setEnabled(true);
    whenModal([&](QWidget* dialog) {
        EXPECT_FALSE(editor.B_Novo->isEnabled());
        EXPECT_FALSE(editor.B_Grava->isEnabled());
        EXPECT_TRUE(editor.B_Sair->isEnabled());
        EXPECT_FALSE(editor.Grava1->isEnabled());
        EXPECT_FALSE(editor.Adiciona1->isEnabled());
        EXPECT_TRUE(editor.Sair1->isEnabled());
        EXPECT_TRUE(editor.Lista->isReadOnly());
        // The typed text must get no further than the control. Ctrl+S leaves the dialog open,
        // Escape closes it without a question, and the checks after AlteraRegistro find the old
        // names and a dataset in Browse.
        typeName(dialog, QStringLiteral("Alterado"));
        QTest::keyClick(dialog, Qt::Key_S, Qt::ControlModifier);   // Ctrl+S does nothing here
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    families.first();
    editor.AlteraRegistro(families);
    EXPECT_TRUE(editor.viewOnly());
    EXPECT_TRUE(messages.texts().isEmpty()) << "no save question without the update right";
    EXPECT_EQ(names(), "Fixacao|Tecidos|Aviamentos");
    EXPECT_EQ(families.state(), db::DataSetState::Browse);

    whenModal([&](QWidget* dialog) {
        EXPECT_TRUE(editor.B_Novo->isEnabled());
        EXPECT_TRUE(editor.B_Grava->isEnabled());
        EXPECT_TRUE(editor.Grava1->isEnabled());
        EXPECT_FALSE(editor.Lista->isReadOnly());
        // Nothing was typed for the new record, so the dialog can be closed without preparing an
        // answer to the save question.
        dialog->close();
    });
    editor.NovoRegistro(families);
    // The list of remembered control states has to be empty after the restore; leftovers could be
    // applied again at a later opening.
    EXPECT_EQ(editor.SavedObjectsCount(), 0);
}

// closed tells whether the first Escape shuts the dialog, and stored is the list of names expected
// once the editor is finally gone.
struct CloseCase {
    const char* name;
    ui::Button answer;
    bool closed;
    const char* stored;
};

TEST_F(RecordEditors, CloseQuestionAnswers)
{
    const CloseCase cases[] = {
        {"Yes saves", ui::Button::Yes, true, "Metais|Tecidos|Aviamentos"},
        {"No discards", ui::Button::No, true, "Fixacao|Tecidos|Aviamentos"},
        {"Cancel stays", ui::Button::Cancel, false, "Fixacao|Tecidos|Aviamentos"},
    };
    for (const CloseCase& c : cases) {
        login(QStringLiteral("COMPRADOR"));
        // The Yes round stores "Metais", so the name is put back and the dataset reopened before
        // the next round. Otherwise typing "Metais" would change nothing and no question would
        // come.
        database->execute(QStringLiteral("UPDATE ORVIK_MAT.FAMILIA SET NOME = 'Fixacao' WHERE CODIGO_FAMILIA = 1"));
        families.close();
        families.open();
        ui::ScriptedMessages messages;
        messages.answer(c.answer);
        FamilyEditor<TF_DetailGrid5> editor(source);
        bool closed = false;
        QString kept;
        whenModal([&](QWidget* dialog) {
            typeName(dialog, QStringLiteral("Metais"));
            QTest::keyClick(dialog, Qt::Key_Escape);
            closed = !dialog->isVisible();
            // Read before the second close, while the edit that Cancel kept is still in the field.
            kept = editor.Nome->text();
            // After Cancel the dialog is still open and AlteraRegistro is still waiting. Answering
            // No and closing again lets the call return, and also explains why the Cancel case
            // expects the old name in the database.
            if (!closed) {
                messages.answer(ui::Button::No);
                dialog->close();
            }
        });
        editor.AlteraRegistro(families);
        ASSERT_FALSE(messages.texts().isEmpty()) << c.name;
        EXPECT_EQ(messages.texts().first(), "Dados alterados. Deseja gravar o registro?") << c.name;
        EXPECT_EQ(closed, c.closed) << c.name;
        if (!c.closed) {
            EXPECT_EQ(kept, "Metais") << c.name << ": the edit stays";
        }
        EXPECT_EQ(names(), QString::fromLatin1(c.stored)) << c.name;
    }

    ui::ScriptedMessages messages;
    FamilyEditor<TF_DetailGrid5> editor(source);
    whenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    editor.AlteraRegistro(families);
    EXPECT_TRUE(messages.texts().isEmpty()) << "nothing changed, nothing asked";
}

// The editor exists before the language is switched, so the changed captions show that living
// controls are rewritten in place. Language 1 is never set here: the Portuguese caption is the
// state before any switch.
TEST_F(RecordEditors, TextsFollowTheSessionLanguage)
{
    lang::LangDispatcher dispatcher;
    TF_DetailGrid5 editor;
    EXPECT_EQ(editor.B_Novo->text(), "&Novo");
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(editor.B_Novo->text(), "&New");
    EXPECT_EQ(editor.Sair1->text(), "E&xit");
    ui::ScriptedMessages messages;
    // The answer No keeps the delete from happening; only the wording of the question matters
    // here, and it follows the language active at the time of the call.
    messages.answer(ui::Button::No);
    families.first();
    editor.ExcluiRegistro(families);
    EXPECT_EQ(messages.texts(), QStringList{"Do you delete record?"});
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(editor.Exclui1->text(), "&Borra");
}

// A minimal register screen. The title click is wired here, so a click on the header reaches the
// base's OnCliqueTitulo through this connection. The query stays the property of the test and must
// outlive the screen, which keeps its address in MainTable.
class FamilyRegister : public TF_EntryGrid2 {
public:
    FamilyRegister(db::Query& q)
    {
        MainTable = &q;
        Grid = new ui::DataGrid(this);
        Grid->setDataSource(new db::DataSource(&q));
        ClientLayout->addWidget(Grid);
        connect(Grid, &ui::DataGrid::titleClick, this, [this](ui::Column& c) { OnCliqueTitulo(Grid, c); });
    }
};

TEST_F(RecordEditors, RegisterTitleClickSortsAscendingThenDescending)
{
    families.close();
    FamilyRegister screen(families);
    showActive(screen);
    EXPECT_EQ(screen.B_Altera->text(), "&Altera");
    auto* header = screen.Grid->horizontalHeader();
    // The column is looked up by field and not by a fixed position. If the grid has no column for
    // NOME, position 1 is used.
    const int nome = screen.Grid->columnByField(QStringLiteral("NOME"))
                         ? screen.Grid->columnByField(QStringLiteral("NOME"))->index
                         : 1;
    // Five pixels inside the left edge of the section and halfway down the header.
    // sectionViewportPosition counts from the viewport, so the clicks have to be sent to
    // header->viewport() and not to the header itself.
    const QPoint at(header->sectionViewportPosition(nome) + 5, header->height() / 2);
    // The cursor is moved to the top at each call, since the record it stood on may have another
    // place after a sort.
    auto firstName = [&] {
        families.first();
        return families.fieldByName(QStringLiteral("NOME")).asString();
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(firstName(), "Aviamentos");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(firstName(), "Tecidos");
    // The comment at the end of the statement carries the current direction, so a further click on
    // the same title can turn it round. ULTIMO_ORDER_BY_Filtro keeps the quoted column alone,
    // without the direction.
    EXPECT_TRUE(families.sqlText().endsWith(QStringLiteral("ORDER BY \"NOME\" DESC /* ORDER DESC */")));
    EXPECT_EQ(screen.ULTIMO_ORDER_BY_Filtro, "\"NOME\"");
}

TEST_F(RecordEditors, RegisterShowsVisualizaWithoutUpdateRightAndRefreshesARecord)
{
    login(QStringLiteral("ESTAGIARIO"));
    families.close();
    FamilyRegister screen(families);
    showActive(screen);
    EXPECT_EQ(screen.B_Altera->text(), "&Visualiza");
    EXPECT_FALSE(screen.B_Exclui->isEnabled());
    EXPECT_TRUE(screen.B_Novo->isEnabled());

    // A second SQLite connection changes the row behind the dataset's back, so the loaded copy is
    // stale until it is refreshed. Raw access needs the physical table name, with two underscores
    // where the statements elsewhere have a dot.
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    raw_exec(raw, "UPDATE ORVIK_MAT__FAMILIA SET NOME = 'Fixação nova' WHERE CODIGO_FAMILIA = 2");
    sqlite3_close(raw);
    // The changed row has code 2 and is the second one, so the cursor must stand there before the
    // refresh, which works on the current record and finds it by the key field.
    families.first();
    families.next();
    screen.AtualizaValueFields(QStringLiteral("CODIGO_FAMILIA"));
    EXPECT_EQ(families.fieldByName(QStringLiteral("NOME")).asString(), QString::fromUtf8("Fixação nova"));
    // Taking over the new value must not count as an edit: the dataset stays in Browse and has
    // nothing to write back.
    EXPECT_EQ(families.state(), db::DataSetState::Browse);
    EXPECT_FALSE(families.updatesPending());
}

} // namespace
