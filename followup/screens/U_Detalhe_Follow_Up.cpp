/*
 * Shows the purchase orders of one supplier with the items, future deliveries and observation of
 * the focused order, and lets the user change them. Q_Fornecedor leads: a change of its focused
 * row reloads Q_Materiais and Q_ItemCompraEntregaFutura and sets the write-off button. Period and
 * state filters go through selection_, which reloads the list. Edits are held as cached updates:
 * an order row is applied after its post, while a delivery is written before its post or delete
 * completes, so a refusal stops the change. Actions that may alter orders elsewhere reload the
 * list when they return.
 */
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/data/FollowUpStatements.h"
#include "followup/data/FutureDeliveries.h"
#include "followup/data/Observation.h"
#include "followup/screens/U_Detalhe_Follow_Up_Observacao.h"
#include "followup/screens/U_Propostas_Fornecedor.h"
#include "followup/data/SupplierProposals.h"
#include "followup/screens/PendingMailScreen.h"
#include "host/session/OrderOpener.h"
#include "followup/screens/U_Justificativa_Baixa_Ordem.h"
#include "followup/data/WriteOff.h"
#include "followup/screens/ScreenLook.h"

#include "host/session/ModuleObjects.h"
#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

TF_Detalhe_Follow_up* F_Detalhe_Follow_up = nullptr;

namespace {

// The two captions also serve as state: SpeedButton1Click compares the button's text with
// kCancelarBaixa to choose between writing off and reversing, so the button must be captioned from
// these constants.
const QString kBaixar = QStringLiteral("&Baixar Ordem de Compra");
const QString kCancelarBaixa = QStringLiteral("Cancelar &Baixa");
const QColor kHighlight = ui::colors::lightYellow();

// Text that does not parse counts as 0, so a blank cell can go into the colour rule without a
// special case.
double numberOfText(const QString& text)
{
    bool ok = false;
    const double v = db::parseNumber(text, &ok);
    return ok ? v : 0;
}

} // namespace

// Sets up the queries and their event handlers first, then the tool buttons, then the visible
// parts from top to bottom. No query is opened here; the lists fill once the orders are loaded.
TF_Detalhe_Follow_up::TF_Detalhe_Follow_up(followup::OverviewSelection& selection, QWidget* parent)
    : TF_Single_Form(parent), selection_(selection)
{
    setObjectName(QStringLiteral("F_Detalhe_Follow_up"));
    setWindowTitle(QStringLiteral("Detalhe Follow-Up"));
    setSizeable(true, true, true);

    Q_Fornecedor.name = QStringLiteral("Q_Fornecedor");
    followup::prepareSupplierOrders(Q_Fornecedor);
    // A posted row stays in the cache until Q_FornecedorAfterPost applies it with the update
    // statement given here. That pause is where the right to change the order is checked.
    Q_Fornecedor.cachedUpdates = true;
    Upd_Fornecedor.modifySql = followup::expectedDateUpdateSql();
    Q_Fornecedor.setUpdateObject(&Upd_Fornecedor);
    Q_Fornecedor.afterOpen = [this](db::Query&) { Q_FornecedorAfterOpen(); };
    Q_Fornecedor.afterPost = [this](db::Query&) { Q_FornecedorAfterPost(); };
    DSQ_Fornecedor.setDataSet(&Q_Fornecedor);

    Q_Materiais.name = QStringLiteral("Q_Materiais");
    followup::prepareOrderItems(Q_Materiais);
    Q_Materiais.afterOpen = [this](db::Query&) { Q_MateriaisAfterOpen(); };
    DSQ_Materiais.setDataSet(&Q_Materiais);

    Q_ItemCompraEntregaFutura.name = QStringLiteral("Q_ItemCompraEntregaFutura");
    followup::prepareFutureDeliveries(Q_ItemCompraEntregaFutura);
    // Deliveries are cached too, but their rows are written from the before-post and before-delete
    // handlers through Upd_ItemCompraEntregaFutura. The after handlers then just clear the cache;
    // applying it there as well would write the row a second time.
    Q_ItemCompraEntregaFutura.cachedUpdates = true;
    followup::prepareFutureDeliveryWrites(Upd_ItemCompraEntregaFutura);
    Q_ItemCompraEntregaFutura.setUpdateObject(&Upd_ItemCompraEntregaFutura);
    Q_ItemCompraEntregaFutura.afterOpen = [this](db::Query&) { Q_ItemCompraEntregaFuturaAfterOpen(); };
    Q_ItemCompraEntregaFutura.afterInsert = [this](db::Query&) { Q_ItemCompraEntregaFuturaAfterInsert(); };
    Q_ItemCompraEntregaFutura.beforePost = [this](db::Query&) { Q_ItemCompraEntregaFuturaBeforePost(); };
    Q_ItemCompraEntregaFutura.afterPost = [this](db::Query&) { Q_ItemCompraEntregaFuturaAfterPost(); };
    Q_ItemCompraEntregaFutura.beforeDelete = [this](db::Query&) { Q_ItemCompraEntregaFuturaBeforeDelete(); };
    Q_ItemCompraEntregaFutura.afterDelete = [this](db::Query&) { Q_ItemCompraEntregaFuturaAfterDelete(); };
    DS_ItemCompraEntregaFutura.setDataSet(&Q_ItemCompraEntregaFutura);

    // Only the write side is prepared here; openObservation opens the query for one order when the
    // observation is edited.
    Q_Obs.name = QStringLiteral("Q_Obs");
    Q_Obs.cachedUpdates = true;
    followup::prepareObservationWrite(Upd_Obs);
    Q_Obs.setUpdateObject(&Upd_Obs);
    DS_Obs.setDataSet(&Q_Obs);

    ToolBar1->addDivider();
    B_Pedido = addToolButton(QStringLiteral("Ordem de Compra"), QStringLiteral("Consulta a ordem de compra"),
                             ui::glyph(ui::Glyph::Order));
    B_Pedido->setObjectName(QStringLiteral("B_Pedido"));
    SpeedButton1 = addToolButton(kBaixar, QStringLiteral("Baixa ou cancela a baixa da ordem de compra"),
                                 ui::glyph(ui::Glyph::WriteOff));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = addToolButton(QStringLiteral("Enviar Pendências"),
                                 QStringLiteral("Envia ao fornecedor as ordens pendentes marcadas"),
                                 ui::glyph(ui::Glyph::Mail));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    B_Propostas = addToolButton(QStringLiteral("Propostas"), QStringLiteral("Respostas do fornecedor pelo portal"),
                                ui::glyph(ui::Glyph::Details));
    B_Propostas->setObjectName(QStringLiteral("B_Propostas"));
    connect(B_Propostas, &QToolButton::clicked, this, [this] { run([this] { B_PropostasClick(); }); });
    // The order screen opens from here when it is part of the module.
    B_Pedido->setEnabled(host::hasOrderOpener());
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { run([this] { SpeedButton2Click(); }); });
    connect(B_Pedido, &QToolButton::clicked, this, [this] { run([this] { B_PedidoClick(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { run([this] { SpeedButton1Click(); }); });

    // buildHeader adds its panel to ClientLayout itself, so it has to run before the splitter is
    // added for the filters to stand above the grids.
    buildHeader();
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // The build calls and the layout calls alternate for a reason: cxGrid3 and gbItens exist only
    // after their build methods have run.
    buildOrdersGrid();
    topLayout->addWidget(cxGrid3, 1);
    buildTotals();
    // buildTotals keeps no pointer to its panel, so it is found by object name; the name here and
    // the one set there must stay the same.
    topLayout->addWidget(findChild<QWidget*>(QStringLiteral("Panel2")));
    buildItems();
    splitter->addWidget(top);
    splitter->addWidget(gbItens);
    // The orders get the larger share of the height, three parts to the items' two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    ClientLayout->addWidget(splitter, 1);
    resize(1100, 680);
}

TF_Detalhe_Follow_up::~TF_Detalhe_Follow_up()
{
    // The queries that depend on an order are closed before the order list itself.
    Q_Obs.close();
    Q_ItemCompraEntregaFutura.close();
    Q_Materiais.close();
    Q_Fornecedor.close();
    if (F_Detalhe_Follow_up == this)
        F_Detalhe_Follow_up = nullptr;
}

// Builds the supplier's name, the issue period and the state filters. Its connections come last,
// after the starting values are set.
void TF_Detalhe_Follow_up::buildHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* row1 = new QHBoxLayout();
    auto* row2 = new QHBoxLayout();
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(8, 6, 8, 6);
    box->addLayout(row1);
    box->addLayout(row2);

    row1->addWidget(new QLabel(QStringLiteral("Fornecedor"), panel));
    lblCodigoFornecedor = new ui::DBLabel(panel);
    lblCodigoFornecedor->setObjectName(QStringLiteral("lblCodigoFornecedor"));
    lblNomeFornecedor = new ui::DBLabel(panel);
    lblNomeFornecedor->setObjectName(QStringLiteral("lblNomeFornecedor"));
    for (ui::DBLabel* l : {lblCodigoFornecedor, lblNomeFornecedor})
        followup::styleCaption(l);
    // The supplier is the overview's current row.
    lblCodigoFornecedor->setDataSource(&selection_.supplierRow());
    lblCodigoFornecedor->setDataField(QStringLiteral("CODIGO_FORNECEDOR"));
    lblNomeFornecedor->setDataSource(&selection_.supplierRow());
    lblNomeFornecedor->setDataField(QStringLiteral("RAZAO_SOCIAL"));
    row1->addWidget(lblCodigoFornecedor);
    row1->addWidget(lblNomeFornecedor, 1);

    row2->addWidget(new QLabel(QStringLiteral("Emissão"), panel));
    Data = new ui::DateEdit(panel);
    Data->setObjectName(QStringLiteral("Data"));
    DataFinal = new ui::DateEdit(panel);
    DataFinal->setObjectName(QStringLiteral("DataFinal"));
    row2->addWidget(Data);
    row2->addWidget(new QLabel(QStringLiteral("a"), panel));
    row2->addWidget(DataFinal);
    b_executa = new ui::ToolButton(QString(), panel);
    b_executa->setObjectName(QStringLiteral("b_executa"));
    b_executa->setGlyph(ui::glyph(ui::Glyph::Execute));
    b_executa->setHint(QStringLiteral("F9 Executa Pesquisa"));
    b_executa->setAutoRaise(true);
    row2->addWidget(b_executa);
    row2->addSpacing(16);
    ckVencidos = new QCheckBox(QStringLiteral("Vencidas"), panel);
    ckVencidos->setObjectName(QStringLiteral("ckVencidos"));
    ckAbertos = new QCheckBox(QStringLiteral("Abertas"), panel);
    ckAbertos->setObjectName(QStringLiteral("ckAbertos"));
    ckBaixados = new QCheckBox(QStringLiteral("Baixadas"), panel);
    ckBaixados->setObjectName(QStringLiteral("ckBaixados"));
    // The starting states are set before the toggled signals are connected further down; in the
    // other order these calls could already ask for a reload while the form is still being built.
    ckVencidos->setChecked(true);
    ckAbertos->setChecked(true);
    ckBaixados->setChecked(false);
    // The state boxes carry the colours their rows are painted with.
    for (auto [box2, color] : {std::pair{ckVencidos, ui::colors::red()}, std::pair{ckAbertos, ui::colors::green()}}) {
        QPalette p = box2->palette();
        p.setColor(QPalette::WindowText, color);
        box2->setPalette(p);
    }
    row2->addWidget(ckVencidos);
    row2->addWidget(ckAbertos);
    row2->addWidget(ckBaixados);
    row2->addStretch(1);
    ClientLayout->addWidget(panel);

    ui::setOnExit(Data, [this] { DataExit(); });
    ui::setOnExit(DataFinal, [this] { DataFinalExit(); });
    connect(b_executa, &QToolButton::clicked, this, [this] { run([this] { b_executaClick(); }); });
    // Each toggle of any of the three boxes reloads the list at once, without waiting for the
    // search button.
    for (QCheckBox* c : {ckVencidos, ckAbertos, ckBaixados})
        connect(c, &QCheckBox::toggled, this, [this] { run([this] { ckBaixadosPropertiesEditValueChanged(); }); });
}

// Builds the order list from a table of columns and attaches row colouring, focus handling and the
// double click. The focus signal connected here is what keeps the lower half of the screen on the
// same order as the list.
void TF_Detalhe_Follow_up::buildOrdersGrid()
{
    cxGrid3 = new ui::Grid(this);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    cxGrid3DBTableView1 = cxGrid3->createView<ui::TableView>();
    auto* v = cxGrid3DBTableView1;
    v->setObjectName(QStringLiteral("cxGrid3DBTableView1"));
    v->setDataSource(&DSQ_Fornecedor);
    v->setColumnsCustomizable(true);

    struct Col { const char* caption; const char* field; ui::Column::Editor editor; bool readOnly; bool highlight; int width; };
    using E = ui::Column::Editor;
    const Col cols[] = {
        {"", "SEL", E::CheckBox, false, false, 28},
        {"Empresa", "CODIGO_EMPRESA", E::Text, true, false, 62},
        {"O.Compra", "ORDEM_COMPRA", E::Text, true, false, 80},
        {"Documento", "DOCUMENTO", E::Text, true, false, 75},
        {"Situação Redespacho", "SITUACAO_REDESPACHO", E::Text, false, false, 140},
        {"Emissão", "DATA_EMISSAO", E::Text, true, false, 80},
        {"Processo Compra", "PROCESSO_COMPRA", E::Text, true, false, 115},
        {"OC Integração", "ID_INTEGRACAO", E::Text, false, true, 100},
        {"Prev. Entrega Original", "PREVISAO_ENTREGA_ORIGINAL", E::Text, true, false, 150},
        {"Prev. Entrega", "PREVISAO_ENTREGA", E::Date, false, false, 95},
        {"Atraso", "ATRASO", E::Text, true, true, 50},
        {"Últ. Lembrete", "NIVEL_LEMBRETE", E::Text, true, false, 85},
        {"Data Lembrete", "DATA_LEMBRETE", E::Text, true, false, 95},
        {"Valor Total", "VALOR_TOTAL", E::Text, true, false, 100},
        {"Valor Pendente", "VALOR_PENDENTE", E::Text, true, true, 100},
        {"Índice", "DESCRICAO_INDICE", E::Text, true, false, 100},
        {"Valor no Índice", "VALOR_INDICE", E::Text, true, false, 100},
        {"Data de Baixa", "DATA_BAIXA", E::Text, true, false, 85},
        {"Usuário Baixa", "USUARIO_BAIXA", E::Text, true, false, 90},
        {"Justificativa da Baixa", "JUSTIFICATIVA_BAIXA", E::Text, true, false, 160},
        {"Quantidade Recebida", "QUANTIDADE_RECEBIDA", E::Text, true, false, 110},
        {"Quantidade Pendente", "QUANTIDADE_PENDENTE", E::Text, true, false, 110},
        {"", "QUANTIDADE_RECEBIDA_SOLICITADA", E::Text, true, false, 0},
        {"Observação", "OBSERVACAO_FOLLOWUP", E::Ellipsis, true, false, 200},
    };
    for (const Col& c : cols) {
        // Captions hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, which Latin-1 reads unchanged.
        ui::Column& column = v->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.editor);
        column.readOnly = c.readOnly;
        column.width = c.width;
        if (c.highlight)
            column.background = kHighlight;
        // A ticked mark or a chosen date is posted straight away, so it reaches
        // Q_FornecedorAfterPost without the user having to leave the row.
        if (c.editor == E::CheckBox || c.editor == E::Date)
            column.postAtOnce = true;
    }
    // The colour rule takes this quantity from the query rather than from the column, so hiding
    // the column does not affect it.
    v->columnByField(QStringLiteral("QUANTIDADE_RECEBIDA_SOLICITADA"))->visible = false;
    v->columnByField(QStringLiteral("OBSERVACAO_FOLLOWUP"))->onButtonClick = [this](ui::Column&) {
        run([this] { cxGrid3DBTableView1ObservacaoFollowUPPropertiesButtonClick(); });
    };
    ui::Column* expected = v->columnByField(QStringLiteral("PREVISAO_ENTREGA"));
    expected->background = ui::colors::lightCyan();
    expected->textColor = Qt::black;
    v->columnsChanged();

    // Runs while cells are painted, so it must stay cheap. The values are read with valueAt for
    // the painted row, which is often not the query's current one; fieldByName would colour the
    // whole list by the focused order.
    v->onCustomDrawCell = [this](int row, ui::Column&, ui::CellStyle& style) {
        // The selected row returns early, so neither the state colour nor the bold of waiting
        // proposals is applied to it here.
        if (style.selected) {
            style.text = Qt::white;
            style.background = ui::colors::darkBlue();
            return;
        }
        // Gives a field as its display text, the form textColorOf expects. A field the query does
        // not have gives empty text, which then counts as 0 or as no date.
        auto text = [&](const char* field) {
            db::Field* f = Q_Fornecedor.findField(QString::fromLatin1(field));
            if (!f)
                return QString();
            return db::displayText(Q_Fornecedor.valueAt(row, f->index()), f->dataType(), f->displayFormat);
        };
        const QColor c = textColorOf(text("ATRASO"), text("DATA_BAIXA"),
                                     numberOfText(text("QUANTIDADE_RECEBIDA_SOLICITADA")),
                                     numberOfText(text("QUANTIDADE_PENDENTE")));
        // An invalid colour means the rule has no opinion, and the cell keeps the colour it came
        // with.
        if (c.isValid())
            style.text = c;
        // The order's display text is looked up in the set read at the last opening of the list,
        // so no query runs during painting.
        style.bold = ordersWithProposals_.contains(text("ORDEM_COMPRA"));
    };
    connect(v, &ui::TableView::focusedRecordChanged, this,
            [this] { run([this] { cxGrid3DBTableView1FocusedRecordChanged(); }); });
    // The double click has the same condition as B_Pedido, which is disabled when no order opener
    // exists.
    connect(v, &ui::DataGrid::dblClick, this, [this] {
        if (host::hasOrderOpener())
            run([this] { B_PedidoClick(); });
    });
}

// Colours an order by lateness as long as it is pending, meaning no write-off date and a requested
// received quantity below the pending one. With no write-off, 2 against 10 and a delay of "5" the
// row is red; with a delay of "0", "-3" or blank it is green. With 10 against 10, or with a
// write-off date, the result is an invalid colour whatever the delay.
QColor TF_Detalhe_Follow_up::textColorOf(const QString& atraso, const QString& dataBaixa, double recebidaSolicitada,
                                        double quantidadePendente)
{
    const double delay = atraso.trimmed().isEmpty() ? 0 : numberOfText(atraso);
    const bool pending = dataBaixa.trimmed().isEmpty() && recebidaSolicitada < quantidadePendente;
    if (delay > 0 && pending)
        return ui::colors::red();
    if (delay <= 0 && pending)
        return ui::colors::green();
    return QColor();
}

// Nothing is summed here: the totals are fields of the order query, so each label shows what the
// current order row carries and is refreshed along with the list.
void TF_Detalhe_Follow_up::buildTotals()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 2, 8, 2);
    const std::pair<const char*, const char*> totals[] = {
        {"Ordens de Compras =>", "QUANTIDADE_ORDENS"},
        {"Média Atraso =>", "ATRASO_MEDIO"},
        {"Valor Total =>", "VALOR_TOTAL_GERAL"},
        {"Valor Pendente =>", "VALOR_PENDENTE_GERAL"},
    };
    for (const auto& [caption, field] : totals) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), panel));
        auto* value = new ui::DBLabel(panel);
        // The object name is built from the field, for example lbl_ATRASO_MEDIO, so a label can be
        // found by the field it shows.
        value->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(field));
        value->setDataSource(&DSQ_Fornecedor);
        value->setDataField(QString::fromLatin1(field));
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        value->setMinimumWidth(90);
        row->addWidget(value);
        row->addSpacing(12);
    }
    row->addStretch(1);
}

// Builds the lower half: the read-only items grid, its nested level of future deliveries and the
// buttons beside them.
void TF_Detalhe_Follow_up::buildItems()
{
    gbItens = new QGroupBox(QStringLiteral("Itens de Compra"), this);
    gbItens->setObjectName(QStringLiteral("gbItens"));
    auto* layout = new QHBoxLayout(gbItens);
    cxGrid2 = new ui::Grid(gbItens);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2DBTableView1 = cxGrid2->createView<ui::TableView>();
    auto* v = cxGrid2DBTableView1;
    v->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    v->setDataSource(&DSQ_Materiais);
    v->setReadOnly(true);
    struct ItemCol { const char* caption; const char* field; int width; };
    const ItemCol cols[] = {
        {"Código", "CODIGO_MATERIAL", 60}, {"Material", "NOME", 260}, {"Quantidade", "QUANTIDADE", 80},
        {"Und.", "CODIGO_UNIDADE_MEDIDA", 40}, {"Recebido", "QUANTIDADE_RECEBIDA", 80},
        {"Unitário", "VALOR_UNITARIO", 110}, {"Valor IPI", "IPI_VALOR_TOTAL", 80}, {"Desc.", "DESCONTO_CALCULADO", 75},
        {"Total", "VALOR_TOTAL", 100}, {"Unit. Índice", "UNITARIO_INDICE", 90}, {"Valor IPI", "IPI_VALOR_UNITARIO", 75},
        {"Total Índice", "TOTAL_INDICE", 100},
    };
    for (const auto& [caption, field, width] : cols) {
        ui::Column& c = v->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption));
        c.width = width;
        c.readOnly = true;
        c.headerAlignment = Qt::AlignCenter;
        if (QLatin1String(field) == QLatin1String("QUANTIDADE_RECEBIDA"))
            c.background = kHighlight;
    }
    v->setColumnAutoWidth(true);   // the columns share the width: no column is cut off
    layout->addWidget(cxGrid2, 1);

    // Needs cxGrid2 and its first view, both created above, because the deliveries become a level
    // below the items.
    buildFutureDeliveries();

    // The order's observation (as the list's ellipsis) and the future deliveries of the focused item.
    auto* buttons = new QVBoxLayout();
    btnObservacao = new ui::ToolButton(QString(), gbItens);
    btnObservacao->setObjectName(QStringLiteral("btnObservacao"));
    btnObservacao->setCaption(QStringLiteral("Observação"));
    btnObservacao->setHint(QStringLiteral("Editar a observação da ordem de compra"));
    btnObservacao->setGlyph(ui::glyph(ui::Glyph::Edit));
    SpeedButton3 = new ui::ToolButton(QString(), gbItens);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setCaption(QStringLiteral("Entrega Futura"));
    SpeedButton3->setHint(QStringLiteral("Incluir Entrega Futura"));
    SpeedButton3->setGlyph(ui::glyph(ui::Glyph::Add));
    SpeedButton4 = new ui::ToolButton(QString(), gbItens);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setCaption(QStringLiteral("Excluir Entrega"));
    SpeedButton4->setHint(QStringLiteral("Excluir Entrega Futura"));
    SpeedButton4->setGlyph(ui::glyph(ui::Glyph::Remove));
    for (ui::ToolButton* b : {btnObservacao, SpeedButton3, SpeedButton4}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnObservacao, &QToolButton::clicked, this,
            [this] { run([this] { cxGrid3DBTableView1ObservacaoFollowUPPropertiesButtonClick(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { run([this] { SpeedButton3Click(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { run([this] { SpeedButton4Click(); }); });
}

// Adds the deliveries as a second level that opens under an item. The query holds the deliveries
// of the whole order; ID_ITEM_COMPRA on both sides links them to their item. Rows are entered
// directly in this level through its new-item row, and the query's event handlers complete and
// check them.
void TF_Detalhe_Follow_up::buildFutureDeliveries()
{
    auto* items = cxGrid2DBTableView1;
    cxGrid2DBTableView2 = new ui::TableView(cxGrid2);
    auto* v = cxGrid2DBTableView2;
    v->setObjectName(QStringLiteral("cxGrid2DBTableView2"));
    v->setDataSource(&DS_ItemCompraEntregaFutura);
    ui::Column& quantity = v->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"));
    quantity.width = 110;
    ui::Column& date = v->addColumn(QStringLiteral("DATA_ENTREGA"), QStringLiteral("Data Entrega"), ui::Column::Editor::Date);
    date.width = 110;
    for (ui::Column* c : {&quantity, &date})
        c->headerAlignment = Qt::AlignCenter;
    v->columnsChanged();
    v->setNewItemRow(true, QStringLiteral("Clique aqui para incluir um novo registro"));
    items->setDetail(v, QStringLiteral("ID_ITEM_COMPRA"), QStringLiteral("ID_ITEM_COMPRA"));

    // The item about to be focused is the one whose level the arrows open and close.
    connect(items, &ui::TableView::focusedRecordChanged, this, [this](int row) { RecordMaterial = row; });
    ui::setOnKeyDown(items, [this](QKeyEvent& key) { return cxGrid2DBTableView1KeyDown(key); });
}

// The focus handler is called as well because it also loads the future deliveries and sets the
// write-off button, which reloadItems does not do.
void TF_Detalhe_Follow_up::loadItemsOfFirstOrder()
{
    reloadItems();
    cxGrid3DBTableView1FocusedRecordChanged();
}

// Handed to the write-off dialog as its callback. The supplier and company are taken afresh from
// the overview's selection and bound while the query is closed; the remaining parameters are not
// touched here.
void TF_Detalhe_Follow_up::reloadAfterWriteOff()
{
    Q_Fornecedor.close();
    Q_Materiais.close();
    Q_Fornecedor.paramByName(QStringLiteral("fornecedor")).setAsFloat(selection_.supplier());
    Q_Fornecedor.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(selection_.company());
    Q_Fornecedor.open();
    loadItemsOfFirstOrder();
    cxGrid3->setFocus();
}

// Loads the items of the current order. The close comes first, so an empty or closed order list
// leaves no items of an earlier order on screen.
void TF_Detalhe_Follow_up::reloadItems()
{
    Q_Materiais.close();
    if (!Q_Fornecedor.active() || Q_Fornecedor.isEmpty())
        return;
    const double year = Q_Fornecedor.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat();
    const double number = Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat();
    // Access is required before anything is bound or opened: if this throws, Q_Materiais is
    // already closed and shows nothing of the order.
    host::requireOrderAccess(year, number);
    followup::bindOrderItems(Q_Materiais, year, number,
                             Q_Fornecedor.fieldByName(QStringLiteral("VALOR_CONVERSAO")).asFloat(),
                             selection_.material());
    Q_Materiais.open();
}

// Brings everything that depends on the focused order up to date. It is called by the grid's
// signal and also directly after reloads, so it must cope with a closed or empty list.
void TF_Detalhe_Follow_up::cxGrid3DBTableView1FocusedRecordChanged()
{
    reloadItems();
    reloadFutureDeliveries();
    // With no order listed there is nothing to write off.
    if (!Q_Fornecedor.active() || Q_Fornecedor.isEmpty()) {
        SpeedButton1->setEnabled(false);
        return;
    }
    // Without a write-off date the button offers the write-off, and it is enabled when some item
    // is still short. An item with 10 ordered and 4 received is enough; if every item has received
    // its quantity or more, the button is disabled.
    if (Q_Fornecedor.fieldByName(QStringLiteral("DATA_BAIXA")).isNull()) {
        SpeedButton1->setCaption(kBaixar);
        if (Q_Materiais.active() && !Q_Materiais.isEmpty()) {
            bool pending = false;
            // The scan moves the query's cursor, so the attached controls are disconnected
            // meanwhile; otherwise the items grid would follow each step.
            Q_Materiais.disableControls();
            for (Q_Materiais.first(); !Q_Materiais.eof(); Q_Materiais.next()) {
                if (Q_Materiais.fieldByName(QStringLiteral("QUANTIDADE")).asFloat()
                    > Q_Materiais.fieldByName(QStringLiteral("QUANTIDADE_RECEBIDA")).asFloat()) {
                    pending = true;
                    break;
                }
            }
            // The scan ends on the first short item or past the last one. Going back to the first
            // row before the controls are enabled again keeps the grid from showing that position.
            Q_Materiais.first();
            Q_Materiais.enableControls();
            SpeedButton1->setEnabled(pending);
        }
    } else {
        // A written-off order can be reversed whatever its items have received, so no scan is
        // needed.
        SpeedButton1->setCaption(kCancelarBaixa);
        SpeedButton1->setEnabled(true);
    }
}

// A Qt tool button does not take the focus when clicked, so a date just typed could still be in
// the edit that has it. Shifting the focus to the other edit makes the first one finish before the
// list is read.
void TF_Detalhe_Follow_up::b_executaClick()
{
    // Moving the focus between the two edits runs the exit check of the one left.
    if (Data->hasFocus())
        ui::moveFocus(DataFinal);
    else if (DataFinal->hasFocus())
        ui::moveFocus(Data);
    // Reopening the list refocuses its first row, whose focus change reloads the items.
    selection_.reloadOrders(*this, false);
}

// Checks that a start date is present, nothing more; its order against the end date is not looked
// at here.
void TF_Detalhe_Follow_up::DataExit()
{
    if (Data->text() == ui::DateEdit::emptyText()) {
        ui::ShowMessage(QStringLiteral("Informe a data inicial do período de emissão!"));
        // The focus goes back before the throw, as nothing after it would run. The user has
        // already had the message, so the abort merely stops what was under way.
        Data->setFocus();
        throw db::Abort();
    }
}

// The counterpart of DataExit for the end of the period, with its own message and focus.
void TF_Detalhe_Follow_up::DataFinalExit()
{
    if (DataFinal->text() == ui::DateEdit::emptyText()) {
        ui::ShowMessage(QStringLiteral("Informe a data final do período de emissão!"));
        DataFinal->setFocus();
        throw db::Abort();
    }
}

// Serves all three state boxes, although its name mentions one.
void TF_Detalhe_Follow_up::ckBaixadosPropertiesEditValueChanged()
{
    selection_.reloadOrders(*this, false);
}

void TF_Detalhe_Follow_up::B_SairClick()
{
    // An order row still being edited is posted before leaving, which also runs
    // Q_FornecedorAfterPost. If that post throws, the base exit is not reached and the screen
    // stays open.
    if (Q_Fornecedor.state() == db::DataSetState::Edit)
        Q_Fornecedor.post();
    TF_Single_Form::B_SairClick();
}

void TF_Detalhe_Follow_up::B_PedidoClick()
{
    if (!Q_Fornecedor.active() || Q_Fornecedor.isEmpty())
        return;
    // The key is copied into variables because reloadAround closes the query, after which its
    // fields no longer hold this order.
    const QVariant year = Q_Fornecedor.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value();
    const QVariant number = Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value();
    // Whatever the order screen kept is committed: the list and the items are read again, the failure of
    // the screen (if any) reported after that.
    std::exception_ptr failure;
    try {
        host::openOrder(year.toDouble(), number.toDouble());
    } catch (...) {
        failure = std::current_exception();
    }
    reloadAround(year, number);
    if (failure)
        std::rethrow_exception(failure);
}

// Runs the list again with the parameters it already has and goes back to the given order. The
// result of locate is not checked: an order that no longer matches the filters is simply not
// found. The explicit call at the end refreshes items, deliveries and button for whichever row is
// current.
void TF_Detalhe_Follow_up::reloadAround(const QVariant& year, const QVariant& number)
{
    Q_Fornecedor.close();
    Q_Fornecedor.open();
    Q_Fornecedor.locate({QStringLiteral("ANO_ORDEM_COMPRA"), QStringLiteral("NUMERO_ORDEM_COMPRA")}, {year, number});
    cxGrid3DBTableView1FocusedRecordChanged();
}

// Reads the supplier the order query is bound to rather than the overview's present row, so it
// matches the orders in the list. Without such a parameter it gives 0.
double TF_Detalhe_Follow_up::supplier()
{
    const db::Param* p = Q_Fornecedor.params().find(QStringLiteral("FORNECEDOR"));
    return p ? p->asFloat() : 0;
}

void TF_Detalhe_Follow_up::B_PropostasClick()
{
    auto* dialog = new TF_Propostas_Fornecedor(supplier(), this);
    F_Propostas_Fornecedor = dialog;
    // Deletes the dialog on every way out, including the early return below and an exception from
    // exec or the reload.
    struct Release {
        TF_Propostas_Fornecedor* d;
        ~Release() { delete d; }
    } release{dialog};
    dialog->exec();
    // If nothing was decided in the dialog, the orders are unchanged and the list keeps its
    // position without a reload.
    if (!dialog->decided())
        return;
    const bool any = Q_Fornecedor.active() && !Q_Fornecedor.isEmpty();
    // The conditional makes copies of the key, which outlive the closing of the query. With no
    // order listed, null values are passed: the list is still read again, but there is no row to
    // return to.
    reloadAround(any ? Q_Fornecedor.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value() : QVariant(),
                 any ? Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value() : QVariant());
}

// One button for two opposite actions, chosen by the caption that the focus handler last set.
// Writing off goes through the justification dialog, which gets reloadAfterWriteOff as its
// callback; reversing is done here directly.
void TF_Detalhe_Follow_up::SpeedButton1Click()
{
    if (SpeedButton1->text() != kCancelarBaixa) {
        auto* dialog = new TF_Justificativa_Baixa_Ordem(Q_Fornecedor, [this] { reloadAfterWriteOff(); }, this);
        F_Justificativa_Baixa_Ordem = dialog;
        // Frees the dialog even when exec throws. The global is reset before the delete, so it
        // never points at a destroyed dialog, and it is left alone if it already refers to another
        // one.
        struct Release {
            TF_Justificativa_Baixa_Ordem* d;
            ~Release()
            {
                if (F_Justificativa_Baixa_Ordem == d)
                    F_Justificativa_Baixa_Ordem = nullptr;
                delete d;
            }
        } release{dialog};
        dialog->exec();
        return;
    }
    // The key is taken now, while the order is still the current row; the reload below may leave a
    // different one focused.
    followup::OrderKey key;
    key.year = Q_Fornecedor.fieldByName(QStringLiteral("Ano_Ordem_Compra")).asFloat();
    key.number = Q_Fornecedor.fieldByName(QStringLiteral("numero_Ordem_Compra")).asFloat();
    // The list is reloaded whether the reversal worked or not; a failure still reaches the error form.
    std::exception_ptr failure;
    try {
        followup::reopenOrder(key);
    } catch (...) {
        failure = std::current_exception();
    }
    selection_.reloadOrders(*this, false);
    // Called explicitly so that the items and the button's caption match the reloaded list: a
    // successfully reopened order has to offer the write-off again.
    cxGrid3DBTableView1FocusedRecordChanged();
    if (failure)
        std::rethrow_exception(failure);
}

// Runs after each opening of the order list, so formats and proposals are renewed with every
// reload. The set read here drives the bold rows, and its size goes into the caption: three orders
// with waiting proposals give "Propostas (3)", none gives plain "Propostas".
void TF_Detalhe_Follow_up::Q_FornecedorAfterOpen()
{
    followup::setOrderListFormats(Q_Fornecedor);
    ordersWithProposals_ = followup::ordersWithWaitingProposals(supplier());
    B_Propostas->setCaption(ordersWithProposals_.isEmpty() ? QStringLiteral("Propostas")
                                                         : QStringLiteral("Propostas (%1)").arg(ordersWithProposals_.size()));
}

void TF_Detalhe_Follow_up::Q_MateriaisAfterOpen()
{
    followup::setItemFormats(Q_Materiais);
}

// Sends a posted row to the database. Marks and dates both arrive here, but just a changed date
// needs the right to update the order.
void TF_Detalhe_Follow_up::Q_FornecedorAfterPost()
{
    // A mark for the pending-orders e-mail is the user's own; a new expected date changes the order.
    const db::Field& date = Q_Fornecedor.fieldByName(QStringLiteral("PREVISAO_ENTREGA"));
    // The comparison has to come before the updates are applied and committed, because the old
    // value belongs to the pending change.
    if (date.value() != date.oldValue()) {
        try {
            host::requireOrderChange(Q_Fornecedor.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                     Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat(), host::Right::Update,
                                     objectName());
        } catch (...) {
            // Without the right, the pending change is dropped before the error goes on; left in
            // the cache, the refused date could be sent along with the next post.
            Q_Fornecedor.cancelUpdates();
            throw;
        }
    }
    // Applying sends the change to the database and committing clears it from the cache, so a
    // failed apply does not pass for a finished one.
    Q_Fornecedor.applyUpdates();
    Q_Fornecedor.commitUpdates();
}

// --- future deliveries ---------------------------------------------------------------------------------

void TF_Detalhe_Follow_up::reloadFutureDeliveries()
{
    Q_ItemCompraEntregaFutura.close();
    if (!Q_Fornecedor.active() || Q_Fornecedor.isEmpty())
        return;
    followup::bindFutureDeliveries(Q_ItemCompraEntregaFutura,
                                   Q_Fornecedor.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                   Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
    Q_ItemCompraEntregaFutura.open();
}

void TF_Detalhe_Follow_up::Q_ItemCompraEntregaFuturaAfterOpen()
{
    followup::setFutureDeliveryFormats(Q_ItemCompraEntregaFutura);
}

// Completes a new delivery row as soon as it is started. Its own key and its item must be there by
// the time BeforePost runs, since the user enters neither.
void TF_Detalhe_Follow_up::Q_ItemCompraEntregaFuturaAfterInsert()
{
    db::Query& q = Q_ItemCompraEntregaFutura;
    q.fieldByName(QStringLiteral("ID_ITEM_COMPRA_ENTREGA_FUTURA"))
        .setValue(GetSequencia(QStringLiteral("ORVIK_MAT.SQ_ITEM_COMPRA_ENTREGA_FUTURA")));
    // The item whose level is open; the list's current item when none is.
    QVariant item = cxGrid2DBTableView2->masterKey();
    // A negative expandedRow means no level is open. The item then comes from the current row of
    // Q_Materiais, or stays null when there are no items.
    if (cxGrid2DBTableView1->expandedRow() < 0 || item.isNull())
        item = Q_Materiais.active() && !Q_Materiais.isEmpty() ? Q_Materiais.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).value()
                                                               : QVariant();
    q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).setValue(item);
}

// Checks the row and writes it to the database before the post completes. Each refusal shows its
// message and throws Abort, which stops the post and leaves the row in editing for correction.
void TF_Detalhe_Follow_up::Q_ItemCompraEntregaFuturaBeforePost()
{
    db::Query& q = Q_ItemCompraEntregaFutura;
    const bool inserting = q.state() == db::DataSetState::Insert;
    const db::Field& quantity = q.fieldByName(QStringLiteral("QUANTIDADE"));
    // A missing quantity is refused like zero or a negative one, while 0.5 passes.
    if (quantity.isNull() || quantity.asFloat() <= 0) {
        ui::MessageDlg(followup::deliveryQuantityMessage(), ui::MsgKind::Warning);
        throw db::Abort();
    }
    const db::Field& date = q.fieldByName(QStringLiteral("DATA_ENTREGA"));
    // A problem with the date is reported only when a date was entered; a null date does not lead
    // to this message.
    if (const QString problem = followup::deliveryDateProblem(date.asDateTime().date()); !date.isNull() && !problem.isEmpty()) {
        ui::MessageDlg(problem, ui::MsgKind::Warning);
        throw db::Abort();
    }
    // Stays empty for an insert, so writeDelivery can tell a new row from one that replaces an
    // earlier quantity.
    std::optional<double> old;
    if (!inserting)
        old = quantity.oldValue().toDouble();
    // A change that keeps the quantity (a new date) cannot pass the ordered quantity.
    const bool check = inserting || *old != quantity.asFloat();
    try {
        // The actual write is passed in as a function, so writeDelivery decides when it runs in
        // relation to its checks. The lambda captures by reference, which is sound as long as it
        // is run within this call.
        followup::writeDelivery(inserting ? host::Right::Insert : host::Right::Update,
                                q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat(), quantity.asFloat(), old, check,
                                [&] { Upd_ItemCompraEntregaFutura.apply(inserting ? db::UpdateKind::Insert : db::UpdateKind::Modify); });
    } catch (const db::DatabaseError& e) {
        // The excess quantity is recognised by its message text, so thrower and handler must share
        // deliveryExceedsMessage. Other database errors travel on unchanged.
        if (e.message() != followup::deliveryExceedsMessage())
            throw;
        ui::MessageDlg(e.message(), ui::MsgKind::Error);
        ui::moveFocus(cxGrid3);
        // The error has been shown, so it is replaced by an abort that still stops the post
        // without a second message.
        throw db::Abort();
    }
}

void TF_Detalhe_Follow_up::Q_ItemCompraEntregaFuturaAfterPost()
{
    // Already written by the check's transaction: only the change cache is left to clear.
    Q_ItemCompraEntregaFutura.commitUpdates();
}

// Deletes the row in the database first; if that throws, the row is still in the list. A delivery
// that goes away cannot exceed the ordered quantity, so no old value is given and the check is
// off.
void TF_Detalhe_Follow_up::Q_ItemCompraEntregaFuturaBeforeDelete()
{
    db::Query& q = Q_ItemCompraEntregaFutura;
    followup::writeDelivery(host::Right::Delete, q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat(), 0, std::nullopt, false,
                            [&] { Upd_ItemCompraEntregaFutura.apply(db::UpdateKind::Delete); });
}

void TF_Detalhe_Follow_up::Q_ItemCompraEntregaFuturaAfterDelete()
{
    // As after a post, the database already has the change, so the cache is cleared and not
    // applied.
    Q_ItemCompraEntregaFutura.commitUpdates();
}

// Starts a new delivery for the current item. It does nothing without items or while the
// deliveries query is closed.
void TF_Detalhe_Follow_up::SpeedButton3Click()
{
    if (!Q_Materiais.active() || Q_Materiais.isEmpty() || !Q_ItemCompraEntregaFutura.active())
        return;
    ui::moveFocus(cxGrid2DBTableView1);
    // Record numbers start at 1 and grid rows at 0: the third item has recNo 3 and row 2.
    const int item = Q_Materiais.recNo() - 1;
    // The level must be open before the insert starts, because AfterInsert takes the item from the
    // open level. A level already open on this item is left as it is.
    if (cxGrid2DBTableView1->expandedRow() != item)
        cxGrid2DBTableView1->expand(item);
    cxGrid2DBTableView2->startInsert();
    cxGrid2DBTableView2->setFocus();
}

void TF_Detalhe_Follow_up::SpeedButton4Click()
{
    // The level of the items grid that has (or last had) the focus; only delivery rows are deleted here.
    ui::TableView* level = cxGrid2->focusedView();
    if (!level)
        level = cxGrid2DBTableView1;
    ui::moveFocus(level);
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgKind::Confirmation, ui::Buttons::YesNo)
        != ui::Button::Yes)
        return;
    // remove() runs the before-delete handler, which writes the deletion. With the focus on the
    // items level, nothing is removed even after a Yes.
    if (level == cxGrid2DBTableView2 && Q_ItemCompraEntregaFutura.active() && !Q_ItemCompraEntregaFutura.isEmpty())
        Q_ItemCompraEntregaFutura.remove();
}

// Left closes the open level and Right opens the one under the focused item. Returning true marks
// the key as handled, also when no item is focused yet; other keys and arrows with a modifier
// return false and keep their usual effect.
bool TF_Detalhe_Follow_up::cxGrid2DBTableView1KeyDown(QKeyEvent& Key)
{
    if (Key.modifiers() != Qt::NoModifier || (Key.key() != Qt::Key_Left && Key.key() != Qt::Key_Right))
        return false;
    try {
        if (RecordMaterial >= 0) {
            if (Key.key() == Qt::Key_Left)
                cxGrid2DBTableView1->collapse();
            else
                cxGrid2DBTableView1->expand(RecordMaterial);
        }
    } catch (...) {
        // opening or closing the level is never worth an error message
    }
    return true;
}

// Asks about a delivery row that is still being entered or changed; rows already posted were
// written at that time. CanClose is not set here: it is an exception from post() that stops the
// closing, for instance when BeforePost refuses a quantity of 0.
void TF_Detalhe_Follow_up::FormCloseQuery(bool& CanClose)
{
    db::Query& q = Q_ItemCompraEntregaFutura;
    if (q.state() != db::DataSetState::Insert && q.state() != db::DataSetState::Edit)
        return;
    if (ui::MessageDlg(QStringLiteral("Existem alterações pendentes nos Itens de Compra! Deseja gravar? "),
                       ui::MsgKind::Confirmation, ui::Buttons::YesNo) == ui::Button::Yes)
        q.post();   // a refusal keeps the screen open
    else
        q.cancel();
}

// --- observation ---------------------------------------------------------------------------------------

void TF_Detalhe_Follow_up::cxGrid3DBTableView1ObservacaoFollowUPPropertiesButtonClick()
{
    if (!Q_Fornecedor.active() || Q_Fornecedor.isEmpty())
        return;
    // The list posts a pending cell edit first, so its row is the one annotated.
    if (Q_Fornecedor.state() == db::DataSetState::Edit)
        Q_Fornecedor.post();
    // The dialog is created on DS_Obs before Q_Obs is opened for the order, and Release deletes it
    // even if that opening or the editing throws.
    auto* dialog = new TF_Detalhe_Follow_Up_Observacao(DS_Obs, Q_Fornecedor, this);
    F_Detalhe_Follow_Up_Observacao = dialog;
    struct Release {
        TF_Detalhe_Follow_Up_Observacao* d;
        ~Release() { delete d; }
    } release{dialog};
    followup::openObservation(Q_Obs, Q_Fornecedor.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                              Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
    dialog->AlteraRegistro(Q_Obs);
}

void TF_Detalhe_Follow_up::SpeedButton2Click()
{
    // The state of the overdue and open boxes is passed along with the list; the written-off box
    // is left out, since such orders are no longer pending.
    followup::enviarPendencias({*this, Q_Fornecedor, ckVencidos->isChecked(), ckAbertos->isChecked()});
}
