/*
 * Edits one item of a purchase order: material, quantity, price and percentages on one page, lots
 * on another, and the item's financial distribution below the first. The constructor builds the
 * controls and wires queries and events; FormShow then adapts them to the current item row. Lots
 * go to the database one by one as they are posted, while the item itself goes through Grava, so
 * an item has to be stored before its lots or distribution rows are. Two flags, switched on for
 * the span of a finishing save, tell OnCommit whether lot and distribution totals must agree with
 * the item.
 */
#include "purchase/PurchaseLookup.h"
#include "purchase/U_Compra_Direta_Altera_Item.h"
#include "purchase/ItemDistribution.h"
#include "purchase/ItemValue.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/ItemStatements.h"
#include "purchase/OrderSums.h"

#include "framework/U_PesquisaGlobal.h"
#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <iterator>
#include <memory>

// The constructor points this at the newest instance, so creating a second editor would replace
// the first one here.
TF_Compra_Direta_Altera_Item* F_Compra_Direta_Altera_Item = nullptr;

namespace {

// Lot quantities and their total share this format, which shows three decimals, so 2.5 appears
// with its decimals filled up to three places.
const char* const kLotFormat = "###,###,##0.000";

// Changes only the palette's Base role, the background Qt uses for text entry, and leaves the
// widget's other colours as they were.
void setEditColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

TF_Compra_Direta_Altera_Item::TF_Compra_Direta_Altera_Item(const purchase::OrderContext& context, QWidget* parent)
    : TF_DetailGrid2(parent), order_(context)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera_Item"));
    setWindowTitle(QStringLiteral("Detalhes Item"));
    F_Compra_Direta_Altera_Item = this;
    // The bound controls of the first page all use this one source, so they move together to
    // whichever item row the order screen is on.
    db::DataSource* items = &order_.itemRow;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Compra"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Lotes"));
    ClientLayout->addWidget(PageControl1, 1);

    // --- "Compra" ------------------------------------------------------------------------------------
    auto* page = new QVBoxLayout(TabSheet1);
    auto* pnitem = new QWidget(TabSheet1);
    pnitem->setObjectName(QStringLiteral("pnitem"));
    page->addWidget(pnitem);
    auto* grid = new QGridLayout(pnitem);
    grid->setContentsMargins(8, 6, 8, 6);

    // Creates one bound edit on the item row and stores it in the member passed as target; the
    // caller places it in the grid. The field name must match a column of the item query.
    auto edit = [&](ui::DBEdit*& target, const char* name, const char* field, bool number = true) {
        target = new ui::DBEdit(pnitem);
        target->setObjectName(QString::fromLatin1(name));
        target->setDataSource(items);
        target->setDataField(QString::fromLatin1(field));
        target->setFixedWidth(120);
        // Amounts take only digits and separators: anything else is refused as it is typed.
        target->setUnsigned(number);
        return target;
    };
    auto text = [&](ui::DBLabel*& target, const char* name, const char* field) {
        target = new ui::DBLabel(pnitem);
        target->setObjectName(QString::fromLatin1(name));
        target->setDataSource(items);
        target->setDataField(QString::fromLatin1(field));
        target->setFont(ui::captionFont());
        return target;
    };
    int row = 0;
    rgAplicacao = new ui::DBRadioGroup(QStringLiteral("Aplicação"), pnitem);
    rgAplicacao->setObjectName(QStringLiteral("rgAplicacao"));
    rgAplicacao->setItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")});
    // The values pair with the captions by position: index 0 writes E and index 1 writes A to
    // TIPO_APLICACAO. Other methods test itemIndex() == 0 for stock, so reordering the two choices
    // would change which material queries they use.
    rgAplicacao->setValues({QStringLiteral("E"), QStringLiteral("A")});
    rgAplicacao->setColumns(2);
    rgAplicacao->setDataSource(items);
    rgAplicacao->setDataField(QStringLiteral("TIPO_APLICACAO"));
    grid->addWidget(rgAplicacao, row++, 0, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Material"), pnitem), row, 0);
    grid->addWidget(edit(DBEdit1, "DBEdit1", "CODIGO_MATERIAL"), row, 1);
    b_material = new ui::ToolButton(QString(), pnitem);
    b_material->setObjectName(QStringLiteral("b_material"));
    b_material->setGlyph(ui::glyph(ui::Glyph::Search));
    b_material->setAutoRaise(true);
    b_material->setHint(QStringLiteral("F3 Pesquisa"));
    grid->addWidget(b_material, row, 2);
    grid->addWidget(text(DBText1, "DBText1", "NOME_MATERIAL"), row++, 3);

    grid->addWidget(new QLabel(QStringLiteral("Quantidade"), pnitem), row, 0);
    grid->addWidget(edit(DBEdit2, "DBEdit2", "QUANTIDADE"), row, 1);
    grid->addWidget(text(DBText4, "DBText4", "CODIGO_UNIDADE_MEDIDA"), row++, 3);
    // One entry per amount row, shown in this order. DBEdit8 comes before DBEdit7 on purpose of
    // the layout, and the tab order below follows the same sequence.
    const struct {
        ui::DBEdit** target;
        const char* name;
        const char* field;
        const char* caption;
        bool percent;
    } amounts[] = {
        {&DBEdit3, "DBEdit3", "VALOR_UNITARIO", "Valor Unitário", false},
        {&DBEdit4, "DBEdit4", "DESCONTO_PERCENTUAL", "Desconto", true},
        {&DBEdit5, "DBEdit5", "DESCONTO_PROMOCIONAL", "Desconto Promocional", true},
        {&DBEdit6, "DBEdit6", "DESCONTO_OUTROS", "Outros Descontos", true},
        {&DBEdit8, "DBEdit8", "ACRESCIMO_PERCENTUAL", "Acréscimos", true},
        {&DBEdit7, "DBEdit7", "PERCENTUAL_IPI", "IPI", true},
    };
    for (const auto& a : amounts) {
        grid->addWidget(new QLabel(QString::fromUtf8(a.caption), pnitem), row, 0);
        grid->addWidget(edit(*a.target, a.name, a.field), row, 1);
        if (a.percent)
            grid->addWidget(new QLabel(QStringLiteral("%"), pnitem), row, 2);
        ++row;
    }
    // The application type is placed first but reached last.
    QWidget* order[] = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit8, DBEdit7,
                        rgAplicacao->button(0), rgAplicacao->button(1)};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    grid->addWidget(new QLabel(QStringLiteral("Valor Total"), pnitem), row, 0);
    grid->addWidget(text(DBText2, "DBText2", "VALOR_TOTAL"), row++, 1, 1, 3);
    // Tab goes material, quantity, the amounts, IPI, then the application type (not to a hidden page).
    QWidget* const tabOrder[] = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit8, DBEdit7,
                                 rgAplicacao->button(0), rgAplicacao->button(1)};
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i], tabOrder[i + 1]);
    grid->setColumnStretch(3, 1);

    // Created after rgAplicacao because it is handed that group; its callbacks are set here,
    // before FormShow calls Prepara on it.
    gbDistribUtilizacao = new TDistribuicaoItem(order_, TabSheet1);
    gbDistribUtilizacao->setMinimumHeight(140);
    gbDistribUtilizacao->rgAplicacao = rgAplicacao;
    // A distribution row refers to the stored item, with its current value.
    gbDistribUtilizacao->GravaItem = [this] {
        Grava();
        Altera();
    };
    // Lets the distribution show or hide itself while the window keeps a fitting height. The
    // heights 537 and 387 are the same pair FormShow uses, so change them in both places.
    gbDistribUtilizacao->MostraGrupo = [this](bool visible) {
        gbDistribUtilizacao->setVisible(visible);
        resize(width(), visible ? 537 : 387);
    };
    page->addWidget(gbDistribUtilizacao, 1);
    page->addStretch();

    // --- "Lotes" ------------------------------------------------------------------------------------
    auto* lotsPage = new QGridLayout(TabSheet2);
    DBGrid1 = new ui::DataGrid(TabSheet2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&DS_LoteValidade);
    // The product columns are read-only because b_AdicionaClick fills them from the chosen
    // product; quantity, document and reference are what the user types.
    DBGrid1->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 90).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 220).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 40).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde"), 90);
    DBGrid1->addColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 100);
    DBGrid1->addColumn(QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 100);
    // Leaving the last column ("Referência") for another column of the row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // With six columns the last index is 5: going from row 2, column 5 to row 2,
                // column 3 runs the handler, while going to row 3 does not. The column is compared
                // with columnCount() - 1, so a column added after "Referência" would take over
                // this role.
                if (before.isValid() && before.column() == DBGrid1->columnCount() - 1 && now.row() == before.row()
                    && now.column() != before.column())
                    run([this] { DBGrid1ReferenciaExit(); });
            });
    lotsPage->addWidget(DBGrid1, 0, 0, 4, 1);
    // Makes one button of the column to the right of the lot grid; at is its row. The grid spans
    // rows 0 to 3, and the stretch on row 3 keeps the three buttons at the top.
    auto side = [&](ui::ToolButton*& b, const char* name, const char* caption, const char* hint, int at) {
        b = new ui::ToolButton(QString::fromUtf8(caption), TabSheet2);
        b->setObjectName(QString::fromLatin1(name));
        b->setHint(QString::fromUtf8(hint));
        lotsPage->addWidget(b, at, 1);
    };
    side(b_Adiciona, "b_Adiciona", "Adiciona", "Adiciona um novo registro", 0);
    side(b_Modifica, "b_Modifica", "Modifica", "Edita o registro corrente", 1);
    side(b_Exclui, "b_Exclui", "Exclui", "Exclui o registro corrente", 2);
    lotsPage->setRowStretch(3, 1);
    auto* totalLine = new QHBoxLayout();
    totalLine->addStretch();
    totalLine->addWidget(new QLabel(QStringLiteral("Total do Lote"), TabSheet2));
    lblTotalLote = new QLabel(TabSheet2);
    lblTotalLote->setObjectName(QStringLiteral("lblTotalLote"));
    lblTotalLote->setFont(ui::captionFont());
    totalLine->addWidget(lblTotalLote);
    lotsPage->addLayout(totalLine, 4, 0, 1, 2);

    // The lot grid's menu: each entry only while its button is enabled.
    Modifica1->setVisible(false);
    const struct {
        QAction* action;
        ui::ToolButton* button;
    } menu[] = {{Adiciona1, b_Adiciona}, {Modifica1, b_Modifica}, {Exclui1, b_Exclui}};
    for (const auto& m : menu) {
        // With this context a shortcut answers only while the lot grid has the focus, so the same
        // keys pressed in the item's edits do not add or delete a lot.
        m.action->setShortcutContext(Qt::WidgetShortcut);
        DBGrid1->addAction(m.action);
        // The button pointer is captured by value because the menu array is gone once the
        // constructor returns. Going through click() gives the menu and the button the same
        // handler.
        connect(m.action, &QAction::triggered, this, [b = m.button] {
            if (b->isEnabled())
                b->click();
        });
    }
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt reports this position in the viewport's coordinates for a scroll area, so it is mapped
    // from the viewport and not from the grid itself.
    connect(DBGrid1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& at) { PopupMenu2->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            DBGrid1->setSelectedIndex(0);
    });

    // --- data -------------------------------------------------------------------------------------------
    Q_LoteValidade.name = QStringLiteral("Q_LoteValidade");
    Q_LoteValidade.setSql(purchase::lotsSql());
    // Posted changes wait in the cache until applyUpdates sends them through the statements of
    // Upd_LoteValidade; the afterPost and afterDelete handlers below do that.
    Q_LoteValidade.cachedUpdates = true;
    Upd_LoteValidade.insertSql = purchase::lotInsertSql();
    Upd_LoteValidade.modifySql = purchase::lotModifySql();
    Upd_LoteValidade.deleteSql = purchase::lotDeleteSql();
    Q_LoteValidade.setUpdateObject(&Upd_LoteValidade);
    // The format belongs to the field of the opened query, so it is set on every opening,
    // including each reopenLots.
    Q_LoteValidade.afterOpen = [](db::Query& q) {
        q.fieldByName(QStringLiteral("QUANTIDADE")).displayFormat = QString::fromLatin1(kLotFormat);
    };
    // Runs before every lot post and derives SEQUENCIAL_PRODUTO from CODIGO_PRODUTO, so the code
    // decides which product is stored, even when the caller has already set the sequential number.
    Q_LoteValidade.beforePost = [](db::Query& q) {
        const QVariant product =
            GetValorCampo(QStringLiteral("orvik_ven.produto"), QStringLiteral("sequencial_produto"),
                          QStringLiteral("codigo_produto"), QString(), q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).value());
        // A lot whose product is not found is discarded, not left pending.
        if (product.isNull()) {
            q.cancel();
            throw db::Abort();
        }
        q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(product);
    };
    // Each lot change is written at once; the item it belongs to is already stored.
    Q_LoteValidade.afterPost = [this](db::Query& q) {
        // The total is read again after the write, so that the label and lotTotal_ already count
        // this change.
        q.applyUpdates();
        q.commitUpdates();
        reopenLotTotal();
    };
    // A deletion follows the same path as a post: write, commit the cache, then refresh the total.
    Q_LoteValidade.afterDelete = [this](db::Query& q) {
        q.applyUpdates();
        q.commitUpdates();
        reopenLotTotal();
    };
    DS_LoteValidade.setDataSet(&Q_LoteValidade);

    Q_TotalLote.name = QStringLiteral("Q_TotalLote");
    Q_TotalLote.setSql(purchase::lotTotalSql());

    // --- events -----------------------------------------------------------------------------------------
    ui::setOnExit(DBEdit1, [this] { DBEdit1Exit(); });
    // Every value that enters the total recomputes it on leaving its edit; outside edit state the
    // call does nothing.
    for (ui::DBEdit* e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8})
        ui::setOnExit(e, [this] { Calcula_Valor_Total(); });
    // Returning true marks the key as handled. F3 together with a modifier is passed on like any
    // other key.
    ui::setOnKeyDown(DBEdit1, [this](QKeyEvent& e) {
        if (e.key() != Qt::Key_F3 || e.modifiers() != Qt::NoModifier)
            return false;
        run([this] { b_materialClick(); });
        return true;
    });
    connect(b_material, &QAbstractButton::clicked, this, [this] { run([this] { b_materialClick(); }); });
    // The order matters: VerificaAplicacaoMaterial may turn the choice just made back to A, and
    // rgAplicacaoClick must then adjust the distribution to the final choice.
    connect(rgAplicacao, &ui::RadioGroup::clicked, this, [this] {
        run([this] {
            VerificaAplicacaoMaterial();
            rgAplicacaoClick();
        });
    });
    connect(b_Adiciona, &QAbstractButton::clicked, this, [this] { run([this] { b_AdicionaClick(); }); });
    connect(b_Modifica, &QAbstractButton::clicked, this, [this] { run([this] { b_ModificaClick(); }); });
    connect(b_Exclui, &QAbstractButton::clicked, this, [this] { run([this] { b_ExcluiClick(); }); });

    // The item is saved through "Grava" or the close question only when its lots cover its quantity; the
    // check runs inside the save's transaction, so a refused item is not stored at all.
    // Likewise a direct-application item saved as finished needs rows adding up to its total, and an item
    // saved as stock takes its rows away with it.
    // The item is stored only within the companies the user may use, like the order's header.
    OnCommit = [this](bool deleted) {
        if (deleted)
            return;
        host::requireOrderAccess(MainTable->fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                 MainTable->fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
        // The flag is off for the saves made by b_AdicionaClick and by the distribution's
        // GravaItem. Those store the item so that lots or rows can be entered at all, so demanding
        // complete lots there would block the first one.
        if (checkLotsOnSave_ && keepsLots())
            VerificaTotalLote();
        // Runs on every save that is not a deletion, whatever the two flags say; the sum check
        // after it is limited to finishing saves.
        gbDistribUtilizacao->ExcluiAoGravarEstoque();
        if (checkDistributionOnSave_)
            gbDistribUtilizacao->VerificaSomaAoGravar();
    };
    FirstTabField = DBEdit1;
    // Wide enough for every column of the lots.
    resize(800, 387);
}

bool TF_Compra_Direta_Altera_Item::editing() const
{
    // False also when no table is attached, so callers may use it without testing MainTable first.
    return MainTable && (MainTable->state() == db::DataSetState::Edit || MainTable->state() == db::DataSetState::Insert);
}

bool TF_Compra_Direta_Altera_Item::keepsLots() const
{
    // The value 1 comes from the material: DBEdit1Exit copies it into the item row. With no table
    // attached the item counts as keeping no lots.
    return MainTable && MainTable->fieldByName(QStringLiteral("LOTE_VALIDADE_COMPRA")).asInteger() == 1;
}

double TF_Compra_Direta_Altera_Item::itemId() const
{
    // Returns 0 when no table is attached.
    return MainTable ? MainTable->fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat() : 0;
}

void TF_Compra_Direta_Altera_Item::showLots(bool on)
{
    // Without lots a single page is left, so the tab bar goes too. Returning to page 0 keeps the
    // user off a page that has just been hidden.
    PageControl1->tabBar()->setVisible(on);
    PageControl1->setTabVisible(1, on);
    PageControl1->setCurrentIndex(0);
}

void TF_Compra_Direta_Altera_Item::reopenLots()
{
    // The query is closed first so that it runs again with the current item's id; the rows of the
    // previous item would stay otherwise.
    Q_LoteValidade.close();
    Q_LoteValidade.paramByName(QStringLiteral("id_item_compra")).setAsFloat(itemId());
    Q_LoteValidade.open();
    reopenLotTotal();
}

void TF_Compra_Direta_Altera_Item::reopenLotTotal()
{
    // The total comes from its own query and not from the grid's rows, so a lot still being typed
    // is not in it. That is why VerificaTotalLote posts the pending lot first.
    Q_TotalLote.close();
    Q_TotalLote.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(itemId());
    Q_TotalLote.open();
    lotTotal_ = Q_TotalLote.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    lblTotalLote->setText(db::formatNumber(lotTotal_, QString::fromLatin1(kLotFormat)));
}

void TF_Compra_Direta_Altera_Item::Calcula_Valor_Total()
{
    // The calculation works on the item row, so it is left out while the row is only being viewed.
    if (editing())
        purchase::computeItemTotal(*MainTable, false);
}

void TF_Compra_Direta_Altera_Item::b_materialClick()
{
    ui::moveFocus(DBEdit1);
    // The supplier of the order's header limits the materials offered, and the application type
    // selects the query.
    const double supplier = order_.order.fieldByName(QStringLiteral("codigo_fornecedor")).asFloat();
    const QStringList sql = purchase::supplierMaterialsLookupSql(rgAplicacao->itemIndex() == 0);
    const QVariant result =
        purchase::lookupCode(this, sql, 2, true, {{QStringLiteral("codigo_fornecedor"), supplier}});
    // A null result means nothing was chosen; the row is left untouched and is not put in edit
    // state.
    if (result.isNull())
        return;
    if (!editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(result);
    DBEdit1->reset();
    // Setting the field from code does not leave the edit, so the exit handler is called directly
    // to fill in name, unit and lot control.
    DBEdit1Exit();
}

void TF_Compra_Direta_Altera_Item::DBEdit1Exit()
{
    if (!MainTable)
        return;
    // Only a row being edited has its material looked up and copied; a row being viewed goes
    // straight to the choice of pages below.
    if (editing()) {
        db::Query q;
        // Uses the same application test as the lookup dialog, so a typed code is checked
        // according to the current choice of stock or direct application.
        q.setSql(purchase::itemMaterialSql(rgAplicacao->itemIndex() == 0));
        q.paramByName(QStringLiteral("codigo_material"))
            .setAsFloat(MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat());
        q.open();
        if (!q.isEmpty()) {
            MainTable->fieldByName(QStringLiteral("NOME_MATERIAL")).setValue(q.fieldByName(QStringLiteral("nome_material")).value());
            MainTable->fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))
                .setValue(q.fieldByName(QStringLiteral("codigo_unidade_medida")).value());
            // This copy is what keepsLots reads, so it has to be set before the test at the end of
            // the method.
            MainTable->fieldByName(QStringLiteral("LOTE_VALIDADE_COMPRA"))
                .setValue(q.fieldByName(QStringLiteral("lote_validade_compra")).value());
            MainTable->fieldByName(QStringLiteral("TIPO_MATERIAL"))
                .setValue(GetValorCampo(QStringLiteral("ORVIK_MAT.MATERIAL"), QStringLiteral("TIPO_MATERIAL"),
                                        QStringLiteral("CODIGO_MATERIAL"), QString(),
                                        MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value()));
        } else if (DBEdit1->isEnabled() && DBEdit1->isVisible() && !formShowing_) {
            ui::MessageDlg(purchase::msg::materialInvalidoItem, ui::MsgKind::Error, ui::Buttons::OK);
            // The focus goes back to the material, and the abort also skips the page update, which
            // would rely on the material not found.
            DBEdit1->setFocus();
            throw db::Abort();
        }
    }
    if (keepsLots()) {
        reopenLots();
        showLots(true);
    } else {
        showLots(false);
    }
}

// Turns stock into direct application when the material asks for it. For example, a material with
// TIPO_MATERIAL other than S and APLICACAO_DIRETA 1 on an item marked E becomes A, and the user is
// warned; type S or a flag of 0 leaves E in place.
void TF_Compra_Direta_Altera_Item::VerificaAplicacaoMaterial()
{
    try {
        db::Query q;
        q.setSql(purchase::materialApplicationSql());
        q.paramByName(QStringLiteral("cod_material"))
            .setAsFloat(MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat());
        q.open();
        if (!q.isEmpty() && q.fieldByName(QStringLiteral("TIPO_MATERIAL")).asString() != QLatin1String("S")
            && q.fieldByName(QStringLiteral("APLICACAO_DIRETA")).asInteger() == 1
            && MainTable->fieldByName(QStringLiteral("TIPO_APLICACAO")).asString() == QLatin1String("E")) {
            if (!editing())
                MainTable->edit();
            MainTable->fieldByName(QStringLiteral("TIPO_APLICACAO")).setValue(QStringLiteral("A"));
            rgAplicacao->setFocus();
            ui::MessageDlg(purchase::msg::aplicacaoDireta, ui::MsgKind::Warning, ui::Buttons::OK);
        }
    } catch (...) {
        // The rule only helps the buyer; a failure of it must not stop the edit.
    }
}

void TF_Compra_Direta_Altera_Item::rgAplicacaoClick()
{
    // The financial distribution belongs to items of direct application.
    gbDistribUtilizacao->rgAplicacaoClick();
}

void TF_Compra_Direta_Altera_Item::reopenDistributionTotal()
{
    // The order screen's new item row, also before this screen has been opened on it.
    gbDistribUtilizacao->ItemCompra = MainTable ? MainTable : &order_.items;
    gbDistribUtilizacao->AtualizaTotalDistribuicao();
}

void TF_Compra_Direta_Altera_Item::b_AdicionaClick()
{
    // A lot refers to the stored item.
    if (editing()) {
        Grava();
        Altera();
    }
    DBGrid1->setFocus();
    const QStringList sql = purchase::lotProductsLookupSql();
    // Only products of the item's own material are offered as lots.
    const double material = MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    const QVariant result =
        purchase::lookupCode(this, sql, 4, true, {{QStringLiteral("codigo_material"), material}});
    if (result.isNull())
        return;
    db::Query product;
    product.setSql(purchase::lotProductSql());
    product.paramByName(QStringLiteral("sequencial")).setAsFloat(result.toDouble());
    product.open();
    // The lot query may still be closed, as FormShow leaves it for a new item, and a row can be
    // appended only to an open one.
    if (!Q_LoteValidade.active())
        reopenLots();
    Q_LoteValidade.append();
    auto set = [this](const char* f, const QVariant& v) { Q_LoteValidade.fieldByName(QString::fromLatin1(f)).setValue(v); };
    set("ID_ITEM_COMPRA", itemId());
    set("ID_LOTE_VALIDADE", product.fieldByName(QStringLiteral("ID_Lote_Validade")).value());
    set("SEQUENCIAL_PRODUTO", product.fieldByName(QStringLiteral("sequencial_produto")).value());
    set("CODIGO_PRODUTO", product.fieldByName(QStringLiteral("codigo_produto")).value());
    set("DESCRICAO_PRODUTO", product.fieldByName(QStringLiteral("descricao")).value());
    set("CODIGO_UNIDADE_MEDIDA", product.fieldByName(QStringLiteral("codigo_unidade_medida")).value());
    set("QUANTIDADE", 0.0);
    // Posting at once with quantity 0 stores the lot through beforePost and afterPost; the user
    // then types the real quantity in the grid, which is a second post.
    Q_LoteValidade.post();
}

void TF_Compra_Direta_Altera_Item::b_ModificaClick()
{
    DBGrid1->setFocus();
    // Only opens the row for editing. It is written when the user leaves the last column, or by
    // postPendingLot before the item is saved or the screen closes.
    if (Q_LoteValidade.active() && !Q_LoteValidade.isEmpty())
        Q_LoteValidade.edit();
}

void TF_Compra_Direta_Altera_Item::b_ExcluiClick()
{
    if (!Q_LoteValidade.active() || Q_LoteValidade.isEmpty())
        return;
    if (ui::MessageDlg(purchase::msg::excluirRegistro, ui::MsgKind::Confirmation, ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    // The afterDelete handler writes the deletion and refreshes the total.
    Q_LoteValidade.remove();
}

void TF_Compra_Direta_Altera_Item::VerificaTotalLote()
{
    // Posting, rereading and comparing must stay in this order, or the last typed quantity would
    // be missed. With an item quantity of 100 and lots of 60 and 30, the total is 90 and the save
    // is refused.
    postPendingLot();
    reopenLotTotal();
    if (!purchase::lotTotalMatches(lotTotal_, MainTable->fieldByName(QStringLiteral("QUANTIDADE")).asFloat())) {
        ui::MessageDlg(purchase::msg::loteDivergente, ui::MsgKind::Error, ui::Buttons::OK);
        Altera();
        // The abort carries the refusal to the caller: it stops the save inside OnCommit, ends
        // B_NovoClick before the base runs, and becomes CanClose = false in FormCloseQuery.
        throw db::Abort();
    }
}

void TF_Compra_Direta_Altera_Item::B_NovoClick()
{
    // Lots are checked here because checkLotsOnSave_ stays off on this path, so OnCommit does not
    // check them. The delete statement runs only after the totals agree.
    if (keepsLots()) {
        VerificaTotalLote();
        db::Query empty;
        empty.setSql(purchase::emptyLotsDeleteSql());
        empty.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(itemId());
        empty.execSql();
    }
    checkDistributionOnSave_ = true;
    // Clears the flag even when the base method throws. Left on, it would make the next
    // intermediate save from the distribution demand a complete sum.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{checkDistributionOnSave_};
    TF_DetailGrid2::B_NovoClick();
}

void TF_Compra_Direta_Altera_Item::DBGrid1ReferenciaExit()
{
    if (!Q_LoteValidade.active() || Q_LoteValidade.isEmpty())
        return;
    const bool pending = Q_LoteValidade.state() == db::DataSetState::Edit || Q_LoteValidade.state() == db::DataSetState::Insert;
    // A row without a product code is not kept: a new one is cancelled, while an existing one is
    // removed, which also deletes it from the database through afterDelete. The abort then ends
    // the handler.
    if (Q_LoteValidade.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString().isEmpty()) {
        if (Q_LoteValidade.state() == db::DataSetState::Insert)
            Q_LoteValidade.cancel();
        else
            Q_LoteValidade.remove();
        throw db::Abort();
    }
    if (pending)
        Q_LoteValidade.post();
}

void TF_Compra_Direta_Altera_Item::postPendingLot()
{
    // Lots are written on their own; one typed but not posted goes before the item's save.
    if (Q_LoteValidade.state() == db::DataSetState::Edit || Q_LoteValidade.state() == db::DataSetState::Insert)
        Q_LoteValidade.post();
}

void TF_Compra_Direta_Altera_Item::B_GravaClick()
{
    // Validation comes first, so that a distribution it refuses by throwing leaves both the
    // pending lot and the item unsaved.
    gbDistribUtilizacao->ValidaDistribuicao();
    postPendingLot();
    checkLotsOnSave_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{checkLotsOnSave_};
    Grava();
    // Reached only when Grava did not throw, so a refused item keeps the screen open. Closing
    // still passes through FormCloseQuery and its checks.
    close();
}

void TF_Compra_Direta_Altera_Item::B_SairClick()
{
    // Nothing is saved here; whether to save pending changes is settled in FormCloseQuery.
    gbDistribUtilizacao->ValidaDistribuicao();
    close();
}

void TF_Compra_Direta_Altera_Item::FormCloseQuery(bool& CanClose)
{
    if (MainTable) {
        // The distribution has the first say and can refuse the closing before any lot is posted
        // or the item is saved.
        gbDistribUtilizacao->VerificaSaldo(CanClose);
        if (!CanClose)
            return;
    }
    postPendingLot();
    // Both flags are on while the base runs, so a save it makes is held to the full checks. They
    // are cleared on the normal path and in the catch, which passes the exception on.
    checkLotsOnSave_ = true;
    checkDistributionOnSave_ = true;
    try {
        TF_DetailGrid2::FormCloseQuery(CanClose);
    } catch (...) {
        checkLotsOnSave_ = false;
        checkDistributionOnSave_ = false;
        throw;
    }
    checkLotsOnSave_ = false;
    checkDistributionOnSave_ = false;
    if (!CanClose || !MainTable || !keepsLots())
        return;
    try {
        // Lots are stored apart from the item, so they can stop matching without any item save:
        // removing a lot of 40 from a stored item of 100 leaves 60. This check therefore runs even
        // when the base saved nothing.
        VerificaTotalLote();
    } catch (const db::Abort&) {
        CanClose = false;
    }
}

void TF_Compra_Direta_Altera_Item::FormShow()
{
    // While this is set, DBEdit1Exit does not report a material it cannot find, so opening the
    // screen raises no message. The destructor clears it on every way out.
    formShowing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{formShowing_};
    rgAplicacao->setFont(font());
    const bool perItem = order_.applicationType == QLatin1String("I");
    gbDistribUtilizacao->setVisible(perItem);
    resize(width(), perItem ? 537 : 387);
    // The editor is shown again for different items, so the lots and total of the previous one are
    // closed before the new row is examined.
    Q_LoteValidade.close();
    Q_TotalLote.close();
    lblTotalLote->clear();

    const bool inserting = MainTable && MainTable->state() == db::DataSetState::Insert;
    // The material can be chosen only on a new item; on an existing one the edit is disabled and
    // greyed, and the search button with it.
    DBEdit1->setEnabled(inserting);
    setEditColor(DBEdit1, inserting ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    b_material->setEnabled(inserting);
    if (inserting) {
        // The group itself takes no focus: its chosen button does.
        FirstTabField = rgAplicacao->button(qMax(0, rgAplicacao->itemIndex()));
        // A new item starts without the lot page; DBEdit1Exit brings it up once a material that
        // keeps lots is entered.
        showLots(false);
    } else {
        // An empty unit means the material's descriptive fields are not filled in, so the exit
        // handler is used to load them; it does so only if the row is in edit state.
        if (MainTable && MainTable->fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString().isEmpty())
            DBEdit1Exit();
        FirstTabField = DBEdit2;
        if (keepsLots()) {
            reopenLots();
            showLots(true);
        } else {
            showLots(false);
        }
    }
    PageControl1->setCurrentIndex(0);

    plano_contas_unificado = GetConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    // The item row is handed over before Prepara and rgAplicacaoClick, so that both work on the
    // item now shown.
    gbDistribUtilizacao->ItemCompra = MainTable;
    gbDistribUtilizacao->Prepara(plano_contas_unificado);
    rgAplicacaoClick();
    // The base runs last, when the first tab field, the pages and the distribution are already set
    // for this item.
    TF_DetailGrid2::FormShow();
}
