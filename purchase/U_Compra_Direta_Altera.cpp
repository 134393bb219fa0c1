/*
 * Edits one existing purchase order: a header form bound to the order's query, an item grid and a
 * payment grid, both read-only and changed through editors of their own. The constructor wires the
 * data sets first and builds the widgets on top of them; FormShow then loads the rows of the order
 * the header query stands on and adapts the controls to rights and parameters. Changes to header
 * fields made by code go through setFieldOfHeader, and the total is worked out anew when a
 * discount or the freight is left, before a post and on saving. Saving and deleting both end by
 * closing the screen, which passes through FormCloseQuery and its check of the payment
 * percentages.
 */
#include "purchase/PurchaseLookup.h"
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera_Item.h"
#include "purchase/U_Compra_Direta_Altera_Pagamento.h"
#include "purchase/OrderStatements.h"
#include "purchase/OrderSums.h"

#include "framework/U_PesquisaGlobal.h"
#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/lang/FormTranslation.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

// Points to the screen built last and is null while there is none. The constructor sets it and the
// destructor clears it, so code that uses it must allow for null.
TF_Compra_Direta_Altera* F_Compra_Direta_Altera = nullptr;

namespace {

// The two captions the same label can carry; FormShow picks one by configuration. Their Alt
// letters differ, E and C, but both lead to dbEmpenho, because buildHeader makes that edit the
// label's buddy.
const QString kEmpenho = QStringLiteral("&Empenho");
const QString kContaContabil = QStringLiteral("&Conta Contábil");

// Background for the freight edits while they are disabled. AdrockDBRadioGroup1Click switches
// between this grey and white.
QColor menuColor() { return QColor(0xF0, 0xF0, 0xF0); }

// Changes the Base colour alone, the one behind the text of an edit. The palette is taken as a
// copy, altered and set again, so the widget's other colours stay as they are.
void setEditColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// Builds a search button without connecting it. The hint names F3, but the key itself works
// through the handlers that buildHeader sets on the matching edits, so a new lookup needs an entry
// in both of its tables, the one for clicks and the one for F3.
ui::ToolButton* lookupButton(const char* name, QWidget* parent)
{
    auto* b = new ui::ToolButton(QString(), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGlyph(ui::glyph(ui::Glyph::Search));
    b->setAutoRaise(true);
    b->setHint(QStringLiteral("F3 Pesquisa"));
    return b;
}

// Builds a caption-styled label for showing a field's text. It shows nothing of the order until
// the caller gives it a data source and a field. The parent owns it.
ui::DBLabel* boldText(const char* name, QWidget* parent)
{
    auto* l = new ui::DBLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    ui::setCaptionLook(l);
    return l;
}

} // namespace

// The base class has already made the tool bar, the menus and their actions; this constructor
// changes their meaning and adds the order's own controls. Data comes before widgets, and the item
// editor comes last, since it receives the queries and sources that wireData has set up.
TF_Compra_Direta_Altera::TF_Compra_Direta_Altera(QWidget* parent) : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera"));
    setWindowTitle(QStringLiteral("Detalhes Ordem Compra"));
    F_Compra_Direta_Altera = this;

    // The tool bar's "new" deletes the whole order here.
    B_Novo->setCaption(QStringLiteral("&Exclui"));
    B_Novo->setHint(QStringLiteral("Exclui a ordem de compra"));
    B_Novo->setGlyph(ui::glyph(ui::Glyph::Delete));
    Novo1->setText(QStringLiteral("&Exclui"));
    siLang->setCaption(QStringLiteral("B_Novo"), {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")});
    siLang->setCaption(QStringLiteral("Novo1"), {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")});
    // Ctrl+Del is shared with the grids' deletes: the key handler below tells them apart. The menu item
    // deletes the order also while the button is disabled.
    removeAction(Novo1);
    Novo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Cuts whatever links the menu item to the button, so that one trigger runs B_NovoClick once,
    // through the connection below, and does not depend on the button being enabled.
    disconnect(Novo1, &QAction::triggered, B_Novo, nullptr);
    connect(Novo1, &QAction::triggered, this, [this] { run([this] { B_NovoClick(); }); });
    keyPreview()->onKeyDown = [this](QKeyEvent& e) { return FormKeyDown(e); };

    // The data sources get their data sets here, before buildHeader and buildPages bind edits and
    // grids to them.
    wireData();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1"));
    buildHeader(header);
    ClientLayout->addWidget(header);
    buildPages();
    ClientLayout->addWidget(PageControl1, 1);
    resize(900, 700);

    // FormCreate: the item editor lives as long as this screen.
    itemEditor_ = new TF_Compra_Direta_Altera_Item(context(), this);
    wirePayments();
}

// Bundles what the item editor needs to work on the same order as this screen: the header and item
// queries, the item and payment sources and the application type. The constructor calls it before
// FormShow has read the application type for the order.
purchase::OrderContext TF_Compra_Direta_Altera::context()
{
    return {Q_Ordem_Compra, Q_Item_Compra, DS_Item_Compra, DS_Pagamento_Ordem, TipoAplicacao};
}

// The order matters. The item editor is a child widget and works on this screen's queries; left to
// Qt it would be deleted in the base destructor, after the query members are gone. So the editors
// go first, then the queries are closed, then the shared names are given back.
TF_Compra_Direta_Altera::~TF_Compra_Direta_Altera()
{
    delete itemEditor_;
    itemEditor_ = nullptr;
    delete paymentEditor_;
    paymentEditor_ = nullptr;
    Q_Estoque_Produto.close();
    Q_Item_Compra_Grade.close();
    Q_Item_Compra.close();
    Q_Pagamento_Ordem.close();
    Q_Ordem_Compra.close();
    // Another screen of this class may have been opened since and have taken over the pointer;
    // closing the older one must not clear it.
    if (F_Compra_Direta_Altera == this)
        F_Compra_Direta_Altera = nullptr;
    // Gives the opener its name back, so that its right checks run under its own name again. If
    // another form has put its name there meanwhile, that name stays.
    if (FormularioAtivo == objectName())
        FormularioAtivo = previousFormulario_;
}

// Gives each query its SQL, its update statements and its events, and connects the data sources.
// The item and payment queries are not opened here: their parameters are the order's year and
// number, which FormShow fills in.
void TF_Compra_Direta_Altera::wireData()
{
    Q_Ordem_Compra.name = QStringLiteral("Q_Ordem_Compra");
    purchase::prepareHeader(Q_Ordem_Compra);
    // The header gets statements to change and delete a row but none to insert one, as this screen
    // works on orders that already exist. The items below have all three.
    Upd_Ordem_Compra.modifySql = purchase::headerModifySql();
    Upd_Ordem_Compra.deleteSql = purchase::headerDeleteSql();
    Q_Ordem_Compra.setUpdateObject(&Upd_Ordem_Compra);
    Q_Ordem_Compra.afterOpen = [this](db::Query&) { Q_Ordem_CompraAfterOpen(); };
    // Posting the header runs these two around the write: the first brings the total up to date
    // and can stop the post over an inactive carrier, the second stores the seller's name with the
    // supplier.
    Q_Ordem_Compra.beforePost = [this](db::Query&) { Q_Ordem_CompraBeforePost(); };
    Q_Ordem_Compra.afterPost = [this](db::Query&) { Q_Ordem_CompraAfterPost(); };
    DS_Ordem_Compra.setDataSet(&Q_Ordem_Compra);
    // Saving the header keeps the order within the companies the user may use.
    OnCommit = [this](bool deleted) {
        // After a deletion there is no order left whose access could be checked, so the check is
        // made for saves alone.
        if (!deleted)
            host::requireOrderAccess(Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                     Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
    };

    Q_Item_Compra.name = QStringLiteral("Q_Item_Compra");
    Q_Item_Compra.setSql(purchase::itemsSql());
    // With cached updates a posted item stays in the query's cache until the updates are applied;
    // the update object below supplies the statement for each kind of change.
    Q_Item_Compra.cachedUpdates = true;
    Upd_Item_Compra.modifySql = purchase::itemModifySql();
    Upd_Item_Compra.insertSql = purchase::itemInsertSql();
    Upd_Item_Compra.deleteSql = purchase::itemDeleteSql();
    Q_Item_Compra.setUpdateObject(&Upd_Item_Compra);
    Q_Item_Compra.afterOpen = [this](db::Query&) { Q_Item_CompraAfterOpen(); };
    Q_Item_Compra.afterInsert = [this](db::Query&) { Q_Item_CompraAfterInsert(); };
    Q_Item_Compra.beforePost = [this](db::Query&) { Q_Item_CompraBeforePost(); };
    Q_Item_Compra.afterPost = [this](db::Query&) { Q_Item_CompraAfterPost(); };
    DS_Item_Compra.setDataSet(&Q_Item_Compra);

    Q_Item_Compra_Grade.name = QStringLiteral("Q_Item_Compra_Grade");
    purchase::prepareGrade(Q_Item_Compra_Grade);
    Upd_Item_Compra_Grade.modifySql = purchase::gradeModifySql();
    Upd_Item_Compra_Grade.insertSql = purchase::gradeInsertSql();
    Upd_Item_Compra_Grade.deleteSql = purchase::gradeDeleteSql();
    Q_Item_Compra_Grade.setUpdateObject(&Upd_Item_Compra_Grade);
    Q_Item_Compra_Grade.beforeInsert = [this](db::Query&) { Q_Item_Compra_GradeBeforeInsert(); };
    Q_Item_Compra_Grade.afterInsert = [this](db::Query&) { Q_Item_Compra_GradeAfterInsert(); };
    Q_Item_Compra_Grade.beforePost = [this](db::Query&) { Q_Item_Compra_GradeBeforePost(); };
    Q_Item_Compra_Grade.afterPost = [this](db::Query&) { Q_Item_Compra_GradeAfterPost(); };
    DS_Item_Compra_Grade.setDataSet(&Q_Item_Compra_Grade);

    Q_Estoque_Produto.name = QStringLiteral("Q_Estoque_Produto");
    purchase::prepareStock(Q_Estoque_Produto);
    DS_Estoque_Produto.setDataSet(&Q_Estoque_Produto);

    Q_Almoxarifado.name = QStringLiteral("Q_Almoxarifado");
    Q_Almoxarifado.setSql(purchase::warehouseSql());

    Q_Pagamento_Ordem.name = QStringLiteral("Q_Pagamento_Ordem");
    Q_Pagamento_Ordem.setSql(purchase::paymentScheduleSql());
    Q_Pagamento_Ordem.cachedUpdates = true;
    Q_Pagamento_Ordem.setUpdateObject(&Upd_Pagamento_Ordem);
    DS_Pagamento_Ordem.setDataSet(&Q_Pagamento_Ordem);

    // Read in FormShow for one switch, COMPRA_ATUALIZA_TABELA_PRECO, which decides whether the
    // cost due date is shown.
    Q_Parametro_Materiais.name = QStringLiteral("Q_Parametro_Materiais");
    Q_Parametro_Materiais.setSql(purchase::priceTableParameterSql());
    Q_Parametro_Materiais.cachedUpdates = true;
}

// Lays the header out row by row: a caption in column 0 and, from column 1, a nested row of
// controls. The small helpers create the controls and bind them to DS_Ordem_Compra. The exit,
// click and F3 handlers are attached at the end, when the edits and buttons they refer to exist.
void TF_Compra_Direta_Altera::buildHeader(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int row = 0;
    auto label = [&](const QString& caption, int r, int c) {
        auto* l = new QLabel(caption, panel);
        grid->addWidget(l, r, c);
        return l;
    };
    auto edit = [&](const char* name, const char* field, int width) {
        auto* e = new ui::DBEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(&DS_Ordem_Compra);
        e->setDataField(QString::fromLatin1(field));
        // A width of 0 leaves the size to the layout.
        if (width)
            e->setFixedWidth(width);
        return e;
    };
    auto dateEdit = [&](const char* name, const char* field) {
        auto* e = new ui::DBDateEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(&DS_Ordem_Compra);
        e->setDataField(QString::fromLatin1(field));
        e->setFixedWidth(100);
        return e;
    };
    // A row of controls in one grid cell spanning the remaining columns.
    auto line = [&](int r, int c, std::initializer_list<QWidget*> widgets, bool stretch = true) {
        auto* h = new QHBoxLayout();
        h->setSpacing(4);
        for (QWidget* w : widgets)
            h->addWidget(w);
        if (stretch)
            h->addStretch(1);
        // The grid is used as five columns, 0 to 4. A row that starts at c = 1 spans 5 - 1 = 4 of
        // them, columns 1 to 4, and so reaches the stretching last column set at the end of
        // buildHeader.
        grid->addLayout(h, r, c, 1, 5 - c);
        return h;
    };

    label(QStringLiteral("Empresa"), row, 0);
    DBEdit16 = edit("DBEdit16", "CODIGO_EMPRESA", 60);
    DBEdit16->setReadOnly(true);
    b_empresa = lookupButton("b_empresa", panel);
    // The company cannot be typed over or picked with the button, but F3 in the edit still opens
    // the lookup: its entry in the F3 table is marked as independent of the button. The index
    // below is set up the same way.
    b_empresa->setEnabled(false);
    lblEmpresa = boldText("lblEmpresa", panel);
    lblEmpresa->setDataSource(&DS_Ordem_Compra);
    lblEmpresa->setDataField(QStringLiteral("RAZAO_SOCIAL_EMPRESA"));
    line(row, 1, {DBEdit16, b_empresa, lblEmpresa});
    ++row;

    label(QStringLiteral("Ordem Compra"), row, 0);
    DBEdit1 = edit("DBEdit1", "ANO_ORDEM_COMPRA", 50);
    DBEdit2 = edit("DBEdit2", "NUMERO_ORDEM_COMPRA", 70);
    DBEdit1->setReadOnly(true);
    DBEdit2->setReadOnly(true);
    auto* docLabel = new QLabel(QStringLiteral("Documento"), panel);
    DBEdit4 = edit("DBEdit4", "NUMERO_ORDEM", 110);
    DBEdit4->setReadOnly(true);
    line(row, 1, {DBEdit1, new QLabel(QStringLiteral("/"), panel), DBEdit2, docLabel, DBEdit4});
    ++row;

    label(QStringLiteral("Fornecedor"), row, 0);
    DBEdit3 = edit("DBEdit3", "CGC_FORNECEDOR", 140);
    DBEdit3->setReadOnly(true);
    lblFornecedor = boldText("lblFornecedor", panel);
    lblFornecedor->setDataSource(&DS_Ordem_Compra);
    lblFornecedor->setDataField(QStringLiteral("RAZAO_SOCIAL"));
    line(row, 1, {DBEdit3, lblFornecedor});
    ++row;

    label(QStringLiteral("Vendedor"), row, 0);
    // A plain edit without a data source, because the seller's name is not a field of the order.
    // loadSellerName fills it from the supplier, and Q_Ordem_CompraAfterPost writes it back there.
    // Typing in it therefore does not put the header into edit state.
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    Edit1->setFixedWidth(240);
    line(row, 1, {Edit1});
    ++row;

    lblEmpenho = label(kEmpenho, row, 0);
    lblEmpenho->setObjectName(QStringLiteral("lblEmpenho"));
    dbEmpenho = edit("dbEmpenho", "CODIGO_EMPENHO", 80);
    // Sends the caption's Alt letter to the edit, also after FormShow has changed the caption's
    // text.
    lblEmpenho->setBuddy(dbEmpenho);
    b_empenho = lookupButton("b_empenho", panel);
    dblEmpenho = boldText("dblEmpenho", panel);
    dblEmpenho->setDataSource(&DS_Ordem_Compra);
    dblEmpenho->setDataField(QStringLiteral("DESCRICAO_EMPENHO"));
    line(row, 1, {dbEmpenho, b_empenho, dblEmpenho});
    ++row;

    label(QStringLiteral("Índice"), row, 0);
    DBEdit17 = edit("DBEdit17", "CODIGO_INDICE", 60);
    DBEdit17->setReadOnly(true);
    b_indice = lookupButton("b_indice", panel);
    b_indice->setEnabled(false);
    lblIndice = boldText("lblIndice", panel);
    lblIndice->setDataSource(&DS_Ordem_Compra);
    lblIndice->setDataField(QStringLiteral("DESCRICAO_INDICE"));
    line(row, 1, {DBEdit17, b_indice, lblIndice});
    ++row;

    label(QStringLiteral("Emissão"), row, 0);
    DBDateEdit1 = dateEdit("DBDateEdit1", "DATA_EMISSAO");
    DBDateEdit3 = dateEdit("DBDateEdit3", "DATA_FATURAMENTO");
    DBDateEdit2 = dateEdit("DBDateEdit2", "PREVISAO_ENTREGA");
    DBDateEdit4 = dateEdit("DBDateEdit4", "VENCIMENTO_CUSTO");
    // For display only. FormShow hides it together with its caption unless the company's parameter
    // asks for the price table to be updated.
    DBDateEdit4->setEnabled(false);
    lblVencimentoCusto = new QLabel(QStringLiteral("Vencimento Custo"), panel);
    lblVencimentoCusto->setObjectName(QStringLiteral("lblVencimentoCusto"));
    line(row, 1, {DBDateEdit1, new QLabel(QStringLiteral("Data Faturamento"), panel), DBDateEdit3,
                  new QLabel(QStringLiteral("Previsão Entrega"), panel), DBDateEdit2, lblVencimentoCusto, DBDateEdit4});
    ++row;

    label(QStringLiteral("Desconto"), row, 0);
    {
        // Built without the closing stretch, because the loop below still appends to this row; the
        // stretch follows after the sixth discount.
        auto* h = line(row, 1, {}, false);
        int k = 0;
        const char* names[] = {"DBEdit5", "DBEdit6", "DBEdit9", "DBEdit10", "DBEdit11", "DBEdit12"};
        const char* fields[] = {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"};
        // The three arrays run in parallel: entry k gives the object name, the field and the
        // member to fill. For k = 2 that is DBEdit9 on DESCONTO3. Calcula_Valor_Total reads the
        // same six fields in the same order, so a change here has to be made there too.
        ui::DBEdit** targets[] = {&DBEdit5, &DBEdit6, &DBEdit9, &DBEdit10, &DBEdit11, &DBEdit12};
        for (; k < 6; ++k) {
            *targets[k] = edit(names[k], fields[k], 55);
            (*targets[k])->setAlignment(Qt::AlignRight);
            h->addWidget(*targets[k]);
            h->addWidget(new QLabel(QStringLiteral("%"), panel));
            // Leaving any of the six discounts works out the order's total again.
            ui::setOnExit(*targets[k], [this] { Calcula_Valor_Total(); });
        }
        h->addStretch(1);
    }
    ++row;

    label(QStringLiteral("Frete"), row, 0);
    AdrockDBRadioGroup1 = new ui::DBRadioGroup(QString(), panel);
    AdrockDBRadioGroup1->setObjectName(QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->setItems({QStringLiteral("CIF"), QStringLiteral("FOB"), QStringLiteral("A Retirar"),
                                   QStringLiteral("CIF/FOB")});
    // Stored codes, in the order of the captions above: picking the second button writes F to
    // TIPO_FRETE. AdrockDBRadioGroup1Click decides by position, 1 for FOB and 3 for CIF/FOB, so
    // moving or inserting an entry means changing the handler as well.
    AdrockDBRadioGroup1->setValues({QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("I")});
    AdrockDBRadioGroup1->setColumns(4);
    AdrockDBRadioGroup1->setTabStop(false);
    AdrockDBRadioGroup1->setDataSource(&DS_Ordem_Compra);
    AdrockDBRadioGroup1->setDataField(QStringLiteral("TIPO_FRETE"));
    Label20 = new QLabel(QStringLiteral("CIF Até"), panel);
    Label20->setObjectName(QStringLiteral("Label20"));
    DBEdit14 = edit("DBEdit14", "LIMITE_FRETE_CIF", 90);
    DBEdit7 = edit("DBEdit7", "FRETE", 90);
    DBEdit14->setAlignment(Qt::AlignRight);
    DBEdit7->setAlignment(Qt::AlignRight);
    line(row, 1, {AdrockDBRadioGroup1, Label20, DBEdit14, new QLabel(QStringLiteral("Valor"), panel), DBEdit7});
    ++row;

    label(QStringLiteral("Transportadora"), row, 0);
    DBEdit13 = edit("DBEdit13", "SEQUENCIAL_TRANSPORTADORA", 60);
    b_transportadora = lookupButton("b_transportadora", panel);
    lblTransportadora = boldText("lblTransportadora", panel);
    lblTransportadora->setDataSource(&DS_Ordem_Compra);
    lblTransportadora->setDataField(QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"));
    line(row, 1, {DBEdit13, b_transportadora, lblTransportadora});
    ++row;

    label(QStringLiteral("Local de Entrega"), row, 0);
    DBEdit15 = edit("DBEdit15", "SEQUENCIAL_LOCAL_ENTREGA", 60);
    b_local_entrega = lookupButton("b_local_entrega", panel);
    lblLocalEntrega = boldText("lblLocalEntrega", panel);
    lblLocalEntrega->setDataSource(&DS_Ordem_Compra);
    lblLocalEntrega->setDataField(QStringLiteral("DESCRICAO_LOCAL"));
    line(row, 1, {DBEdit15, b_local_entrega, lblLocalEntrega});
    ++row;

    label(QStringLiteral("Observações"), row, 0)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DBMemo1 = new ui::DBMemo(panel);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setToolTip(QStringLiteral("Observação Pública"));
    DBMemo1->setDataSource(&DS_Ordem_Compra);
    DBMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    // The confidential notes. The memo is built for everybody, and FormShow makes it visible only
    // if the query for the current user returns a row.
    DBMemo2 = new ui::DBMemo(panel);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo2->setToolTip(QStringLiteral("Observação Sigilosa"));
    DBMemo2->setDataSource(&DS_Ordem_Compra);
    DBMemo2->setDataField(QStringLiteral("OBSERVACAO_SIGILOSA"));
    for (ui::DBMemo* m : {DBMemo1, DBMemo2})
        m->setFixedHeight(56);
    line(row, 1, {DBMemo1, DBMemo2}, false);
    ++row;

    label(QStringLiteral("Valor Total"), row, 0);
    lblValorTotal = boldText("lblValorTotal", panel);
    lblValorTotal->setDataSource(&DS_Ordem_Compra);
    lblValorTotal->setDataField(QStringLiteral("VALOR_TOTAL"));
    lblValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblValorTotal->setMinimumWidth(140);
    {
        QPalette p = lblValorTotal->palette();
        p.setColor(QPalette::WindowText, QColor(0x80, 0, 0));   // maroon
        lblValorTotal->setPalette(p);
    }
    line(row, 1, {lblValorTotal});
    grid->setColumnStretch(4, 1);

    // Exit handlers and lookups.
    ui::setOnExit(DBEdit7, [this] { Calcula_Valor_Total(); });
    // These handlers fetch the text that belongs to a code when its edit is left. lookup() calls
    // the same handlers directly, since a code set from a search does not come with a change of
    // focus.
    ui::setOnExit(DBEdit3, [this] { DBEdit3Exit(); });
    ui::setOnExit(DBEdit13, [this] { DBEdit13Exit(); });
    ui::setOnExit(DBEdit16, [this] { DBEdit16Exit(); });
    ui::setOnExit(dbEmpenho, [this] { dbEmpenhoExit(); });
    ui::setOnExit(DBEdit17, [this] { DBEdit17Exit(); });
    ui::setOnExit(DBEdit15, [this] { DBEdit15Exit(); });
    connect(AdrockDBRadioGroup1, &ui::RadioGroup::clicked, this, [this] { run([this] { AdrockDBRadioGroup1Click(); }); });
    const std::pair<ui::ToolButton*, void (TF_Compra_Direta_Altera::*)()> buttons[] = {
        {b_empresa, &TF_Compra_Direta_Altera::b_empresaClick},
        {b_empenho, &TF_Compra_Direta_Altera::b_empenhoClick},
        {b_indice, &TF_Compra_Direta_Altera::b_indiceClick},
        {b_transportadora, &TF_Compra_Direta_Altera::b_transportadoraClick},
        {b_local_entrega, &TF_Compra_Direta_Altera::b_local_entregaClick},
    };
    // The handler is captured under a new name because a structured binding cannot be captured
    // directly by a lambda before C++20.
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, [this, h = handler] { run([this, h] { (this->*h)(); }); });
    // F3: the company, commitment and index lookups open even with their button disabled; the carrier and
    // delivery place only while theirs is enabled.
    const struct {
        QWidget* edit;
        ui::ToolButton* button;
        void (TF_Compra_Direta_Altera::*handler)();
        bool always;
    } f3[] = {
        {dbEmpenho, b_empenho, &TF_Compra_Direta_Altera::b_empenhoClick, true},
        {DBEdit16, b_empresa, &TF_Compra_Direta_Altera::b_empresaClick, true},
        {DBEdit17, b_indice, &TF_Compra_Direta_Altera::b_indiceClick, true},
        {DBEdit13, b_transportadora, &TF_Compra_Direta_Altera::b_transportadoraClick, false},
        {DBEdit15, b_local_entrega, &TF_Compra_Direta_Altera::b_local_entregaClick, false},
    };
    for (const auto& k : f3) {
        // The table entry is captured by value: f3 is a local array, gone when buildHeader
        // returns, while the key handler lives as long as the edit.
        ui::setOnKeyDown(k.edit, [this, k](QKeyEvent& e) {
            if (e.key() != Qt::Key_F3 || e.modifiers() != Qt::NoModifier)
                return false;
            if (k.always || k.button->isEnabled())
                run([this, k] { (this->*k.handler)(); });
            // F3 counts as handled even when the disabled button keeps the lookup shut, so the key
            // does not go on to the edit.
            return true;
        });
    }
}

// Builds the item and payment pages with one helper, since they differ only in names, captions and
// data source. The column lists, the menu texts and the connections follow once the grids and
// buttons exist.
void TF_Compra_Direta_Altera::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Creates one page: a grid on the left and three buttons below each other on the right. The
    // widget parameters are references to the members, which the helper fills in. Captions, names,
    // glyphs and targets are matched by position: add, modify, remove.
    auto page = [&](QWidget*& sheet, const char* name, const QString& caption, ui::DataGrid*& grid, const char* gridName,
                    db::DataSource* source, ui::ToolButton*& add, ui::ToolButton*& modify, ui::ToolButton*& remove,
                    const QStringList& captions, const char* names[3]) {
        sheet = new QWidget(PageControl1);
        sheet->setObjectName(QString::fromLatin1(name));
        auto* h = new QHBoxLayout(sheet);
        grid = new ui::DataGrid(sheet);
        grid->setObjectName(QString::fromLatin1(gridName));
        grid->setDataSource(source);
        // Rows are not typed into; changes are made through the buttons, keys and menus, which
        // open the editors.
        grid->setReadOnly(true);
        h->addWidget(grid, 1);
        auto* side = new QVBoxLayout();
        const ui::Glyph glyphs[] = {ui::Glyph::Add, ui::Glyph::Edit, ui::Glyph::Remove};
        ui::ToolButton** targets[] = {&add, &modify, &remove};
        for (int i = 0; i < 3; ++i) {
            auto* b = new ui::ToolButton(captions[i], sheet);
            b->setObjectName(QString::fromLatin1(names[i]));
            b->setGlyph(ui::glyph(glyphs[i]));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setMinimumWidth(100);
            side->addWidget(b);
            *targets[i] = b;
        }
        side->addStretch(1);
        h->addLayout(side);
        PageControl1->addTab(sheet, caption);
    };
    const char* itemNames[3] = {"b_adiciona", "b_modifica", "b_exclui"};
    page(TabSheet1, "TabSheet1", QStringLiteral("Itens"), DBGrid1, "DBGrid1", &DS_Item_Compra, b_adiciona, b_modifica,
         b_exclui, {QStringLiteral("&Adiciona"), QStringLiteral("&Modifica"), QStringLiteral("E&xclui")}, itemNames);
    const char* paymentNames[3] = {"b_adiciona2", "b_modifica2", "b_exclui2"};
    // The Alt letters differ from those of the item page: D, O and U here against A, M and X
    // there.
    page(TabSheet2, "TabSheet2", QStringLiteral("Pagamento"), DBGrid2, "DBGrid2", &DS_Pagamento_Ordem, b_adiciona2,
         b_modifica2, b_exclui2, {QStringLiteral("A&diciona"), QStringLiteral("M&odifica"), QStringLiteral("Excl&ui")},
         paymentNames);

    // Field names are plain ASCII, while captions hold accented letters; that is why the captions
    // are converted from UTF-8 and the field names from Latin-1.
    const struct { const char* field; const char* caption; int width; } itemColumns[] = {
        {"CODIGO_MATERIAL", "Material", 70}, {"NOME_MATERIAL", "Nome", 280}, {"MARCA", "Marca", 110},
        {"QUANTIDADE", "Quantidade", 90},    {"VALOR_UNITARIO", "Valor Unitário", 110},
        {"VALOR_TOTAL", "Valor Total", 110},
    };
    for (const auto& c : itemColumns)
        DBGrid1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width).headerAlignment =
            Qt::AlignCenter;
    const struct { const char* field; const char* caption; int width; } paymentColumns[] = {
        {"CODIGO_FORMA_PAGAMENTO", "Forma Pagamento", 110}, {"DESCRICAO_FORMA_PAGAMENTO", "Descrição", 260},
        {"DATA", "Data", 90}, {"PERCENTUAL_PAGAMENTO", "Percentual", 90},
    };
    for (const auto& c : paymentColumns)
        DBGrid2->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
    // The grids are told once, after the last column has been added. FormShow has to do the same
    // after it changes the visibility of the brand column.
    DBGrid1->columnsChanged();
    DBGrid2->columnsChanged();

    // Items: buttons, the editors' pop-up menu and a double click modify.
    Adiciona1->setText(QStringLiteral("&Adiciona\tIns"));
    // Qt shows the text after the tab as the key in the menu without registering a shortcut for
    // it.
    Modifica1->setText(QStringLiteral("&Modifica\tAlt+Enter"));
    Exclui1->setText(QStringLiteral("E&xclui\tCtrl+Del"));
    // The actions carry no shortcuts of their own. Ins and Ctrl+Del mean different things in the
    // two grids, so FormKeyDown reads the keys and chooses the action by focus.
    for (QAction* a : {Adiciona1, Modifica1, Exclui1})
        a->setShortcut({});
    connect(b_adiciona, &QAbstractButton::clicked, this, [this] { run([this] { b_adicionaClick(); }); });
    connect(b_modifica, &QAbstractButton::clicked, this, [this] { run([this] { b_modificaClick(); }); });
    connect(b_exclui, &QAbstractButton::clicked, this, [this] { run([this] { b_excluiClick(); }); });
    connect(Adiciona1, &QAction::triggered, this, [this] { run([this] { b_adicionaClick(); }); });
    connect(Modifica1, &QAction::triggered, this, [this] { run([this] { b_modificaClick(); }); });
    connect(Exclui1, &QAction::triggered, this, [this] { run([this] { b_excluiClick(); }); });
    connect(DBGrid1, &ui::DataGrid::dblClick, this, [this] { run([this] { b_modificaClick(); }); });
    // Qt emits customContextMenuRequested only under this policy. The position arrives in
    // coordinates of the grid's viewport, hence the mapping through the viewport and not through
    // the grid.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& at) { PopupMenu2->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    buildPaymentActions();
}

// Gives the keys their meaning by where the focus is. Ctrl+Del removes an item, a payment or,
// outside both grids, the whole order. Ins adds a row in either grid, and Alt+Enter modifies an
// item. Returning true marks the key as handled; anything else returns false and goes on to the
// focused control.
bool TF_Compra_Direta_Altera::FormKeyDown(QKeyEvent& key)
{
    // Keeps just the three modifiers that matter here. Keys on the number pad also carry the
    // keypad modifier, and without the mask Alt with the keypad's Enter would not equal Alt alone.
    const auto mods = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QWidget* focused = focusWidget();
    // Focus may sit on the grid itself or on a widget inside it, so both count. With no focused
    // widget both tests are false, and Ctrl+Del is taken as meant for the order.
    const bool inItems = focused && (focused == DBGrid1 || DBGrid1->isAncestorOf(focused));
    const bool inPayments = focused && (focused == DBGrid2 || DBGrid2->isAncestorOf(focused));
    if (key.key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        if (inItems)
            act(Exclui1);
        else if (inPayments)
            act(Exclui2);
        else   // the order's deletion checks the right itself, also while its button is disabled
            run([this] { B_NovoClick(); });
        return true;
    }
    // Outside the grids Ins is not taken, so it keeps its usual meaning in the edits.
    if (key.key() == Qt::Key_Insert && mods == Qt::NoModifier && (inItems || inPayments)) {
        act(inItems ? Adiciona1 : Adiciona2);
        return true;
    }
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::AltModifier && inItems) {
        act(Modifica1);
        return true;
    }
    return false;
}

// Runs a menu action for a key. Triggering a disabled action does nothing in Qt, so a view-only
// user gets a message instead; an action disabled for another reason stays silent.
void TF_Compra_Direta_Altera::act(QAction* action)
{
    if (action->isEnabled())
        action->trigger();
    else if (viewOnly())   // a key has no look of its own to tell that the right is missing
        run([] { ui::MessageDlg(purchase::msg::semDireito, ui::MsgKind::Error, ui::Buttons::OK); });
}

// Brings the screen in line with the order the header query stands on. The screen's name is
// registered first, because the right check further down goes by it. Then come the base class's
// own work, the commitment mode, the item and payment rows, and the controls that depend on user,
// company and configuration.
void TF_Compra_Direta_Altera::FormShow()
{
    // The delete right is this screen's own; the opener's name comes back when it closes.
    if (FormularioAtivo != objectName()) {
        // The name is kept only when it belongs to another form. On a second show FormularioAtivo
        // is already this screen's, and storing it would lose the opener's name that the
        // destructor gives back.
        previousFormulario_ = FormularioAtivo;
        FormularioAtivo = objectName();
    }
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();

    // U is the starting value and means one commitment for the whole order. It stands if the query
    // fails or finds no row for the company. Any other value read below hides the commitment's
    // caption, edit, button and description in the header.
    TipoAplicacao = QStringLiteral("U");
    try {
        db::Query q;
        q.setSql(purchase::applicationTypeSql());
        q.paramByName(QStringLiteral("CODIGO_EMPRESA"))
            .setAsFloat(Q_Ordem_Compra.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        q.open();
        if (!q.isEmpty())
            TipoAplicacao = q.fieldByName(QStringLiteral("EMPENHO_OBJETO_COMPRA_DIRETA")).asString();
    } catch (...) {
        // Without the parameter the commitment stays per order.
    }
    const bool perOrder = TipoAplicacao == QLatin1String("U");
    for (QWidget* w : {static_cast<QWidget*>(lblEmpenho), static_cast<QWidget*>(dbEmpenho),
                       static_cast<QWidget*>(b_empenho), static_cast<QWidget*>(dblEmpenho)})
        w->setVisible(perOrder);

    PageControl1->setCurrentWidget(TabSheet1);
    const qint64 ano = Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asInteger();
    const qint64 numero = Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger();
    // Both lists are keyed by the same year and number. Each query is closed before its parameters
    // change and then opened again, so showing the screen again reads the rows anew.
    for (db::Query* q : {&Q_Item_Compra, &Q_Pagamento_Ordem}) {
        q->close();
        q->paramByName(QStringLiteral("ANO_ORDEM")).setAsInteger(ano);
        q->paramByName(QStringLiteral("NUMERO_ORDEM")).setAsInteger(numero);
        q->open();
    }

    // With any other Tag the button keeps the state it already has. The check uses
    // FormularioAtivo, which by now holds this screen's name. It governs only the button:
    // B_NovoClick asks again, since the menu and Ctrl+Del reach it too.
    if (Tag == 0)
        B_Novo->setEnabled(VerificaPermissao(QStringLiteral("delete"), FormularioAtivo));

    {
        db::Query q;
        q.setSql(purchase::confidentialNotesUserSql());
        q.paramByName(QStringLiteral("usuario")).setAsString(GetUsuario());
        q.open();
        // A row for this user means the confidential notes may be shown; without one the memo
        // stays hidden.
        DBMemo2->setVisible(!q.isEmpty());
    }

    loadSellerName();
    // Called without a click, to bring the freight controls in line with the type stored in the
    // order.
    AdrockDBRadioGroup1Click();

    Q_Parametro_Materiais.close();
    Q_Parametro_Materiais.paramByName(QStringLiteral("empresa"))
        .setAsFloat(Q_Ordem_Compra.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    Q_Parametro_Materiais.open();
    const bool priceTable =
        Q_Parametro_Materiais.fieldByName(QStringLiteral("COMPRA_ATUALIZA_TABELA_PRECO")).asFloat() == 1;
    // The cost due date matters only where purchases update the price table, so caption and edit
    // appear when the parameter is exactly 1.
    lblVencimentoCusto->setVisible(priceTable);
    DBDateEdit4->setVisible(priceTable);

    const QVariant unified = GetConfiguracao(QStringLiteral("plano_contas_unificado"));
    // The commitment caption needs a setting that exists and equals 0. With 1, or with no setting
    // at all, the label reads as the accounting account.
    lblEmpenho->setText(!unified.isNull() && unified.toDouble() == 0 ? kEmpenho : kContaContabil);

    // The brand column is shown for orders whose DIRETA field is 0. The lookup can return null if
    // the grid has no such column, in which case nothing changes.
    if (ui::Column* brand = DBGrid1->columnByField(QStringLiteral("MARCA"))) {
        brand->visible = Q_Ordem_Compra.fieldByName(QStringLiteral("DIRETA")).asFloat() == 0;
        DBGrid1->columnsChanged();
    }
}

// The base class handles the closing itself, and the payment percentages are checked afterwards.
// An exception from the base class is held back so that the check still runs, and is thrown again
// at the end with the screen kept open.
void TF_Compra_Direta_Altera::FormCloseQuery(bool& CanClose)
{
    std::exception_ptr failure;
    try {
        TF_DetailGrid2::FormCloseQuery(CanClose);
    } catch (...) {
        failure = std::current_exception();
        CanClose = false;
    }
    // The schedule's percentages are checked whether or not the screen closes.
    if (Q_Pagamento_Ordem.active() && !Q_Pagamento_Ordem.isEmpty()) {
        // The sum comes from the database through its own query, using the key the payment list
        // was opened with. An incomplete schedule brings up a message and no more: CanClose keeps
        // the value it had.
        db::Query q;
        q.setSql(purchase::scheduleTotalSql());
        q.paramByName(QStringLiteral("numero_ordem")).setAsFloat(Q_Pagamento_Ordem.paramByName(QStringLiteral("NUMERO_ORDEM")).value().toDouble());
        q.paramByName(QStringLiteral("ano_ordem")).setAsFloat(Q_Pagamento_Ordem.paramByName(QStringLiteral("ANO_ORDEM")).value().toDouble());
        q.open();
        if (!purchase::scheduleComplete(q.fieldByName(QStringLiteral("total_percentual")).asFloat()))
            ui::MessageDlg(purchase::msg::percentualPagamento, ui::MsgKind::Information, ui::Buttons::OK);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Works out the order's total from the sum of its items, the six discounts and the freight, and
// stores it in the header, where the bound label shows it. Without an open order it does nothing,
// which matters because leaving an edit can call it at any time.
void TF_Compra_Direta_Altera::Calcula_Valor_Total()
{
    if (!Q_Ordem_Compra.active() || Q_Ordem_Compra.isEmpty())
        return;
    const purchase::OrderKey key{Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                 Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat()};
    // The position counts: entry 0 is DESCONTO and entry 5 is DESCONTO6, the order in which
    // orderTotal receives them.
    std::array<double, 6> discounts{};
    const char* fields[] = {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"};
    for (int i = 0; i < 6; ++i)
        discounts[size_t(i)] = Q_Ordem_Compra.fieldByName(QString::fromLatin1(fields[i])).asFloat();
    const double total = purchase::orderTotal(purchase::itemsTotal(key), discounts,
                                              Q_Ordem_Compra.fieldByName(QStringLiteral("FRETE")).asFloat());
    setFieldOfHeader(QStringLiteral("VALOR_TOTAL"), total);
}

// The one way this screen's code writes a header field. It puts the query into edit state if
// needed, but only for a real change, so recalculating a total that comes out the same does not
// mark an untouched order as edited.
void TF_Compra_Direta_Altera::setFieldOfHeader(const QString& field, const QVariant& value)
{
    db::Field& f = Q_Ordem_Compra.fieldByName(field);
    // Null is compared separately because a null and a plain value can count as equal in QVariant.
    // A null FRETE that is to become 0.0 is thus still written.
    if (f.value() == value && f.isNull() == value.isNull())
        return;
    if (Q_Ordem_Compra.state() != db::DataSetState::Edit && Q_Ordem_Compra.state() != db::DataSetState::Insert)
        Q_Ordem_Compra.edit();
    f.setValue(value);
}

// Adapts the header to the freight type. CIF (0) and A Retirar (2) carry no freight of their own:
// the limit and the carrier are cleared, the freight becomes 0 and the edits are disabled. FOB (1)
// opens freight and carrier but clears the limit. CIF/FOB (3) opens all of them and shows the
// limit. With no button chosen nothing is touched.
void TF_Compra_Direta_Altera::AdrockDBRadioGroup1Click()
{
    const int index = AdrockDBRadioGroup1->itemIndex();
    if (index < 0)
        return;
    const bool cifFob = index == 3;
    const bool paysFreight = index == 1 || index == 3;   // FOB and CIF/FOB
    Label20->setVisible(cifFob);
    DBEdit14->setVisible(cifFob);
    if (!cifFob)
        setFieldOfHeader(QStringLiteral("LIMITE_FRETE_CIF"), QVariant());
    DBEdit7->setEnabled(paysFreight);
    setEditColor(DBEdit7, paysFreight ? QColor(Qt::white) : menuColor());
    DBEdit13->setEnabled(paysFreight);
    setEditColor(DBEdit13, paysFreight ? QColor(Qt::white) : menuColor());
    b_transportadora->setEnabled(paysFreight);
    if (!paysFreight) {
        // The total follows when Calcula_Valor_Total next runs, at the latest when the header is
        // posted.
        setFieldOfHeader(QStringLiteral("FRETE"), 0.0);
        setFieldOfHeader(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QVariant());
    }
}

// Replaces the text in the seller edit with the name stored for the order's supplier, or empties
// it if the query finds no row. It runs when the screen is shown and when the supplier edit is
// left.
void TF_Compra_Direta_Altera::loadSellerName()
{
    db::Query q;
    q.setSql(purchase::sellerNameSql());
    q.paramByName(QStringLiteral("codigo_fornecedor"))
        .setAsFloat(Q_Ordem_Compra.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat());
    q.open();
    Edit1->setText(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("nome_vendedor")).asString());
}

void TF_Compra_Direta_Altera::DBEdit3Exit() { loadSellerName(); }

// Reads the code from the header, has GetValorCampo fetch the wanted column for it and writes the
// result into the header's description field, where the bold label beside the edit picks it up. It
// works from the field and not from the edit's text, so the code must be in the field first.
void TF_Compra_Direta_Altera::refreshDescription(const QString& table, const QString& column, const QString& key,
                                                 const QString& codeField, const QString& target)
{
    const QVariant code = Q_Ordem_Compra.fieldByName(codeField).value();
    setFieldOfHeader(target, GetValorCampo(table, column, key, QString(), code));
}

void TF_Compra_Direta_Altera::DBEdit16Exit()
{
    refreshDescription(QStringLiteral("ORVIK_FIS.Empresa"), QStringLiteral("Razao_Social"),
                       QStringLiteral("Codigo_Empresa"), QStringLiteral("CODIGO_EMPRESA"),
                       QStringLiteral("RAZAO_SOCIAL_EMPRESA"));
}

void TF_Compra_Direta_Altera::dbEmpenhoExit()
{
    refreshDescription(QStringLiteral("ORVIK_GER.Empenho"), QStringLiteral("Descricao"), QStringLiteral("Codigo_Empenho"),
                       QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("DESCRICAO_EMPENHO"));
}

void TF_Compra_Direta_Altera::DBEdit17Exit()
{
    refreshDescription(QStringLiteral("ORVIK_FIN.Indice"), QStringLiteral("Descricao"), QStringLiteral("Codigo_Indice"),
                       QStringLiteral("CODIGO_INDICE"), QStringLiteral("DESCRICAO_INDICE"));
}

void TF_Compra_Direta_Altera::DBEdit15Exit()
{
    refreshDescription(QStringLiteral("ORVIK_MAT.local_entrega"), QStringLiteral("Descricao_Local"),
                       QStringLiteral("Sequencial_Local_Entrega"), QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"),
                       QStringLiteral("DESCRICAO_LOCAL"));
}

void TF_Compra_Direta_Altera::DBEdit13Exit()
{
    refreshDescription(QStringLiteral("orvik_ven.transportadora"), QStringLiteral("Razao_Social"),
                       QStringLiteral("Sequencial_Transportadora"), QStringLiteral("SEQUENCIAL_TRANSPORTADORA"),
                       QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"));
    // Without a carrier name there is nobody to check, as when the code was left blank, so the
    // active check is skipped.
    if (Q_Ordem_Compra.fieldByName(QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")).asString().isEmpty())
        return;
    checkCarrier(Q_Ordem_Compra.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).asFloat());
}

// Finds the entity behind the carrier and refuses one that is not active: a message first, then an
// abort that stops the caller. From the exit handler that ends the entry; from
// Q_Ordem_CompraBeforePost it prevents the post.
void TF_Compra_Direta_Altera::checkCarrier(double sequencial)
{
    const QVariant entity = GetValorCampo(QStringLiteral("orvik_ven.transportadora"), QStringLiteral("id_entidade"),
                                          QStringLiteral("Sequencial_Transportadora"), QString(), sequencial);
    if (EntidadeAtiva(entity.toDouble()) == 0) {
        ui::MessageDlg(purchase::msg::transportadoraInativa, ui::MsgKind::Error, ui::Buttons::OK);
        throw db::Abort();
    }
}

// Shared path of the search buttons and F3. A null result means nothing was picked, and the order
// stays as it was. Otherwise the code goes into the field first, then the edit is reset, and only
// then the exit handler runs, because that handler reads the code from the field.
void TF_Compra_Direta_Altera::lookup(ui::DBEdit* edit, const QString& field, const QStringList& sql,
                                     void (TF_Compra_Direta_Altera::*exit)())
{
    // The focus moves before the search opens, so the control that had it finishes its entry and
    // runs its exit handler first.
    ui::moveFocus(edit);
    const QVariant result = purchase::lookupCode(this, sql, 2, true);
    if (result.isNull())
        return;
    setFieldOfHeader(field, result);
    edit->reset();
    (this->*exit)();
}

// This and the four lookups below differ only in the edit, the field, the search statement and the
// exit handler they hand to lookup().
void TF_Compra_Direta_Altera::b_empresaClick()
{
    lookup(DBEdit16, QStringLiteral("CODIGO_EMPRESA"),
           purchase::companyLookupSql(),
           &TF_Compra_Direta_Altera::DBEdit16Exit);
}

void TF_Compra_Direta_Altera::b_empenhoClick()
{
    lookup(dbEmpenho, QStringLiteral("CODIGO_EMPENHO"),
           purchase::commitmentLookupSql(),
           &TF_Compra_Direta_Altera::dbEmpenhoExit);
}

void TF_Compra_Direta_Altera::b_indiceClick()
{
    lookup(DBEdit17, QStringLiteral("CODIGO_INDICE"),
           purchase::indexLookupSql(),
           &TF_Compra_Direta_Altera::DBEdit17Exit);
}

// A carrier picked from the search passes the same active check as a typed one, because
// DBEdit13Exit is run for it.
void TF_Compra_Direta_Altera::b_transportadoraClick()
{
    lookup(DBEdit13, QStringLiteral("SEQUENCIAL_TRANSPORTADORA"),
           purchase::carrierLookupSql(),
           &TF_Compra_Direta_Altera::DBEdit13Exit);
}

void TF_Compra_Direta_Altera::b_local_entregaClick()
{
    lookup(DBEdit15, QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"),
           purchase::deliveryPlaceLookupSql(),
           &TF_Compra_Direta_Altera::DBEdit15Exit);
}

void TF_Compra_Direta_Altera::Q_Ordem_CompraAfterOpen() { purchase::setHeaderFormats(Q_Ordem_Compra); }

// Last step before the header is written. The total is brought up to date here too, because a post
// can come without the edits having been left.
void TF_Compra_Direta_Altera::Q_Ordem_CompraBeforePost()
{
    Calcula_Valor_Total();
    const db::Field& carrier = Q_Ordem_Compra.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    // Null and 0 both stand for no carrier and pass unchecked. Any other code must belong to an
    // active carrier, or checkCarrier aborts the post.
    if (!carrier.isNull() && carrier.asFloat() != 0)
        checkCarrier(carrier.asFloat());
}

// The seller's name is kept with the supplier, so it is written by a statement of its own after
// the header has been posted, and it then shows on other orders of that supplier as well. An empty
// edit leaves the stored name alone.
void TF_Compra_Direta_Altera::Q_Ordem_CompraAfterPost()
{
    const QString seller = Edit1->text().trimmed();
    if (seller.isEmpty())
        return;
    db::Query q;
    q.setSql(purchase::sellerNameUpdateSql());
    q.paramByName(QStringLiteral("nome_vendedor")).setAsString(seller);
    q.paramByName(QStringLiteral("codigo_fornecedor"))
        .setAsFloat(Q_Ordem_Compra.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat());
    q.execSql();
}

// Saves and closes. The order of steps counts: edit state, focus move, total, save, close. An
// exception at any step skips the rest, so the screen stays open if saving fails.
void TF_Compra_Direta_Altera::B_GravaClick()
{
    // The seller edit is not bound to the query, so a change to the name alone would leave the
    // header in browse state. Edit state gives the save a post, whose after-post event stores that
    // name.
    if (Q_Ordem_Compra.state() != db::DataSetState::Edit && Q_Ordem_Compra.state() != db::DataSetState::Insert)
        Q_Ordem_Compra.edit();
    // The focus move below needs a control that can take it, so a disabled or hidden date edit
    // ends the save with an error.
    if (!DBDateEdit1->isEnabled() || !DBDateEdit1->isVisible())
        throw db::DatabaseError(QStringLiteral("Não é possível mover o foco para um controle desabilitado ou invisível."));
    // Moving the focus makes the edit being typed in hand over its value and run its exit handler
    // before anything is saved. If the move does not succeed, the save is dropped.
    if (!ui::moveFocus(DBDateEdit1))
        throw db::Abort();
    // Comes after the focus move, so a discount or freight typed last is already in its field and
    // counts in the total.
    Calcula_Valor_Total();
    Grava();
    close();
}

// Deletes the whole order, although the name comes from the tool bar's "new" button. The right is
// checked here because the menu item and Ctrl+Del arrive without passing the button, enabled or
// not.
void TF_Compra_Direta_Altera::B_NovoClick()
{
    if (!VerificaPermissao(QStringLiteral("delete"), FormularioAtivo)) {
        ui::MessageDlg(purchase::msg::semDireito, ui::MsgKind::Error, ui::Buttons::OK);
        throw db::Abort();
    }
    // Anything but a clear Yes, including closing the question, leaves the order untouched.
    if (ui::MessageDlg(purchase::msg::excluirRegistro, ui::MsgKind::Confirmation, ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    purchase::deleteOrder(Q_Ordem_Compra);
    // The order is gone with its schedule: nothing is left to check on closing.
    Q_Pagamento_Ordem.close();
    close();
}
