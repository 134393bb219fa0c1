/*
 * Puts a lookup dialog together around one query, whose rows reach DBGrid1 through DataSource1.
 * The OK button, a double click and Enter in the grid lead to B_OKClick, while the cancel button
 * and Esc lead to B_CancelaClick. Both set ModalResult and then call close, so the base form's
 * close path decides the end. The search itself is left to the variant's Pesquisar. The caller
 * starts the dialog with runModal and afterwards reads the chosen row with valueOfColumn.
 */
#include "framework/PesquisaBase.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

TPesquisaBase::TPesquisaBase(QWidget* parent) : TFormBase(parent), Query(QStringLiteral("Data_Base"))
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setSizeable(true, false, true);
    resize(780, 440);
    Query.name = QStringLiteral("Query");

    B_OK = addToolButton(QStringLiteral("&OK"), QString(), ui::glyph(ui::Glyph::Ok));
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = addToolButton(QStringLiteral("&Cancela"), QString(), ui::glyph(ui::Glyph::Cancel));
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Tabela = addToolButton(QStringLiteral("&Tabela"), QString(), ui::glyph(ui::Glyph::Table));
    B_Tabela->setObjectName(QStringLiteral("B_Tabela"));
    // Hidden and without a click handler here, so a screen that wants this button has to show it
    // and connect it.
    B_Tabela->hide();
    connect(B_OK, &QAbstractButton::clicked, this, [this] { run([this] { B_OKClick(); }); });
    connect(B_Cancela, &QAbstractButton::clicked, this, [this] { run([this] { B_CancelaClick(); }); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Created as a child of the panel but not put into PanelLayout, because each variant decides
    // where it stands among its own controls.
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(160);
    PanelLayout = new QHBoxLayout(Panel1);
    PanelLayout->setContentsMargins(0, 0, 0, 4);
    ClientLayout->addWidget(Panel1);

    DataSource1.setDataSet(&Query);
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(&DataSource1);
    QFont titles = DBGrid1->horizontalHeader()->font();
    titles.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titles);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Each new row set sizes the columns to what they show.
    connect(DBGrid1->model(), &QAbstractItemModel::modelReset, DBGrid1, [this] { DBGrid1->resizeColumnsToContents(); });
    connect(DBGrid1->model(), &QAbstractItemModel::rowsInserted, DBGrid1, [this](const QModelIndex&, int first) {
        if (first < 256)   // the first screenful only: later batches must not make the columns jump
            DBGrid1->resizeColumnsToContents();
    });
    ClientLayout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &ui::DataGrid::dblClick, this, [this] { run([this] { B_OKClick(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("Pesquisar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    Pesquisar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Pesquisar1);
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Only outside the search panel, where Enter searches.
    OK1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGrid1->addAction(OK1);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcut covers the whole window, so Esc cancels from the search panel as well as from
    // the grid.
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    addAction(Cancela1);
    connect(Pesquisar1, &QAction::triggered, this, [this] { run([this] { Pesquisar(); }); });
    connect(OK1, &QAction::triggered, this, [this] { run([this] { B_OKClick(); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { run([this] { B_CancelaClick(); }); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    // The same keys as OK1, limited to the panel and its children. The two areas do not overlap,
    // so the focus decides which action runs. If one of them covered the window, Qt would find the
    // shortcut ambiguous and trigger neither.
    Localizar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Localizar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(Localizar1);
    connect(Localizar1, &QAction::triggered, this, [this] { run([this] { Localizar1Click(); }); });
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });
}

// Query and DataSource1 are members and are destroyed right after this body, whereas child widgets
// live until the QWidget destructor. Left to Qt, the grid would outlive the source it listens to.
TPesquisaBase::~TPesquisaBase()
{
    // The grid listens to the data source: it goes first.
    delete DBGrid1;
    DBGrid1 = nullptr;
}

// The result has to be set before close, since closeEvent passes ModalResult on to done.
// FormCloseQuery can still refuse, and then the dialog stays open.
void TPesquisaBase::B_OKClick()
{
    ModalResult = QDialog::Accepted;
    close();
}

void TPesquisaBase::B_CancelaClick()
{
    ModalResult = QDialog::Rejected;
    close();
}

void TPesquisaBase::Localizar1Click()
{
    Pesquisar();
    // Pesquisar is the variant's code, so the dialog may no longer be on screen when it returns.
    // If the search throws, this is not reached and the focus stays in the panel.
    if (isVisible())
        DBGrid1->setFocus();
}

// Columns count from 1 while the query's fields count from 0, so column 3 reads field 2. Column 0,
// a column past the last, a closed query and an empty row set all give a null QVariant.
QVariant TPesquisaBase::valueOfColumn(int column)
{
    if (!Query.active() || Query.isEmpty() || column < 1 || column > Query.fieldCount())
        return QVariant();
    return Query.field(column - 1).value();
}

bool TPesquisaBase::runModal()
{
    // The long-lived lookups have no parent: once shown they are tied to the screen that asked, which then
    // stays in sight under them instead of going behind the follow-up's main window.
    const QPointer<QWidget> owner = QApplication::activeWindow();
    // The active window is noted before exec, because afterwards it would be this dialog. The
    // timer of 0 fires once exec's event loop is running, when the dialog has the native window
    // that windowHandle needs. The QPointer covers an owner destroyed in the meantime.
    QTimer::singleShot(0, this, [this, owner] {
        if (owner && owner != this && owner->windowHandle() && windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
    });
    // exec returns what closeEvent gave to done. Closing from the title bar leaves the Rejected
    // set at show time, which gives false here unless a handler chose otherwise.
    return exec() == QDialog::Accepted;
}
