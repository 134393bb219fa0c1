/*
 * Runs a register window: a grid over a main query, with toolbar buttons and a matching popup
 * menu. FormShow saves the query's starting text, applies the user's rights and only then opens
 * the data. Filtering always restarts from that saved text, while sorting rewrites the tail of the
 * current text; both leave their last settings in fields that the next filter run reads.
 * AtualizaValueFields uses the same saved text to refresh one row without reading the whole
 * listing again.
 */
#include "framework/C_EntryGrid2.h"

#include "framework/FiltroGlobal.h"
#include "framework/ListingHook.h"
#include "framework/Rights.h"
#include "framework/SqlMarkers.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Query.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

TF_EntryGrid2::TF_EntryGrid2(QWidget* parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid2"));
    setSizeable(true, true, true);
    installKeyPreview(false);

    auto button = [this](const char* name, const QString& caption, const QString& hint, ui::Glyph g) {
        ui::ToolButton* b = addToolButton(caption, hint, ui::glyph(g));
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    B_Novo = button("B_Novo", QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"), ui::Glyph::New);
    B_Altera = button("B_Altera", QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"), ui::Glyph::Edit);
    B_Exclui = button("B_Exclui", QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"), ui::Glyph::Delete);
    ToolBar1->addDivider();
    B_Filtro = button("B_Filtro", QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"), ui::Glyph::Filter);
    B_Print = button("B_Print", QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"), ui::Glyph::Print);
    // Starts disabled, so a screen with a listing to print has to enable it.
    B_Print->setEnabled(false);
    ToolBar1->addDivider();
    B_Sair = button("B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), ui::Glyph::Exit);
    // Read once at construction, so the filter builder must be installed before the window is
    // created for the button to be usable.
    B_Filtro->setEnabled(bool(filtroGlobal()));

    connect(B_Altera, &QAbstractButton::clicked, this, [this] { run([this] { B_AlteraClick(); }); });
    connect(B_Exclui, &QAbstractButton::clicked, this, [this] { run([this] { B_ExcluiClick(); }); });
    connect(B_Filtro, &QAbstractButton::clicked, this, [this] { run([this] { B_FiltroClick(); }); });
    connect(B_Print, &QAbstractButton::clicked, this, [this] { run([this] { B_PrintClick(); }); });
    connect(B_Sair, &QAbstractButton::clicked, this, [this] { run([this] { B_SairClick(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds the action to the form as well as to the menu, so its shortcut works while the menu is
    // closed. With a button given, the action clicks it, and only if enabled, so menu, shortcut
    // and toolbar share one handler.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key, ui::ToolButton* b) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        if (b)
            connect(a, &QAction::triggered, b, [b] { if (b->isEnabled()) b->click(); });
        return a;
    };
    Novo1 = item("Novo1", QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), B_Novo);
    Altera1 = item("Altera1", QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return), B_Altera);
    Exclui1 = item("Exclui1", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), B_Exclui);
    Filtro1 = item("Filtro1", QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F), B_Filtro);
    Imprime1 = item("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), B_Print);
    Sair1 = item("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4), B_Sair);
    // There is no button behind this item, so nothing is connected to it here.
    Permisses1 = item("Permisses1", QStringLiteral("Permissões"), QKeySequence(), nullptr);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the form's own coordinates, while the popup needs screen ones.
    connect(this, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

TF_EntryGrid2::~TF_EntryGrid2()
{
    if (MainTable)
        MainTable->close();
    FormularioAtivo.clear();
}

void TF_EntryGrid2::FormShow()
{
    // Filters act on the main query unless the screen has named another one beforehand.
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // The text as it stands now becomes the base for filtra and AtualizaValueFields, so a screen
    // must have set its SQL before it is shown.
    if (MainTableFiltro)
        SQL_INICIAL_Filtro = MainTableFiltro->sqlText();
    FormularioAtivo = objectName();
    // Lets the window paint before the slower steps. User input is held back so no button can run
    // before the rights are applied.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const TDireitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    B_Novo->setEnabled(!NO_Insert);
    // Without the update right the button stays enabled but offers viewing instead of editing.
    B_Altera->setCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    // The menu items copy the buttons' state here once; later changes to a button do not reach its
    // item by themselves.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Altera1->setText(B_Altera->caption());
    Exclui1->setEnabled(B_Exclui->isEnabled());

    if (MainTable)
        MainTable->open();
}

bool TF_EntryGrid2::FormKeyPress(QKeyEvent& Key)
{
    // Enter always moves on, also out of grids and memos.
    if (Key.key() != Qt::Key_Return && Key.key() != Qt::Key_Enter)
        return false;
    if (QWidget* f = QApplication::focusWidget())
        ui::focusNext(f, true);
    // Enter counts as handled even when no widget has the focus.
    return true;
}

void TF_EntryGrid2::B_SairClick() { close(); }

// Passes the last hidden condition along, so a filter chosen by the user still works within it.
void TF_EntryGrid2::B_FiltroClick() { filtra(false, ULTIMA_CONDICAO_EXTRA); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { filtra(true, Condicao); }

// Gives the builder the base text and the last criteria, and takes back a new statement with its
// parameters. Does nothing without a builder or a query to filter. An unchanged statement ends the
// run early, leaving the stored criteria and the rows as they were.
void TF_EntryGrid2::filtra(bool hidden, const QString& condicao)
{
    const FiltroGlobal& builder = filtroGlobal();
    if (!builder || !MainTableFiltro)
        return;
    // Taken before the builder runs, because the builder receives the query itself.
    const QString kept = MainTableFiltro->sqlText();
    FiltroEntrada in;
    // Starting from the base text and not the current one makes a new filter replace the previous
    // one instead of nesting inside it.
    in.SQL_MAINTABLE = SQL_INICIAL_Filtro;
    in.MemoWhere = ULTIMO_CRITERIO_Filtro;
    in.CONDICAO_EXTRA = condicao;
    // "A,B" becomes two entries. Skipping empty parts makes an empty string an empty list, not a
    // list with one blank field.
    in.ListFieldOrderSelect = ULTIMO_ORDER_BY_Filtro.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const FiltroResultado out = builder(in, *MainTableFiltro, hidden);
    if (out.Sql.toLower() == kept.toLower())
        return;
    ULTIMO_CRITERIO_Filtro = out.MemoWhere;
    ULTIMO_ORDER_BY_Filtro = out.ListFieldOrderSelect.join(QLatin1Char(','));
    // Only hidden runs store the extra condition, so an interactive filter cannot overwrite it.
    if (hidden)
        ULTIMA_CONDICAO_EXTRA = out.CONDICAO_EXTRA;
    ui::Hourglass wait;
    // The new text goes in first, since the parameters are then looked up by name in the query
    // that holds it.
    MainTableFiltro->setSql(out.Sql);
    for (const FiltroParametro& p : out.ParametersValues) {
        db::Param& param = MainTableFiltro->paramByName(p.Name);
        param.setDataType(p.DataType);
        param.setValue(p.Value);
    }
    MainTableFiltro->open();
}

void TF_EntryGrid2::B_PrintClick()
{
    const ListingPrinter& print = listingPrinter();
    if (!print)
        return;
    // The listing is titled "Listagem " + the caption.
    const QString title = windowTitle();
    // The first view that is set wins, in this order; the flags differ with the kind of view
    // passed.
    if (Grid)
        print(Grid, false, false, title, this);
    else if (cxGridTV)
        print(cxGridTV, true, false, title, this);
    else if (cxGridBandTV)
        print(cxGridBandTV, true, true, title, this);
}

// Builds the read-only grid, makes it the one B_PrintClick prints, and returns it for further
// setup. The form owns it as parent.
ui::DataGrid* TF_EntryGrid2::addRegisterGrid(db::DataSource* source, std::initializer_list<GridColumn> columns)
{
    auto* grid = new ui::DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setReadOnly(true);
    grid->setDataSource(source);
    for (const GridColumn& c : columns)
        grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width).headerAlignment = Qt::AlignCenter;
    // Called after the loop because the header alignment is set on each column after it has been
    // added.
    grid->columnsChanged();
    grid->horizontalHeader()->setStretchLastSection(true);
    ClientLayout->addWidget(grid, 1);
    connect(grid, &ui::DataGrid::titleClick, this,
            [this, grid](ui::Column& column) { run([this, grid, &column] { OnCliqueTitulo(grid, column); }); });
    // Goes through the button, so a double click does nothing while B_Altera is disabled.
    connect(grid, &ui::DataGrid::dblClick, this, [this] { B_Altera->click(); });
    Grid = grid;
    return grid;
}

void TF_EntryGrid2::OnCliqueTitulo(ui::DataGrid* grid, ui::Column& column)
{
    if (db::Query* q = grid->dataSet())
        OnCliqueTitulo(*q, column.fieldName);
}

// Sorts by a field and flips the direction on repeated clicks. The first click on a field gives
// ASC; the second finds that ASC clause in the text and gives DESC; the third no longer finds it
// and returns to ASC. Clicking another field starts at ASC.
void TF_EntryGrid2::OnCliqueTitulo(db::Query& query, const QString& fieldName)
{
    ui::Hourglass wait;
    QString text = query.sqlText();
    const QString field = sqlmarkers::quoted(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString direction = text.contains(QStringLiteral("ORDER BY ") + field + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    // Everything from the marker on is the previous sort and is cut off. Text without a marker is
    // wrapped as a subquery, so an ORDER BY of its own cannot clash with the one added. The marker
    // added below means later clicks cut the tail and do not wrap again.
    const int marker = text.indexOf(sqlmarkers::orderByMarker());
    if (marker >= 0)
        text.truncate(marker);
    else
        text = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(") X\n");
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += sqlmarkers::orderByMarker() + QStringLiteral("\nORDER BY ") + field + direction;
    query.setSql(text);
    query.open();
    // Only the filtered query's order is remembered for the next filter run, and it is the field
    // alone, without the direction.
    if (&query == MainTableFiltro)
        ULTIMO_ORDER_BY_Filtro = field;
}

// Reads the current row again by its key and copies the values into the open listing, which keeps
// its position and other rows. Without an open, non-empty main query it does nothing.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    if (!MainTable || !MainTable->active() || MainTable->isEmpty())
        return;
    db::Query fresh(MainTable->databaseName);
    fresh.setSql(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" )\n WHERE ") + pChaveUnica
                 + QStringLiteral(" = :pChaveUnica"));
    db::Params& params = fresh.params();
    // The base text comes before the key condition, so its parameters are matched to the main
    // query's by position. With two of them, indexes 0 and 1 are copied and index 2 is the key,
    // recognised by name.
    for (int i = 0; i < params.count(); ++i) {
        db::Param& p = params[i];
        if (p.name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            const db::Field& key = MainTable->fieldByName(pChaveUnica);
            p.setDataType(key.dataType());
            p.setValue(key.value());
        } else if (i < MainTable->params().count()) {
            const db::Param& same = MainTable->params()[i];
            p.setDataType(same.dataType());
            p.setValue(same.value());
        }
    }
    fresh.open();
    // A row no longer found by its key is left on screen as it was.
    if (fresh.isEmpty())
        return;
    // The row takes the database's values as if it had been read so: no write, and the screen's own
    // edit and post handlers stay out of it.
    struct Quiet {
        db::Query& q;
        db::Query::Event beforeEdit, afterEdit, beforePost, afterPost;
        bool cached;
        explicit Quiet(db::Query& query)
            : q(query), beforeEdit(query.beforeEdit), afterEdit(query.afterEdit), beforePost(query.beforePost),
              afterPost(query.afterPost), cached(query.cachedUpdates)
        {
            q.beforeEdit = q.afterEdit = q.beforePost = q.afterPost = db::Query::Event();
            // With cached updates on, post keeps the row in memory instead of writing it to the
            // database.
            q.cachedUpdates = true;
        }
        // Puts handlers and caching mode back on every exit, including the early return below and
        // an exception while copying.
        ~Quiet()
        {
            q.beforeEdit = beforeEdit;
            q.afterEdit = afterEdit;
            q.beforePost = beforePost;
            q.afterPost = afterPost;
            q.cachedUpdates = cached;
        }
    } quiet(*MainTable);
    if (MainTable->updatesPending())
        return;   // never drop changes waiting to be written
    MainTable->edit();
    // Fields are matched by position, so both queries must list them in the same order. The
    // smaller count sets the limit: with 12 and 10 fields, only 0 to 9 are copied.
    const int n = std::min(fresh.fieldCount(), MainTable->fieldCount());
    for (int i = 0; i < n; ++i)
        MainTable->setCurrentValue(i, fresh.field(i).value());   // read-only fields too
    MainTable->post();
    MainTable->commitUpdates();
}
