/*
 * Provides the base window for editing one record of a query owned by the caller. NovoRegistro and
 * AlteraRegistro point MainTable at that query, put it in insert or edit state and run the window
 * modally; ExcluiRegistro deletes without opening it. Saving goes through Grava, which posts,
 * applies the cached updates and calls OnCommit in one transaction, so an exception from any of
 * these undoes all of it. Because Grava throws on failure, the steps after it, such as closing or
 * starting a new record, run only after a successful save.
 */
#include "purchase/RecordEditor.h"
#include "host/U_Funcoes.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QAction>
#include <QApplication>
#include <QMenu>

TRecordEditor::TRecordEditor(QWidget* parent) : TFormBase(parent)
{
    setSizeable(false, true, false);
    installKeyPreview(false);
    B_Novo = addToolButton(QStringLiteral("&Novo"), QStringLiteral("Grava e insere um novo registro"),
                           ui::glyph(ui::Glyph::New));
    B_Novo->setObjectName(QStringLiteral("B_Novo"));
    B_Grava = addToolButton(QStringLiteral("&Grava"), QStringLiteral("Grava e fecha a tela"), ui::glyph(ui::Glyph::Save));
    B_Grava->setObjectName(QStringLiteral("B_Grava"));
    B_Sair = addToolButton(QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), ui::glyph(ui::Glyph::Exit));
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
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
    // Adding the actions to the window itself makes their shortcuts work while the menu is closed.
    for (QAction* a : {Novo1, Grava1, Sair1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // The menu reaches the handlers also while their buttons are disabled.
    connect(Novo1, &QAction::triggered, this, [this] { run([this] { B_NovoClick(); }); });
    connect(Grava1, &QAction::triggered, this, [this] { run([this] { B_GravaClick(); }); });
    connect(Sair1, &QAction::triggered, this, [this] { run([this] { B_SairClick(); }); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    // These actions get no handler here and are not added to the window. Adiciona1 shares Insert
    // with Novo1, so making both active in the same window would make the key ambiguous in Qt.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = item(PopupMenu2, "Adiciona1", QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert));
    Modifica1 = item(PopupMenu2, "Modifica1", QStringLiteral("&Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = item(PopupMenu2, "Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // An empty default lets Grava and ExcluiRegistro call OnCommit without testing it. The
    // argument is true for a deletion and false for a save.
    OnCommit = [](bool) {};
}

TRecordEditor::~TRecordEditor() = default;

// The flags are restrictions: only a value of 1 forbids, and a null counts as allowed.
void TRecordEditor::readRights()
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT NVL(orvik.pkg_orvik.get_NO_INSERT,0) NO_INSERT, NVL(orvik.pkg_orvik.get_NO_UPDATE,0) "
                            "NO_UPDATE, NVL(orvik.pkg_orvik.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.open();
    NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
}

void TRecordEditor::NovoRegistro(db::Query& MTable)
{
    readRights();
    MainTable = &MTable;
    Novo();
    exec();
    // Still inserting or editing here means the window closed without a save, so the unposted
    // record is dropped and the caller gets its query back in browse state.
    if (MainTable->state() == db::DataSetState::Insert || MainTable->state() == db::DataSetState::Edit)
        MainTable->cancel();
}

void TRecordEditor::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    readRights();
    Altera();
    exec();
    if (MainTable->state() == db::DataSetState::Insert || MainTable->state() == db::DataSetState::Edit)
        MainTable->cancel();
}

void TRecordEditor::ExcluiRegistro(db::Query& MTable)
{
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgKind::Confirmation, ui::Buttons::YesNo)
        != ui::Button::Yes)
        return;
    MainTable = &MTable;
    db::Database& database = MTable.database();
    // Joins a transaction the caller already opened, and then commits or rolls back the caller's
    // earlier work with it.
    if (!database.inTransaction())
        database.startTransaction();
    try {
        MTable.remove();
        MTable.applyUpdates();
        OnCommit(true);
        // Asked again because OnCommit may have ended the transaction itself.
        if (database.inTransaction())
            database.commit();
    } catch (...) {
        if (database.inTransaction())
            database.rollback();
        Cancela();
        throw;
    }
    MTable.commitUpdates();
}

void TRecordEditor::Novo() { MainTable->insert(); }

void TRecordEditor::Altera()
{
    if (MainTable->state() != db::DataSetState::Edit && MainTable->state() != db::DataSetState::Insert)
        MainTable->edit();
}

void TRecordEditor::Grava()
{
    // A shortcut can save while the focus is still in a field, so that field's exit handler is run
    // first; otherwise its checks and computed values would miss the post.
    ExecutaOnExit();
    db::Database& database = MainTable->database();
    if (!database.inTransaction())
        database.startTransaction();
    try {
        if (MainTable->state() == db::DataSetState::Edit || MainTable->state() == db::DataSetState::Insert)
            MainTable->post();
        MainTable->applyUpdates();
        OnCommit(false);
        if (database.inTransaction())
            database.commit();
    } catch (...) {
        if (database.inTransaction())
            database.rollback();
        // The post may already have ended the edit state; this reopens the record so the user can
        // correct it and save again.
        Altera();
        throw;
    }
    MainTable->commitUpdates();
}

void TRecordEditor::Cancela()
{
    if (MainTable)
        MainTable->cancelUpdates();
}

void TRecordEditor::ExecutaOnExit()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this)
        return;
    const ui::ExitHandler handler = ui::onExit(focused);
    if (!handler)
        return;
    // The handler is detached while it runs, since a message box it shows moves the focus and
    // could start it again. Restore puts it back even when the handler throws.
    ui::setOnExit(focused, {});
    struct Restore {
        QWidget* w;
        ui::ExitHandler h;
        ~Restore() { ui::setOnExit(w, h); }
    } restore{focused, handler};
    handler();
}

void TRecordEditor::B_NovoClick()
{
    Grava();
    Novo();
    FormShow();
}

void TRecordEditor::B_GravaClick()
{
    Grava();
    close();
}

void TRecordEditor::B_SairClick() { close(); }

void TRecordEditor::FormCloseQuery(bool& CanClose)
{
    if (!MainTable || NO_Update || !MainTable->cachedUpdates)
        return;
    // The first test sees changes already posted to the cache, the second those still in the edit
    // buffer.
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return;
    switch (ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::MsgKind::Confirmation,
                           ui::Buttons::YesNoCancel)) {
    case ui::Button::Yes:
        Grava();
        break;
    case ui::Button::No:
        Cancela();
        break;
    // Cancel, or any answer other than Yes and No, keeps the window open with the data as it is.
    default:
        CanClose = false;
    }
}

void TRecordEditor::FormShow()
{
    FormularioAtivo = objectName();
    // A disabled or hidden field is skipped, because it cannot take the focus.
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->isVisible())
        FirstTabField->setFocus();
}
