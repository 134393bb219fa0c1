/*
 * Runs a modal editor directly on the caller's query and writes its current record in a
 * transaction. An opening sets MainTable, undoes an earlier view-only state, may enter insert or
 * edit state, and blocks until the dialog closes. Menu shortcuts click the buttons, whose handlers
 * lead to Grava and on to writeInTransaction, the path a delete also takes. Closing passes through
 * FormCloseQuery, which may save, drop the changes or stay open. Line Two and line Five differ
 * mainly in texts and in when the focused control's exit handler runs.
 */
#include "framework/DetailGrid.h"

#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "framework/Rights.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/lang/FormTranslation.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

// One change of a main table (post or delete), its cached updates and the form's OnCommit, as one
// db::Transaction (the caller's, when one is open). On failure it is undone, the record is put back in the
// state the user can correct (recover) and the save's own error is rethrown.
template <class Change, class Recover>
void writeInTransaction(db::Query& table, const std::function<void(bool)>& onCommit, bool deleting,
                        Change change, Recover recover)
{
    // The user's right to this kind of change on the active screen, before anything is written; rows kept
    // only in memory are the screen's own.
    if (!table.isLocal())
        host::requireRight(deleting ? host::Right::Delete
                                    : table.state() == db::DataSetState::Insert ? host::Right::Insert : host::Right::Update,
                           FormularioAtivo);
    // The right is checked before this point, so an exception there skips both the rollback and
    // recover, and the record keeps its state.
    db::Transaction tx(table.database());
    try {
        // With cached updates the change first lands in the cache, so applyUpdates has to follow
        // it. onCommit comes last because it may rely on the rows already being in the database.
        change();
        if (table.cachedUpdates)
            table.applyUpdates();
        if (onCommit)
            onCommit(deleting);
        tx.commit();
    } catch (...) {
        // The rollback comes before recover, so that a recover which rereads rows sees them
        // without the failed change.
        tx.rollback();
        try {
            recover();
        } catch (...) {
            // the save's own failure is the one to report
        }
        // The inner handler has ended by now, so this rethrows the original exception even when
        // recover failed as well.
        throw;
    }
    // The cache is settled only once the commit has succeeded; doing it earlier would lose the
    // pending changes if the commit threw.
    if (table.cachedUpdates)
        table.commitUpdates();
}

bool editing(const db::Query* q)
{
    // A null query counts as not editing, which covers a dialog that has not been opened on a
    // table yet.
    return q && (q->state() == db::DataSetState::Edit || q->state() == db::DataSetState::Insert);
}

bool dataAwareEdit(QWidget* w)
{
    return qobject_cast<ui::DBEdit*>(w) || qobject_cast<ui::DBMemo*>(w) || qobject_cast<ui::DBDateEdit*>(w);
}

// What the focused edit holds but has not yet written into its field goes there now (a refused value
// throws, as leaving the edit would).
void writeFocusedEdit()
{
    // Without a focused widget, or with one of another kind, each cast yields null and nothing is
    // written.
    QWidget* w = QApplication::focusWidget();
    if (auto* e = qobject_cast<ui::DBEdit*>(w))
        e->updateRecord();
    else if (auto* m = qobject_cast<ui::DBMemo*>(w))
        m->updateRecord();
    else if (auto* d = qobject_cast<ui::DBDateEdit*>(w))
        d->updateRecord();
}

// Keys of PopupMenu2 on a grid: taken before the form's own shortcuts (Insert is also Novo1's) and before
// the grid's Enter stepping.
class GridMenuKeys : public QObject {
public:
    // The grid is the parent, so the filter is destroyed together with it.
    GridMenuKeys(QWidget* grid, QList<QAction*> actions) : QObject(grid), actions_(std::move(actions)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Qt first sends ShortcutOverride; accepting it makes the key arrive as an ordinary
        // KeyPress instead of firing a form shortcut. Insert on a grid is thus claimed on the
        // first event, and Adiciona1 is triggered on the second, while Novo1 stays quiet.
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const QKeySequence pressed(k->keyCombination());
        for (QAction* a : actions_) {
            // A disabled action does not claim its key, which then goes on to the grid and the
            // form.
            if (a->shortcut().isEmpty() || a->shortcut() != pressed || !a->isEnabled())
                continue;
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
                return true;
            }
            a->trigger();
            return true;
        }
        return false;
    }

private:
    QList<QAction*> actions_;
};

} // namespace

TDetailGrid::TDetailGrid(Line line, QWidget* parent) : TFormBase(parent), line_(line)
{
    const bool five = line == Line::Five;
    setSizeable(!five, true, false);
    installKeyPreview(true);

    B_Novo = addToolButton(QStringLiteral("&Novo"),
                           five ? QStringLiteral("Gravar e inserir um registro") : QStringLiteral("Grava e insere um novo registro"),
                           ui::glyph(ui::Glyph::New));
    B_Novo->setObjectName(QStringLiteral("B_Novo"));
    B_Grava = addToolButton(QStringLiteral("&Grava"),
                            five ? QStringLiteral("Gravar e fechar a tela") : QStringLiteral("Grava e fecha a tela"),
                            ui::glyph(ui::Glyph::Save));
    B_Grava->setObjectName(QStringLiteral("B_Grava"));
    B_Sair = addToolButton(QStringLiteral("&Sair"), five ? QStringLiteral("Fechar a janela") : QStringLiteral("Fechar a tela"),
                           ui::glyph(ui::Glyph::Exit));
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    if (five)
        for (ui::ToolButton* b : {B_Novo, B_Grava, B_Sair})
            b->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    connect(B_Novo, &QAbstractButton::clicked, this, [this] { run([this] { B_NovoClick(); }); });
    connect(B_Grava, &QAbstractButton::clicked, this, [this] { run([this] { B_GravaClick(); }); });
    connect(B_Sair, &QAbstractButton::clicked, this, [this] { run([this] { B_SairClick(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        return a;
    };
    Novo1 = item(PopupMenu1, "Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = item(PopupMenu1, "Grava1", QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Sair1 = item(PopupMenu1, "Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    for (QAction* a : {Novo1, Grava1, Sair1}) {
        // The key works wherever the focus is inside this window.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);   // the shortcuts work without the menu open
    }
    // Each item clicks its button, so a disabled button keeps its key from acting.
    connect(Novo1, &QAction::triggered, B_Novo, [this] { if (B_Novo->isEnabled()) B_Novo->click(); });
    connect(Grava1, &QAction::triggered, B_Grava, [this] { if (B_Grava->isEnabled()) B_Grava->click(); });
    connect(Sair1, &QAction::triggered, B_Sair, [this] { if (B_Sair->isEnabled()) B_Sair->click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // These actions are not added to the form as those of PopupMenu1 are; their keys reach them
    // through the event filter that attachPopupMenu2 installs. That is why Insert can serve both
    // Novo1 and Adiciona1.
    Adiciona1 = item(PopupMenu2, "Adiciona1", QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert));
    Modifica1 = item(PopupMenu2, "Modifica1", QStringLiteral("&Modifica"),
                     five ? QKeySequence(Qt::Key_Return) : QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = item(PopupMenu2, "Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    siLang = new lang::FormTranslation(this);
    siLang->setObjectName(five ? QStringLiteral("siLang_F_DetailGrid5") : QStringLiteral("siLang_F_DetailGrid2"));
    // A button and its menu item share one set of captions, in the order Portuguese, Spanish,
    // English.
    for (const char* name : {"B_Novo", "Novo1"})
        siLang->setCaption(QString::fromLatin1(name), {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")});
    for (const char* name : {"B_Grava", "Grava1"})
        siLang->setCaption(QString::fromLatin1(name), {QStringLiteral("&Grava"), QStringLiteral("&Graba"), QStringLiteral("&Save")});
    for (const char* name : {"B_Sair", "Sair1"})
        siLang->setCaption(QString::fromLatin1(name), {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    siLang->setCaption(QStringLiteral("Adiciona1"), {QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")});
    siLang->setCaption(QStringLiteral("Modifica1"), {QStringLiteral("&Modifica"), QStringLiteral("&Modifica"), QStringLiteral("&Modify")});
    siLang->setCaption(QStringLiteral("Exclui1"), {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")});
    // Only line Five looks these questions up, through text(); line Two asks in fixed Portuguese.
    siLang->setString(QStringLiteral("IDS_0"), {QStringLiteral("Deseja excluir registro?"),
                                                QStringLiteral("Desea borrar el registro?"),
                                                QStringLiteral("Do you delete record?")});
    siLang->setString(QStringLiteral("IDS_1"), {QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                                QStringLiteral("Desea gravar el registro?"),
                                                QStringLiteral("Do you save record?")});
    siLang->apply();

    OnCommit = [](bool) {};
    OnCancel = [] {};
}

TDetailGrid::~TDetailGrid() = default;

QString TDetailGrid::text(const QString& id, const QString& fallback) const
{
    // A missing siLang and an empty translation both end in the fallback, so a question is not
    // shown blank.
    const QString t = siLang ? siLang->GetTextOrDefault(id) : QString();
    return t.isEmpty() ? fallback : t;
}

void TDetailGrid::attachPopupMenu2(QWidget* grid)
{
    grid->installEventFilter(new GridMenuKeys(grid, {Adiciona1, Modifica1, Exclui1}));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, PopupMenu2,
            [this, grid](const QPoint& at) { PopupMenu2->popup(grid->mapToGlobal(at)); });
}

// These flags steer the dialog only; writeInTransaction asks for the right again when it writes.
void TDetailGrid::readRights()
{
    const TDireitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

// --- openings ------------------------------------------------------------------------------------------

void TDetailGrid::runModal()
{
    exec();
}

void TDetailGrid::afterModal()
{
    // An edit can outlive the dialog: B_NovoClick saves one record and starts another insert,
    // which Sair then abandons. The caller's query must not stay in that state.
    if (editing(MainTable))
        MainTable->cancel();
}

void TDetailGrid::NovoRegistro(db::Query& MTable)
{
    readRights();
    // The same dialog can be opened repeatedly, so controls disabled by an earlier view-only
    // opening come back first.
    restoreViewOnly();
    MainTable = &MTable;
    viewOnly_ = false;
    Novo();
    runModal();
    afterModal();
}

void TDetailGrid::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    readRights();
    // Has to run before SaveObjectsNow is set below, because it resets that flag.
    restoreViewOnly();
    viewOnly_ = NO_Update;
    // The controls are not disabled here but in showEvent, once the dialog is shown.
    SaveObjectsNow = viewOnly_;
    // Edit state is entered even when view-only. FormCloseQuery then returns early on NO_Update,
    // and afterModal cancels the edit without a question.
    Altera();
    runModal();
    afterModal();
}

void TDetailGrid::ConsultaRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    restoreViewOnly();
    viewOnly_ = false;
    struct Kept {
        QObject* o;
        bool enabled;
    };
    const QList<Kept> kept = {{B_Grava, B_Grava->isEnabled()}, {B_Novo, B_Novo->isEnabled()},
                              {Grava1, Grava1->isEnabled()}, {Novo1, Novo1->isEnabled()}};
    // Buttons and actions share no base class with setEnabled, but both have the Qt property
    // "enabled".
    for (const Kept& k : kept)
        k.o->setProperty("enabled", false);
    struct Restore {
        const QList<Kept>& kept;
        bool enableAll;
        ~Restore()
        {
            // Being a destructor, this also runs when the modal run throws. If B_Novo was disabled
            // before the call, line Five leaves it disabled again, while line Two enables all four
            // regardless.
            for (const Kept& k : kept)
                k.o->setProperty("enabled", enableAll || k.enabled);
        }
    } restore{kept, line_ == Line::Two};
    runModal();
}

// --- view-only state -----------------------------------------------------------------------------------

void TDetailGrid::showEvent(QShowEvent* e)
{
    TFormBase::showEvent(e);
    if (SaveObjectsNow) {
        // Cleared first so that showing the dialog again does not repeat the step: a second pass
        // would record the already disabled controls as their original state.
        SaveObjectsNow = false;
        applyViewOnly();
        raise();
    }
}

void TDetailGrid::applyViewOnly()
{
    SavedObjects.clear();
    for (ui::ToolButton* b : findChildren<ui::ToolButton*>()) {
        // B_Sair, and Sair1 below, stay enabled so the user can still leave.
        if (b == B_Sair)
            continue;
        // The flag is read before the control is changed; restoreViewOnly depends on that order.
        SavedObjects.append({b, QString::fromLatin1(b->metaObject()->className()), b->isEnabled()});
        b->setEnabled(false);
    }
    for (QMenu* m : findChildren<QMenu*>())
        for (QAction* a : m->actions()) {
            if (a == Sair1 || a->isSeparator())
                continue;
            SavedObjects.append({a, QStringLiteral("QAction"), a->isEnabled()});
            a->setEnabled(false);
        }
    // Plain data grids only; the grid suite's views keep their own settings.
    for (ui::DataGrid* g : findChildren<ui::DataGrid*>()) {
        if (qobject_cast<ui::TableView*>(g))
            continue;
        SavedObjects.append({g, QString::fromLatin1(g->metaObject()->className()), g->isReadOnly()});
        g->setReadOnly(true);
    }
}

void TDetailGrid::restoreViewOnly()
{
    for (const SavedObject& s : std::as_const(SavedObjects)) {
        // The QPointer is null when the control was destroyed in the meantime.
        if (!s.Component)
            continue;
        // Grids are tested before plain widgets because their flag means read-only, not enabled. A
        // grid saved with false becomes editable again here; in the widget branch the same false
        // would disable it.
        if (auto* g = qobject_cast<ui::DataGrid*>(s.Component.data()))
            g->setReadOnly(s.Flag);
        else if (auto* a = qobject_cast<QAction*>(s.Component.data()))
            a->setEnabled(s.Flag);
        else if (auto* w = qobject_cast<QWidget*>(s.Component.data()))
            w->setEnabled(s.Flag);
    }
    SavedObjects.clear();
    SaveObjectsNow = false;
}

// --- the cycle -----------------------------------------------------------------------------------------

void TDetailGrid::Novo()
{
    MainTable->insert();
}

void TDetailGrid::Altera()
{
    MainTable->edit();
}

void TDetailGrid::Cancela()
{
    MainTable->cancelUpdates();
}

void TDetailGrid::Grava()
{
    // Line Two runs the exit checks here, so they also cover a save chosen while closing. Line
    // Five runs them in its button handlers and in FormCloseQuery.
    if (line_ == Line::Two)
        ExecutaOnExit();
    // The table's state is read before post() changes it: a record still in Insert needs the
    // Insert right, another state the Update right.
    writeInTransaction(*MainTable, OnCommit, false, [this] { MainTable->post(); }, [this] { Altera(); });
}

void TDetailGrid::excluiRegistro(db::Query& MTable, bool ask, int answer)
{
    if (ask) {
        const QString question = line_ == Line::Five ? text(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"))
                                                     : QStringLiteral("Deseja excluir registro?");
        // The user's reply replaces the answer passed in, which counts only when ask is false.
        answer = int(ui::MessageDlg(question, ui::MsgKind::Confirmation, ui::Buttons::YesNo));
    }
    // Leaves before MainTable is assigned, so a declined delete changes nothing in the dialog.
    if (answer != int(ui::Button::Yes))
        return;
    MainTable = &MTable;
    // A refused delete leaves the rows as the database holds them, on the record the user chose.
    const int at = MTable.recNo();
    // The position was taken beforehand because removing the record moves the cursor. If deleting
    // record 3 fails, the cached delete is dropped, the rows are reread and the cursor goes back
    // to 3.
    writeInTransaction(*MainTable, OnCommit, true, [this] { MainTable->remove(); }, [this, at] {
        Cancela();
        MainTable->refresh();
        // A position below 1 or an empty table gives no record to return to.
        if (at > 0 && !MainTable->isEmpty())
            MainTable->setRecNo(at);
    });
}

void TDetailGrid::ExecutaOnExit()
{
    QWidget* focused = QApplication::focusWidget();
    // With the focus nowhere or in another window, there is no control of this dialog to check.
    if (!focused || (focused != this && !isAncestorOf(focused)))
        return;
    // Line Two limits this to the three data-aware edits; line Five accepts whatever control has
    // the focus.
    if (line_ == Line::Two && !dataAwareEdit(focused))
        return;
    const ui::ExitHandler handler = ui::onExit(focused);
    // The handler is detached while the focus moves away; otherwise it would run once on leaving
    // and again at the end of this method.
    ui::setOnExit(focused, {});
    struct GiveBack {
        QPointer<QWidget> w;
        ui::ExitHandler h;
        ~GiveBack()
        {
            // Runs on every way out, including the Abort and a throwing handler. The QPointer
            // guards against a control destroyed meanwhile, and the focus returns only to a
            // control that can still take it.
            if (!w)
                return;
            ui::setOnExit(w, h);
            if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus)
                w->setFocus(Qt::OtherFocusReason);
        }
    } giveBack{focused, handler};
    // Leaving runs the control's own check, which writes its text into the field.
    if (!ui::leaveFocus(this))
        throw db::Abort();
    // Reached only when the focus could leave, so the handler sees the field with the control's
    // text already written.
    if (handler)
        handler();
}

// --- buttons and form events ---------------------------------------------------------------------------

void TDetailGrid::B_NovoClick()
{
    if (line_ == Line::Five)
        ExecutaOnExit();
    // If saving throws, Novo is not reached and the user stays on the record that failed.
    Grava();
    Novo();
    // Called directly to move the focus back to FirstTabField for the next record.
    FormShow();
}

void TDetailGrid::B_GravaClick()
{
    if (line_ == Line::Five)
        ExecutaOnExit();
    Grava();
    // A failed save throws before this line, so the dialog stays open and is not marked as
    // accepted.
    ModalResult = QDialog::Accepted;
    close();
}

void TDetailGrid::B_SairClick()
{
    close();
}

void TDetailGrid::FormShow()
{
    QWidget* w = FirstTabField;
    // When FirstTabField is null or cannot take the focus, the focus stays where it is.
    if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::OtherFocusReason);
}

void TDetailGrid::FormCloseQuery(bool& CanClose)
{
    // Without cached updates or the update right nothing is asked; an edit still open is then
    // cancelled by afterModal.
    if (!MainTable || !MainTable->active() || NO_Update || !MainTable->cachedUpdates)
        return;
    // Line Two gets its exit checks later, inside Grava, if the user chooses to save.
    if (line_ == Line::Five && editing(MainTable))
        ExecutaOnExit();
    // What is still being typed (Esc, Alt+F4 or the window's close button with the focus in an edit) is a
    // change like any other.
    if (editing(MainTable))
        writeFocusedEdit();
    // Two separate sources of change: rows already posted to the cache, and the current record.
    // Either one is enough to ask.
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return;
    const QString question = line_ == Line::Five
                                 ? text(QStringLiteral("IDS_1"), QStringLiteral("Dados alterados. Deseja gravar o registro?"))
                                 : QStringLiteral("Dados alterados. Deseja gravar o registro?");
    switch (ui::MessageDlg(question, ui::MsgKind::Confirmation, ui::Buttons::YesNoCancel)) {
    case ui::Button::Yes:
        Grava();
        break;
    case ui::Button::No:
        // Drops all cached changes of the table, not just those of the current record.
        Cancela();
        break;
    default:
        // Cancel, or another value the box may return, keeps the dialog open with the changes
        // untouched.
        CanClose = false;
        break;
    }
}
