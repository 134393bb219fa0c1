/*
 * Runs the screen that edits one purchase order item spread over up to fifteen sizes, with the
 * stock figures of its material beside it. The screen holds widgets and steps, while the queries
 * and the running grand total belong to the owner, so both sides see the same state. Entering a
 * material renames and shows the size columns, then reopens the lines. Each line sums its sizes,
 * and the posted lines supply an average price that feeds the item's total. Pending lines have to
 * be posted before a price is averaged or the item saved, which is why focus changes and the save
 * step both run the lines' exit step.
 */
#include "purchase/PurchaseLookup.h"
#include "purchase/U_Compra_Direta_Altera_Item_Grade.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera.h"

#include "framework/U_PesquisaGlobal.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Errors.h"
#include "platform/db/Number.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

TF_Compra_Direta_Altera_Item_Grade* F_Compra_Direta_Altera_Item_Grade = nullptr;

namespace {

// Size fields are numbered from 1 (T1 to T15, QUANTIDADE1 to QUANTIDADE15) but grid columns from
// 0, so T1 sits in column 0 of the lines grid.
constexpr int kSizes = 15;
constexpr int kLineColumns = 19;   // sizes, total, destination, complement, unit price
constexpr int kStockColumns = 18;  // company, kind, sizes, total

// Fields are written only in these two states. Callers either skip their write when this is false
// or call edit() first.
bool editing(const db::Query& q)
{
    return q.state() == db::DataSetState::Edit || q.state() == db::DataSetState::Insert;
}

// The palette is copied, changed in one role and set back, so the widget's other colours stay as
// they were.
void setEditColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

// Builds the widgets, binds them to the owner's data sources and wires the events. No query is
// opened here; that waits for FormShow or for a material being entered. The owner must outlive the
// screen, since every step reaches its queries through owner_.
TF_Compra_Direta_Altera_Item_Grade::TF_Compra_Direta_Altera_Item_Grade(TF_Compra_Direta_Altera* owner)
    : TF_DetailGrid2(owner), owner_(owner)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera_Item_Grade"));
    setWindowTitle(QStringLiteral("Detalhes Item Compra"));
    F_Compra_Direta_Altera_Item_Grade = this;
    resize(798, 570);
    // The edits and labels outside the two grids all share this source, so they follow the same
    // item record that MainTable is expected to hold.
    db::DataSource* item = &owner_->DS_Item_Compra;

    // Material.
    auto* materialLine = new QHBoxLayout();
    materialLine->setContentsMargins(8, 6, 8, 2);
    materialLine->addWidget(new QLabel(QStringLiteral("Material"), this));
    DBEdit1 = new ui::DBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(item);
    DBEdit1->setDataField(QStringLiteral("CODIGO_MATERIAL"));
    DBEdit1->setFixedWidth(90);
    // The pattern also accepts an empty text, so the code can be cleared; only characters other
    // than digits are refused.
    DBEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), DBEdit1));
    materialLine->addWidget(DBEdit1);
    b_material = new ui::ToolButton(QString(), this);
    b_material->setObjectName(QStringLiteral("b_material"));
    b_material->setGlyph(ui::glyph(ui::Glyph::Search));
    b_material->setAutoRaise(true);
    b_material->setHint(QStringLiteral("F3 Pesquisa"));
    materialLine->addWidget(b_material);
    DBText3 = new ui::DBLabel(this);
    DBText3->setObjectName(QStringLiteral("DBText3"));
    DBText3->setDataSource(item);
    DBText3->setDataField(QStringLiteral("NOME_MATERIAL"));
    DBText3->setFont(ui::captionFont());
    materialLine->addWidget(DBText3, 1);
    ClientLayout->addLayout(materialLine);

    // Quantity lines and prices.
    gbCompra = new QGroupBox(QStringLiteral("Co&mpra"), this);
    gbCompra->setObjectName(QStringLiteral("gbCompra"));
    auto* compra = new QGridLayout(gbCompra);
    DBGrid1 = new ui::DataGrid(gbCompra);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The sizes must stay the first fifteen columns. Reconstitui_Grid shows them again by index 0
    // to 14, and DBGrid1Enter returns to index 0 as the first size.
    for (int n = 1; n <= kSizes; ++n) {
        ui::Column& c = DBGrid1->addColumn(QStringLiteral("T%1").arg(n), QStringLiteral("T%1").arg(n), 34);
        c.name = QStringLiteral("T%1").arg(n);
        c.headerAlignment = Qt::AlignCenter;
        c.readOnly = true;
    }
    // This column shows the sum DBGrid1ColEnter writes, so it is read-only, and Enter steps over
    // it.
    ui::Column& total = DBGrid1->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Total"), 60);
    total.readOnly = true;
    // The colour number is split from its low byte upwards into red, green and blue. 14211288
    // gives 216 for each of them, a light grey.
    total.background = QColor(14211288 & 0xFF, (14211288 >> 8) & 0xFF, (14211288 >> 16) & 0xFF);
    DBGrid1->addColumn(QStringLiteral("DESTINO"), QStringLiteral("Destino"), 80);
    DBGrid1->addColumn(QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"), 100);
    DBGrid1->addColumn(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Vr. Unitário"), 80);
    DBGrid1->setDataSource(&owner_->DS_Item_Compra_Grade);
    // Enter has to arrive at the grid as a key, because DBGrid1KeyPress uses it to step from cell
    // to cell.
    ui::setWantsEnter(DBGrid1, true);
    compra->addWidget(DBGrid1, 0, 0);
    b_exclui = new ui::ToolButton(QStringLiteral("&Exclui"), gbCompra);
    b_exclui->setObjectName(QStringLiteral("b_exclui"));
    compra->addWidget(b_exclui, 0, 1, Qt::AlignTop);
    MenuItem1 = new QAction(QStringLiteral("&Exclui"), DBGrid1);
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // With this context Ctrl+Del works while the focus is in the grid or its cell editor, and does
    // nothing from the other fields of the screen.
    MenuItem1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGrid1->addAction(MenuItem1);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu goes through the button instead of calling the step itself, so disabling b_exclui
    // blocks the menu and its shortcut as well.
    connect(MenuItem1, &QAction::triggered, this, [this] {
        if (b_exclui->isEnabled())
            b_exclui->click();
    });
    auto* compraLabel = new QLabel(gbCompra);
    compraLabel->setBuddy(DBGrid1);

    Panel2 = new QWidget(gbCompra);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Two lines, so the screen keeps its width: quantity, price and total, then the percentages.
    auto* panelLines = new QVBoxLayout(Panel2);
    panelLines->setContentsMargins(0, 4, 0, 0);
    auto* amounts = new QHBoxLayout();
    auto* percents = new QHBoxLayout();
    panelLines->addLayout(amounts);
    panelLines->addLayout(percents);
    // The edit lambda captures this pointer by reference and adds to whichever row it points at
    // when called. Moving a call across the later switch to percents moves the field to the other
    // row.
    QHBoxLayout* prices = amounts;
    // Returns the label it has just created, so the caller can place it in the layout within the
    // same expression.
    auto label = [&](ui::DBLabel*& target, const char* name, const char* field) {
        target = new ui::DBLabel(Panel2);
        target->setObjectName(QString::fromLatin1(name));
        target->setDataSource(item);
        target->setDataField(QString::fromLatin1(field));
        target->setFont(ui::captionFont());
        return target;
    };
    // The percent flag only changes the look: a width of 60 instead of 90 and a "%" after the
    // field. The value is bound the same way in both cases.
    auto edit = [&](ui::DBEdit*& target, const char* name, const char* field, const char* caption, bool percent) {
        auto* l = new QLabel(QString::fromUtf8(caption), Panel2);
        target = new ui::DBEdit(Panel2);
        target->setObjectName(QString::fromLatin1(name));
        target->setDataSource(item);
        target->setDataField(QString::fromLatin1(field));
        target->setFixedWidth(percent ? 60 : 90);
        target->setUnsigned(true);
        l->setBuddy(target);
        prices->addWidget(l);
        prices->addWidget(target);
        if (percent)
            prices->addWidget(new QLabel(QStringLiteral("% "), Panel2));
    };
    prices->addWidget(new QLabel(QStringLiteral("Quantidade"), Panel2));
    prices->addWidget(label(DBText1, "DBText1", "QUANTIDADE"));
    prices->addSpacing(16);
    edit(DBEdit11, "DBEdit11", "VALOR_UNITARIO", "&Valor Unitário", false);
    prices->addSpacing(16);
    prices->addWidget(new QLabel(QStringLiteral("Valor Total"), Panel2));
    prices->addWidget(label(DBText2, "DBText2", "VALOR_TOTAL"), 1);
    // From here on the edit lambda fills the second row.
    prices = percents;
    edit(DBEdit2, "DBEdit2", "DESCONTO_PERCENTUAL", "&Desconto", true);
    edit(DBEdit3, "DBEdit3", "DESCONTO_PROMOCIONAL", "De&sc. Promocional", true);
    edit(DBEdit4, "DBEdit4", "DESCONTO_OUTROS", "O&utros Descontos", true);
    edit(DBEdit5, "DBEdit5", "PERCENTUAL_IPI", "&IPI", true);
    percents->addStretch(1);
    compra->addWidget(Panel2, 1, 0, 1, 2);
    ClientLayout->addWidget(gbCompra, 3);

    // Stock and sales per size.
    gbEstoque = new QGroupBox(QStringLiteral("Es&toque"), this);
    gbEstoque->setObjectName(QStringLiteral("gbEstoque"));
    auto* estoque = new QVBoxLayout(gbEstoque);
    auto* period = new QHBoxLayout();
    period->addWidget(new QLabel(QStringLiteral("Período"), gbEstoque));
    AdrockDateTimeEdit1 = new ui::DateEdit(gbEstoque);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit2 = new ui::DateEdit(gbEstoque);
    AdrockDateTimeEdit2->setObjectName(QStringLiteral("AdrockDateTimeEdit2"));
    period->addWidget(AdrockDateTimeEdit1);
    period->addWidget(AdrockDateTimeEdit2);
    b_executa_produto = new ui::ToolButton(QString(), gbEstoque);
    b_executa_produto->setObjectName(QStringLiteral("b_executa_produto"));
    b_executa_produto->setGlyph(ui::glyph(ui::Glyph::Search));
    b_executa_produto->setHint(QStringLiteral("F9 Executa Pesquisa"));
    period->addWidget(b_executa_produto);
    period->addStretch();
    estoque->addLayout(period);
    DBGrid2 = new ui::DataGrid(gbEstoque);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // Two columns come before the sizes here, so size n is at index n + 1, for example T1 at 2 and
    // T15 at 16. Reconstitui_Grid relies on this offset of 2; another leading column would have to
    // change it too.
    DBGrid2->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60);
    DBGrid2->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Tipo"), 60);
    for (int n = 1; n <= kSizes; ++n)
        DBGrid2->addColumn(QStringLiteral("QUANTIDADE%1").arg(n), QStringLiteral("T%1").arg(n), 40).headerAlignment =
            Qt::AlignCenter;
    DBGrid2->addColumn(QStringLiteral("QUANTIDADE_TOTAL"), QStringLiteral("Total"), 60);
    DBGrid2->setReadOnly(true);
    QPalette info = DBGrid2->palette();
    info.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    DBGrid2->setPalette(info);
    DBGrid2->setDataSource(&owner_->DS_Estoque_Produto);
    estoque->addWidget(DBGrid2);
    ClientLayout->addWidget(gbEstoque, 2);

    // Alt+M and Alt+T focus the grids of their groups.
    auto* toLines = new QAction(this);
    toLines->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    connect(toLines, &QAction::triggered, this, [this] { ui::moveFocus(DBGrid1); });
    auto* toStock = new QAction(this);
    toStock->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
    connect(toStock, &QAction::triggered, this, [this] { ui::moveFocus(DBGrid2); });
    addActions({toLines, toStock});

    // Events.
    ui::setOnExit(DBEdit1, [this] { DBEdit1Exit(); });
    // Only a plain F3 with the search button enabled is handled. In every other case false is
    // returned and the key is left unused, so a locked material cannot be searched from the
    // keyboard either.
    ui::setOnKeyDown(DBEdit1, [this](QKeyEvent& e) {
        if (e.key() != Qt::Key_F3 || e.modifiers() != Qt::NoModifier || !b_material->isEnabled())
            return false;
        run([this] { b_materialClick(); });
        return true;
    });
    connect(b_material, &QAbstractButton::clicked, this, [this] { run([this] { b_materialClick(); }); });
    // The total depends on price, discounts and IPI, so it is computed again whenever one of these
    // five fields is left.
    for (ui::DBEdit* e : {DBEdit11, DBEdit2, DBEdit3, DBEdit4, DBEdit5})
        ui::setOnExit(e, [this] { Calcula_Valor_Total(); });
    // The flag starts as false and is set only once the key step returns, so a step that ends in
    // an exception does not report the key as used.
    ui::setOnKeyDown(DBGrid1, [this](QKeyEvent& e) {
        bool used = false;
        run([&] { used = DBGrid1KeyPress(e); });
        return used;
    });
    connect(DBGrid1, &ui::DataGrid::editorEntered, this, [this] { run([this] { DBGrid1Enter(); }); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // Moving up or down within the same column does not recompute the line; only a
                // change of column does.
                if (now.column() != before.column())
                    run([this] { DBGrid1ColEnter(); });
            });
    // Leaving the lines (not for the grid's own cell editor) posts the pending line; entering the price
    // panel, through any of its controls, proposes the lines' average price.
    leavingLines_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        const auto inLines = [this](QWidget* w) { return w && (w == DBGrid1 || DBGrid1->isAncestorOf(w)); };
        if (inLines(before) && !inLines(now) && now && now->window() == this)
            run([this] { DBGrid1Exit(); });
        const auto inPrices = [this](QWidget* w) { return w && Panel2->isAncestorOf(w); };
        // Moving between two controls inside the panel does not count as entering it, so the price
        // is not proposed again at every Tab.
        if (inPrices(now) && !inPrices(before) && now->window() == this)
            run([this] { Panel2Enter(); });
    });
    connect(b_exclui, &QAbstractButton::clicked, this, [this] { run([this] { b_excluiClick(); }); });
    connect(b_executa_produto, &QAbstractButton::clicked, this, [this] { run([this] { b_executa_produtoClick(); }); });
    // F9 repeats the stock search from either date or from the stock grid, the same as the button
    // beside the dates.
    for (QWidget* w : {static_cast<QWidget*>(AdrockDateTimeEdit1), static_cast<QWidget*>(AdrockDateTimeEdit2),
                       static_cast<QWidget*>(DBGrid2)})
        ui::setOnKeyDown(w, [this](QKeyEvent& e) {
            if (e.key() != Qt::Key_F9 || e.modifiers() != Qt::NoModifier)
                return false;
            run([this] { b_executa_produtoClick(); });
            return true;
        });

    // The owner gets bare pointers to the grid and the screen. The destructor has to take them
    // back, or the owner would keep pointing at deleted objects.
    owner_->gradeLinesGrid = DBGrid1;
    owner_->gradeScreen = this;
}

// The focus connection goes first: destroying child widgets can move the focus, and the handler
// would then run on a half-destroyed screen. Each shared pointer is cleared only if it still
// points here, so a newer screen that has registered itself keeps its entry.
TF_Compra_Direta_Altera_Item_Grade::~TF_Compra_Direta_Altera_Item_Grade()
{
    disconnect(leavingLines_);
    if (owner_->gradeLinesGrid == DBGrid1)
        owner_->gradeLinesGrid = nullptr;
    if (owner_->gradeScreen == this)
        owner_->gradeScreen = nullptr;
    if (F_Compra_Direta_Altera_Item_Grade == this)
        F_Compra_Direta_Altera_Item_Grade = nullptr;
}

// The total is kept by the owner, not here; FormShow loads it and b_excluiClick adjusts it.
double TF_Compra_Direta_Altera_Item_Grade::quantidade_total() const { return owner_->quantidadeTotalGrade; }

// Disables both ways to change the material, typing and searching, and greys the field. FormShow
// undoes this when the item is a new one.
void TF_Compra_Direta_Altera_Item_Grade::lockMaterial()
{
    DBEdit1->setEnabled(false);
    setEditColor(DBEdit1, QColor(0xF0, 0xF0, 0xF0));
    b_material->setEnabled(false);
}

// Does nothing unless the item is in edit or insert, so leaving a price field of an item that is
// only being viewed changes no data.
void TF_Compra_Direta_Altera_Item_Grade::Calcula_Valor_Total()
{
    if (MainTable && editing(*MainTable))
        purchase::computeItemTotal(*MainTable, true);
}

// Puts the chosen material's code and name into the item. The sizes are not rebuilt here: the
// focus is moved to the material field first, and leaving that field runs DBEdit1Exit, which
// rebuilds them.
void TF_Compra_Direta_Altera_Item_Grade::b_materialClick()
{
    ui::moveFocus(DBEdit1);
    const double supplier = owner_->Q_Ordem_Compra.fieldByName(QStringLiteral("codigo_fornecedor")).asFloat();
    // The inner joins limit the list to materials that are linked to the order's supplier and have
    // at least one product. A material with several products would appear once for each, so
    // distinct folds the rows into one.
    const QStringList sql{
        QStringLiteral("SELECT distinct substr(M.nome,0,40) \"Nome\", M.codigo_material \"Código\", a.descricao \"Marca\","),
        QStringLiteral("       f.nome \"Família\", g.nome \"Grupo\""),
        QStringLiteral("  FROM orvik_mat.material M, ORVIK_MAT.Material_Fornecedor MF, ORVIK_MAT.Marca A,"),
        QStringLiteral("       ORVIK_MAT.Grupo G, ORVIK_MAT.Familia F, ORVIK_VEN.Produto P"),
        QStringLiteral(" WHERE MF.codigo_material = M.codigo_material"),
        QStringLiteral("   AND A.codigo_marca = M.codigo_marca"),
        QStringLiteral("   AND F.codigo_familia = M.codigo_familia"),
        QStringLiteral("   AND G.codigo_familia = M.codigo_familia"),
        QStringLiteral("   AND G.codigo_grupo = M.codigo_grupo"),
        QStringLiteral("   AND p.codigo_material = m.codigo_material"),
        QStringLiteral("   AND mf.codigo_fornecedor = :codigo_fornecedor"),
        QStringLiteral("   AND M.nome like :wordsearch"),
    };
    const QVariant result =
        purchase::lookupCode(this, sql, 2, true, {{QStringLiteral("codigo_fornecedor"), supplier}});
    // With no choice made, the item keeps its material and is not put into edit.
    if (result.isNull())
        return;
    if (!editing(*MainTable))
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(result);
    MainTable->fieldByName(QStringLiteral("NOME_MATERIAL"))
        .setValue(GetValorCampo(QStringLiteral("Orvik_Mat.Material"), QStringLiteral("Nome"),
                                QStringLiteral("codigo_material"), QString(), result));
    DBEdit1->reset();
}

// The name is fetched again only while the item can be written, but the grids are rebuilt in
// either case.
void TF_Compra_Direta_Altera_Item_Grade::DBEdit1Exit()
{
    if (!MainTable)
        return;
    if (editing(*MainTable))
        MainTable->fieldByName(QStringLiteral("NOME_MATERIAL"))
            .setValue(GetValorCampo(QStringLiteral("Orvik_Mat.Material"), QStringLiteral("Nome"),
                                    QStringLiteral("codigo_material"), QString(),
                                    MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value()));
    Reconstitui_Grid();
}

void TF_Compra_Direta_Altera_Item_Grade::Reconstitui_Grid()
{
    // Creating the size map saves the item, whose save runs the pending exit step again: once is enough.
    if (rebuilding_)
        return;
    rebuilding_ = true;
    // The flag is cleared by a destructor, so an exception in the steps below cannot leave it set
    // and block all later rebuilds.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rebuilding_};
    // The size columns a previous material had no product for come back before the new material's sizes.
    for (int i = 0; i < kSizes; ++i) {
        DBGrid1->column(i).visible = true;
        DBGrid2->column(i + 2).visible = true;
    }
    // The order matters: the sizes are prepared first, then the period edits read the stock
    // query's parameters, and the lines are reopened last for the item as it then stands.
    owner_->Nomear_Nome_Coluna_Grid(DBGrid1, DBGrid2);
    showStockPeriod();
    reopenLines();
}

void TF_Compra_Direta_Altera_Item_Grade::showStockPeriod()
{
    // The stock figures open on the last 30 days whenever the sizes are prepared (a material entered or
    // changed); the period edits show the period the figures are of, not one typed for another material.
    db::Query& stock = owner_->Q_Estoque_Produto;
    AdrockDateTimeEdit1->setDate(stock.paramByName(QStringLiteral("data_inicial")).value().toDate());
    AdrockDateTimeEdit2->setDate(stock.paramByName(QStringLiteral("data_final")).value().toDate());
}

// A new parameter value takes effect only when the query is opened again, hence the close, set and
// open. The caller must have MainTable set, as it is used here without a test.
void TF_Compra_Direta_Altera_Item_Grade::reopenLines()
{
    db::Query& g = owner_->Q_Item_Compra_Grade;
    g.close();
    g.paramByName(QStringLiteral("ID_ITEM_COMPRA"))
        .setAsFloat(MainTable->fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat());
    g.open();
}

// Adds up all fifteen sizes of the line being edited, including those whose columns are hidden.
// With 2 in T1, 3 in T2 and nothing elsewhere, QUANTIDADE becomes 5. A line that is not in edit is
// left alone.
void TF_Compra_Direta_Altera_Item_Grade::DBGrid1ColEnter()
{
    db::Query& g = owner_->Q_Item_Compra_Grade;
    if (!g.active() || !editing(g))
        return;
    double quantity = 0;
    for (int n = 1; n <= kSizes; ++n)
        quantity += g.fieldByName(QStringLiteral("T%1").arg(n)).asFloat();
    g.fieldByName(QStringLiteral("QUANTIDADE")).setValue(quantity);
}

// Both Enter keys count, but only without Shift, Ctrl or Alt; other combinations are passed on.
bool TF_Compra_Direta_Altera_Item_Grade::DBGrid1KeyPress(QKeyEvent& key)
{
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) || key.modifiers() != Qt::NoModifier)
        return false;
    // Enter in a cell's editor first writes the cell; the grid steps once it has (editorEntered).
    if (QApplication::focusWidget() != DBGrid1)
        return false;
    DBGrid1Enter();
    return true;
}

// Moves one step along the line, passing hidden and read-only columns. If T11 to T15 are hidden,
// Enter on T10 (index 9) passes 10 to 14 and the read-only total at 15, and lands on DESTINO at
// 16.
void TF_Compra_Direta_Altera_Item_Grade::DBGrid1Enter()
{
    db::Query& g = owner_->Q_Item_Compra_Grade;
    if (!g.active())
        return;
    if (g.isEmpty()) {
        // Nothing to move along: the first line.
        g.append();
        DBGrid1->setSelectedIndex(0);
        return;
    }
    // The last visible column, not the last one in the grid, decides when Enter goes on to the
    // next line.
    int last = -1;
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        if (DBGrid1->column(c).visible)
            last = c;
    const int at = DBGrid1->selectedIndex();
    if (at < last) {
        int next = at + 1;
        // The search stops at the last visible column even if that one is read-only, so the index
        // never runs past the grid.
        while (next < last && (!DBGrid1->column(next).visible || DBGrid1->column(next).readOnly))
            ++next;
        DBGrid1->setSelectedIndex(next);
        return;
    }
    // Last column: the next line, a new one at the end, back on the first size.
    g.next();
    if (g.eof())
        g.append();
    DBGrid1->setSelectedIndex(0);
}

// Safe to repeat: once the line is posted or cancelled the query is no longer in edit, and a
// second call returns at once. The save and new steps count on this, as the focus change may
// already have run it.
void TF_Compra_Direta_Altera_Item_Grade::DBGrid1Exit()
{
    db::Query& g = owner_->Q_Item_Compra_Grade;
    if (!g.active() || !editing(g))
        return;
    // A new line nothing was typed into (Enter on the last column adds one) is dropped, not refused.
    bool blank = g.state() == db::DataSetState::Insert && g.fieldByName(QStringLiteral("DESTINO")).asString().trimmed().isEmpty()
                 && g.fieldByName(QStringLiteral("COMPLEMENTO")).asString().isEmpty()
                 && g.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat() == 0;
    for (int n = 1; blank && n <= kSizes; ++n)
        blank = g.fieldByName(QStringLiteral("T%1").arg(n)).asFloat() == 0;
    if (blank)
        g.cancel();
    else
        g.post();
}

// Takes the line's share off the grand total first and then removes the line. With a total of 120
// and a line of 20, the total becomes 100, and goes back to 120 if the delete cannot be written.
void TF_Compra_Direta_Altera_Item_Grade::b_excluiClick()
{
    db::Query& g = owner_->Q_Item_Compra_Grade;
    if (!g.active())
        return;
    const double lineTotal = g.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).asFloat();
    // Rounding to the quantity scale keeps small floating-point remainders from piling up over
    // repeated deletes. The owner's total always changes, the item's QUANTIDADE only while the
    // item is being edited.
    const auto adjust = [this](double by) {
        owner_->quantidadeTotalGrade = db::roundHalfAway(owner_->quantidadeTotalGrade + by, db::scale::quantity);
        if (editing(*MainTable))
            MainTable->fieldByName(QStringLiteral("QUANTIDADE")).setValue(owner_->quantidadeTotalGrade);
    };
    adjust(-lineTotal);
    if (g.isEmpty())
        return;
    // A line not yet posted has no stored row, so cancelling it is enough and nothing is written.
    if (g.state() == db::DataSetState::Insert) {
        g.cancel();
        return;
    }
    g.remove();
    try {
        owner_->writeGradeLines();
    } catch (...) {
        // Nothing was deleted: the line comes back and counts again.
        g.cancelUpdates();
        adjust(lineTotal);
        // Passed on after the repair, so the caller still learns that the delete failed.
        throw;
    }
}

// Proposes a price weighted by quantity. Each line's size sum is multiplied by the factor the
// database function returns for its destination. A line of 10 at 5.00 with factor 2 gives 20 and
// 100.00, a line of 20 at 8.00 with factor 1 gives 20 and 160.00, so the price is 260 / 40 = 6.50.
void TF_Compra_Direta_Altera_Item_Grade::Panel2Enter()
{
    db::Query& g = owner_->Q_Item_Compra_Grade;
    if (!g.active() || g.isEmpty() || !MainTable)
        return;
    QString sizes;
    // Builds "NVL(I.T1,0) + NVL(I.T2,0)" and so on up to T15. Without NVL a single empty size
    // would make the whole sum null in Oracle.
    for (int n = 1; n <= kSizes; ++n)
        sizes += (n > 1 ? QStringLiteral(" + ") : QString()) + QStringLiteral("NVL(I.T%1,0)").arg(n);
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT SUM((%1) * orvik.conta_caracter(destino, ',')) QUANTIDADE,").arg(sizes),
        QStringLiteral("       SUM(NVL(I.Valor_Unitario,0) * orvik.conta_caracter(destino, ',') * (%1)) VALOR").arg(sizes),
        QStringLiteral("  FROM orvik_mat.item_compra_grade I"),
        QStringLiteral(" WHERE I.ID_ITEM_COMPRA = :ID_ITEM_COMPRA"),
        QStringLiteral("   AND I.TIPO = 2"),
    });
    q.paramByName(QStringLiteral("ID_ITEM_COMPRA"))
        .setAsFloat(MainTable->fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat());
    q.open();
    double quantity = q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    // Avoids a division by zero when there are no matching lines or no quantities.
    if (quantity == 0)
        quantity = 1;
    const double price = q.fieldByName(QStringLiteral("VALOR")).asFloat() / quantity;
    // A result of zero leaves the item's price as it is and does not put the item into edit. A
    // positive one replaces the current price, and the total follows when one of the price fields
    // is left.
    if (price > 0) {
        if (!editing(*MainTable))
            MainTable->edit();
        MainTable->fieldByName(QStringLiteral("VALOR_UNITARIO")).setValue(price);
        DBEdit11->reset();
    }
}

// Runs the stock query again for the period in the two date edits, which stands until the sizes
// are next prepared or another search is run.
void TF_Compra_Direta_Altera_Item_Grade::b_executa_produtoClick()
{
    db::Query& stock = owner_->Q_Estoque_Produto;
    stock.close();
    stock.paramByName(QStringLiteral("data_inicial")).setAsDate(AdrockDateTimeEdit1->date());
    stock.paramByName(QStringLiteral("data_final")).setAsDate(AdrockDateTimeEdit2->date());
    stock.open();
}

// If the focus cannot leave the current field, the abort stops everything before a new item is
// started.
void TF_Compra_Direta_Altera_Item_Grade::B_NovoClick()
{
    if (!ui::moveFocus(AdrockDateTimeEdit1))
        throw db::Abort();
    DBGrid1Exit();
    TF_DetailGrid2::B_NovoClick();
}

void TF_Compra_Direta_Altera_Item_Grade::B_GravaClick()
{
    // Leaving the lines posts a pending line and runs the exit steps of the price edits.
    if (!ui::moveFocus(AdrockDateTimeEdit1))
        throw db::Abort();
    // Called directly and not through run, so an exception while posting the line ends the save
    // before the base class step.
    DBGrid1Exit();
    TF_DetailGrid2::B_GravaClick();
}

// The question concerns only a line left in edit, not the item itself. The line is posted on Yes;
// with any other answer nothing is posted here.
void TF_Compra_Direta_Altera_Item_Grade::B_SairClick()
{
    close();
    db::Query& g = owner_->Q_Item_Compra_Grade;
    if (g.active() && editing(g)
        && ui::MessageDlg(purchase::msg::dadosAlterados, ui::MsgKind::Information, ui::Buttons::YesNo) == ui::Button::Yes)
        g.post();
}

// The item's unsaved changes are dropped by the operation that opened the screen, without a question.
void TF_Compra_Direta_Altera_Item_Grade::FormCloseQuery(bool&) {}

// Prepares the screen for the current item: a new one starts at the material field, an existing
// one at the lines. The lines are reopened before the grand total is read from them, and the
// item's quantity is set before its total is computed, so each step works on fresh values.
void TF_Compra_Direta_Altera_Item_Grade::FormShow()
{
    const bool inserting = MainTable && MainTable->state() == db::DataSetState::Insert;
    FirstTabField = inserting ? static_cast<QWidget*>(DBEdit1) : static_cast<QWidget*>(DBGrid1);
    TF_DetailGrid2::FormShow();
    if (inserting) {
        DBEdit1->setEnabled(true);
        setEditColor(DBEdit1, Qt::white);
        b_material->setEnabled(true);
    }
    reopenLines();
    showStockPeriod();
    db::Query& g = owner_->Q_Item_Compra_Grade;
    // The grand total is a field repeated on the rows of the query, so any row will do; with no
    // lines there is no row to read and it starts at 0.
    owner_->quantidadeTotalGrade = g.isEmpty() ? 0.0 : g.fieldByName(QStringLiteral("QUANTIDADE_TOTAL_GERAL")).asFloat();
    if (MainTable && editing(*MainTable))
        MainTable->fieldByName(QStringLiteral("QUANTIDADE")).setValue(owner_->quantidadeTotalGrade);
    Calcula_Valor_Total();
}
