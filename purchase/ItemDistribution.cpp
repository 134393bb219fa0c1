/*
 * Keeps the financial distribution of one purchase item: a grid of rows, each charging part of the
 * item's value to a cost object and a commitment or, under a unified chart, an account. Prepara
 * must run for each item before the buttons are used, because it creates the entry screen and
 * loads the rows. Adding and editing go through that screen, and every post passes
 * Q_DistribBeforePost, which judges the amount against totals read from the database. The owner
 * supplies ItemCompra and the callbacks GravaItem and MostraGrupo, and calls the checks on save,
 * on change of application type and on closing.
 */
#include "purchase/ItemDistribution.h"
#include "purchase/DistributionRules.h"
#include "purchase/PurchaseLookup.h"
#include "purchase/SqlLines.h"
#include "purchase/U_DistribuicaoUtilizacao.h"
#include "purchase/OrderSums.h"

#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>

using namespace purchase;

namespace {

const char* const kMoney = "###,###,##0.00";

// The grid's menu keys act while the grid has the focus, ahead of the form's own (Insert is also "Novo").
class MenuKeys : public QObject {
public:
    // Parented to the grid, so the filter is destroyed together with the widget it watches.
    MenuKeys(QWidget* grid, QList<QAction*> actions) : QObject(grid), actions_(std::move(actions)) {}

protected:
    // Qt first offers a key as ShortcutOverride; accepting it there stops the form's shortcuts
    // from taking the key, and it then arrives as an ordinary KeyPress, which triggers the action.
    // Both events have to be handled: without the first the form would win Insert, without the
    // second nothing would run. A disabled action is passed over, so its key goes on to the form.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(e)->keyCombination());
        for (QAction* a : actions_) {
            if (a->shortcut() != pressed || !a->isEnabled())
                continue;
            if (e->type() == QEvent::ShortcutOverride)
                e->accept();
            else
                a->trigger();
            return true;
        }
        return false;
    }

private:
    QList<QAction*> actions_;
};

} // namespace

// Builds the whole box in code: allocation-table panel, grid, side buttons, popup menu, then the
// handlers and the two queries. Nothing is opened here, since the item is not known until Prepara.
TDistribuicaoItem::TDistribuicaoItem(const purchase::OrderContext& order, QWidget* parent)
    : QGroupBox(QStringLiteral("Distribuição Financeira"), parent), order_(order)
{
    setObjectName(QStringLiteral("gbDistribUtilizacao"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* rate = new QHBoxLayout(Panel4);
    rate->setContentsMargins(0, 0, 0, 0);
    rate->addWidget(new QLabel(QStringLiteral("Tabela"), Panel4));
    Edit1 = new QLineEdit(Panel4);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(70);
    // Restricts typing to digits; an empty field stays acceptable and means that no table is
    // chosen.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    rate->addWidget(Edit1);
    SpeedButton1 = new ui::ToolButton(QString(), Panel4);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGlyph(ui::glyph(ui::Glyph::Search));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setHint(QStringLiteral("F3 Pesquisa"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    rate->addWidget(SpeedButton1);
    SpeedButton2 = new ui::ToolButton(QString(), Panel4);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGlyph(ui::glyph(ui::Glyph::Execute));
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setHint(QStringLiteral("Inclui a distribuição pela tabela de rateio"));
    rate->addWidget(SpeedButton2);
    Label12 = new QLabel(Panel4);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setFont(ui::captionFont());
    rate->addWidget(Label12, 1);
    layout->addWidget(Panel4, 0, 0, 1, 2);

    grdDistribUtilizacao = new ui::DataGrid(this);
    grdDistribUtilizacao->setObjectName(QStringLiteral("grdDistribUtilizacao"));
    grdDistribUtilizacao->setDataSource(&DS_Distrib);
    grdDistribUtilizacao->setReadOnly(true);
    grdDistribUtilizacao->setRowSelect(true);
    grdDistribUtilizacao->addColumn(QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 90);
    grdDistribUtilizacao->addColumn(QStringLiteral("DESCRICAO_OBJ"), QStringLiteral("Descrição"), 165);
    grdDistribUtilizacao->addColumn(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Empenho"), 100);
    grdDistribUtilizacao->addColumn(QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Descrição"), 195);
    grdDistribUtilizacao->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90).alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    layout->addWidget(grdDistribUtilizacao, 1, 0, 4, 1);

    // Creates one side button, stores it in the member passed by reference and puts it in the grid
    // row given by at. The menu table further down copies these pointers, so the buttons must be
    // created before it.
    auto side = [&](ui::ToolButton*& b, const char* name, const char* caption, const char* hint, int at) {
        b = new ui::ToolButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setHint(QString::fromUtf8(hint));
        layout->addWidget(b, at, 1);
    };
    side(b_adicionaDistrib, "b_adicionaDistrib", "Adiciona", "Adiciona um novo registro", 1);
    side(b_alteraDistrib, "b_alteraDistrib", "Modifica", "Edita o registro corrente", 2);
    side(b_excluiDistrib, "b_excluiDistrib", "Exclui", "Exclui o registro corrente", 3);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(0, 1);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    const struct {
        QAction** action;
        const char* name;
        const char* caption;
        QKeySequence key;
        ui::ToolButton* button;
    } menu[] = {
        {&Adiciona2, "Adiciona2", "Adiciona", QKeySequence(Qt::Key_Insert), b_adicionaDistrib},
        {&Modifica2, "Modifica2", "&Modifica", QKeySequence(Qt::ALT | Qt::Key_Return), b_alteraDistrib},
        {&Exclui2, "Exclui2", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_excluiDistrib},
    };
    for (const auto& m : menu) {
        QAction* a = PopupMenu3->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(QString::fromLatin1(m.name));
        a->setShortcut(m.key);
        // The shortcut is tied to the menu widget itself, so it mainly serves as the text shown
        // beside the entry; while the grid has the focus, MenuKeys does the work.
        a->setShortcutContext(Qt::WidgetShortcut);
        *m.action = a;
        // Each entry acts only while its button does.
        connect(a, &QAction::triggered, this, [b = m.button] {
            if (b->isEnabled())
                b->click();
        });
    }
    grdDistribUtilizacao->installEventFilter(new MenuKeys(grdDistribUtilizacao, {Adiciona2, Modifica2, Exclui2}));
    grdDistribUtilizacao->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdDistribUtilizacao, &QWidget::customContextMenuRequested, PopupMenu3,
            [this](const QPoint& at) { PopupMenu3->popup(grdDistribUtilizacao->viewport()->mapToGlobal(at)); });

    // Handlers go through the module's exception hook, as every screen's do.
    auto guarded = [this](std::function<void()> f) {
        // The returned closure owns its copy of the handler, because the connection outlives the
        // constructor's local variables.
        return [this, f = std::move(f)] { ui::guarded(this, f); };
    };
    connect(b_adicionaDistrib, &QAbstractButton::clicked, this, guarded([this] { b_adicionaDistribClick(); }));
    connect(b_alteraDistrib, &QAbstractButton::clicked, this, guarded([this] { b_alteraDistribClick(); }));
    connect(b_excluiDistrib, &QAbstractButton::clicked, this, guarded([this] { b_excluiDistribClick(); }));
    connect(grdDistribUtilizacao, &ui::DataGrid::dblClick, this, guarded([this] { b_alteraDistribClick(); }));
    connect(SpeedButton1, &QAbstractButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QAbstractButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    ui::setOnExit(Edit1, [this] { Edit1Exit(); });
    // Only a bare F3 opens the search; returning true marks the key as handled, while any other
    // key or a modified F3 carries on as usual.
    ui::setOnKeyDown(Edit1, [this](QKeyEvent& e) {
        if (e.key() != Qt::Key_F3 || e.modifiers() != Qt::NoModifier)
            return false;
        SpeedButton1->click();
        return true;
    });

    // --- data -------------------------------------------------------------------------------------------
    Q_Distrib.name = QStringLiteral("Q_Distrib");
    // The two descriptions are looked up by subselects and are not columns of ITEM_COMPRA_CUSTO,
    // which is why the write statements in UpdtDistrib leave them out. Ordering by the row's own
    // key keeps the rows in a stable order after each reload.
    Q_Distrib.setSql(lines({
        "SELECT /*PRG #1507*/ IT.*,",
        "       (SELECT O.DESCRICAO FROM ORVIK_GER.OBJETO_CUSTO O",
        "         WHERE O.CODIGO_OBJETO_CUSTO = IT.CODIGO_OBJETO_CUSTO) DESCRICAO_OBJ,",
        "       (SELECT E.DESCRICAO FROM ORVIK_GER.EMPENHO E",
        "         WHERE E.CODIGO_EMPENHO = IT.CODIGO_EMPENHO) DESCRICAO_EMPENHO",
        "  FROM ORVIK_MAT.ITEM_COMPRA_CUSTO IT",
        " WHERE IT.ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
        " ORDER BY IT.ID_ITEM_COMPRA_CUSTO",
    }));
    Q_Distrib.cachedUpdates = true;
    UpdtDistrib.insertSql = lines({
        "INSERT /*PRG #1507*/ INTO ORVIK_MAT.ITEM_COMPRA_CUSTO",
        "  (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)",
        "VALUES (:ID_ITEM_COMPRA_CUSTO, :ID_ITEM_COMPRA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :VALOR)",
    });
    // The row is found by its key as it was before the edit (the OLD_ parameter), since the SET
    // list writes the key column too.
    UpdtDistrib.modifySql = lines({
        "UPDATE /*PRG #1507*/ ORVIK_MAT.ITEM_COMPRA_CUSTO",
        "   SET ID_ITEM_COMPRA_CUSTO = :ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA = :ID_ITEM_COMPRA,",
        "       CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = :VALOR",
        " WHERE ID_ITEM_COMPRA_CUSTO = :OLD_ID_ITEM_COMPRA_CUSTO",
    });
    UpdtDistrib.deleteSql = lines({
        "DELETE /*PRG #1507*/ FROM ORVIK_MAT.ITEM_COMPRA_CUSTO",
        " WHERE ID_ITEM_COMPRA_CUSTO = :OLD_ID_ITEM_COMPRA_CUSTO",
    });
    Q_Distrib.setUpdateObject(&UpdtDistrib);
    // Valor_Antigo_Distrib is set by beforeInsert or beforeEdit and read again in
    // Q_DistribBeforePost. With 10.00 left to distribute, a new row is judged with 10.00 and 0,
    // while a row being changed from 40.00 is judged with 10.00 and 40.00, because its old amount
    // is already counted in the totals.
    Q_Distrib.beforeInsert = [this](db::Query&) { Valor_Antigo_Distrib = 0; };
    Q_Distrib.afterInsert = [this](db::Query& q) {
        // The key and the owning item are filled in as soon as the insert begins, so the row
        // carries both before the user enters anything.
        q.fieldByName(QStringLiteral("ID_ITEM_COMPRA_CUSTO")).setValue(GetSequencia(QStringLiteral("ORVIK_MAT.SQ_ITEM_COMPRA_CUSTO")));
        q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).setValue(itemId());
        q.fieldByName(QStringLiteral("VALOR")).setValue(0.0);
    };
    Q_Distrib.beforeEdit = [this](db::Query& q) { Valor_Antigo_Distrib = q.fieldByName(QStringLiteral("VALOR")).asFloat(); };
    Q_Distrib.afterOpen = [](db::Query& q) {
        q.fieldByName(QStringLiteral("VALOR")).displayFormat = QString::fromLatin1(kMoney);
    };
    Q_Distrib.beforePost = [this](db::Query& q) { Q_DistribBeforePost(q); };
    DS_Distrib.setDataSet(&Q_Distrib);

    Q_TotalDistrib.name = QStringLiteral("Q_TotalDistrib");
    Q_TotalDistrib.setSql(purchase::distributionTotalsSql());
    Q_TotalDistrib.afterOpen = [](db::Query& q) {
        for (const char* f : {"VALOR_A_DISTRIBUIR", "VALOR_DISTRIBUIDO"})
            q.fieldByName(QString::fromLatin1(f)).displayFormat = QString::fromLatin1(kMoney);
    };
    DS_TotalDistrib.setDataSet(&Q_TotalDistrib);
}

TDistribuicaoItem::~TDistribuicaoItem()
{
    // The entry screen is a child of the window, not of this box, so it would otherwise outlive
    // the box while still bound to the data sources that are members here.
    delete F_DistribuicaoUtilizacao.data();
}

double TDistribuicaoItem::itemId() const
{
    // Gives 0 while no item is bound, so the statements below still get a value for their
    // parameter.
    return ItemCompra ? ItemCompra->fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat() : 0;
}

bool TDistribuicaoItem::itemEditing() const
{
    return ItemCompra
           && (ItemCompra->state() == db::DataSetState::Edit || ItemCompra->state() == db::DataSetState::Insert);
}

bool TDistribuicaoItem::directApplication() const
{
    // The radio group, when there is one, wins over the stored field, so a choice just clicked
    // counts before it reaches the record. Index 1 corresponds to the stored value "A", the same
    // pair that ExcluiDistribuicao writes back.
    return rgAplicacao ? rgAplicacao->itemIndex() == 1
                       : ItemCompra && ItemCompra->fieldByName(QStringLiteral("TIPO_APLICACAO")).asString() == QLatin1String("A");
}

// Readies the box for the item now in ItemCompra, which must already be bound and positioned
// because the rows are loaded by its key. It has to be called again for every item and whenever
// the chart setting changes.
void TDistribuicaoItem::Prepara(int planoContasUnificado)
{
    plano_contas_unificado = planoContasUnificado;
    // A fresh entry screen each time, so nothing of the previous item stays bound.
    delete F_DistribuicaoUtilizacao.data();
    // window() is evaluated at this moment, so the box must already sit in its final window for
    // the entry screen to get the right parent.
    F_DistribuicaoUtilizacao = new TF_DistribuicaoUtilizacao(order_, window());
    F_DistribuicaoUtilizacao->Vincula(&DS_Distrib, &DS_TotalDistrib);
    reopenRows();
    // The allocation table is offered only under a unified chart; the grid's commitment column is
    // renamed below by the same test, though its field stays CODIGO_EMPENHO.
    Panel4->setVisible(plano_contas_unificado == 1);
    Edit1->clear();
    Label12->clear();
    if (ui::Column* c = grdDistribUtilizacao->columnByField(QStringLiteral("CODIGO_EMPENHO"))) {
        c->caption = plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
        grdDistribUtilizacao->columnsChanged();
    }
}

void TDistribuicaoItem::reopenRows()
{
    // The query is closed first so that the next open reads the database again with the current
    // item's key.
    Q_Distrib.close();
    Q_Distrib.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(itemId());
    Q_Distrib.open();
}

void TDistribuicaoItem::AtualizaTotalDistribuicao()
{
    Q_TotalDistrib.close();
    Q_TotalDistrib.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(itemId());
    Q_TotalDistrib.open();
}

// Last gate before a row is posted; each refusal shows its message and throws db::Abort, which
// leaves the handler before the later checks. The amount is checked under both charts, the account
// and cost object only under the unified one.
void TDistribuicaoItem::Q_DistribBeforePost(db::Query& q)
{
    const QString refusal = distrib::rowValueRefusal(
        q.fieldByName(QStringLiteral("VALOR")).value(),
        Q_TotalDistrib.active() ? Q_TotalDistrib.fieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).asFloat() : 0,
        Valor_Antigo_Distrib);
    if (!refusal.isEmpty()) {
        ui::MessageBox(refusal, distrib::msg::advertencia, ui::MsgKind::Error);
        throw db::Abort();
    }
    TF_DistribuicaoUtilizacao* entry = F_DistribuicaoUtilizacao.data();
    // The entry screen's own setting takes precedence, so the row is judged by the same mode in
    // which it was entered.
    const int unified = entry ? entry->plano_contas_unificado : plano_contas_unificado;
    if (unified != 1)
        return;
    db::Field& empenho = q.fieldByName(QStringLiteral("CODIGO_EMPENHO"));
    db::Field& objeto = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    const double empresa = entry ? entry->Empresa : 0;
    distrib::Account account;
    if (entry) {
        // This call has to come before the reads from Q_ContaContabil, which then describe the
        // account of the row being posted.
        entry->verifica_conta_contabil(empenho.asFloat());
        db::Query& a = entry->Q_ContaContabil;
        account.possuiCentroCusto = int(a.fieldByName(QStringLiteral("possui_centro_custo")).asInteger());
        account.possuiObjetoCusto = int(a.fieldByName(QStringLiteral("possui_objeto_custo")).asInteger());
        account.codigoContaContabil = a.fieldByName(QStringLiteral("codigo_conta_contabil")).value();
    } else {
        account = distrib::readAccount(empenho.asFloat(), empresa);
    }
    // possuiObjetoCusto is a count of linked cost objects. With a count of 3 the row's object must
    // be one of those linked; with 0 the account sets no such limit and the statement is not run.
    if (account.possuiObjetoCusto >= 1
        && !distrib::costObjectAllowedForAccount(account.codigoContaContabil.toDouble(), objeto.asFloat())) {
        ui::MessageDlg(distrib::msg::objetoNaoPermitido, ui::MsgKind::Error, ui::Buttons::OK);
        throw db::Abort();
    }
    // An account without the cost-centre flag takes no cost object, so one left in the row is
    // dropped quietly instead of refused. The description is cleared with it because it is a
    // separate field and would go on showing the old object.
    if (account.possuiCentroCusto == 0 && !objeto.isNull()) {
        objeto.clear();
        q.fieldByName(QStringLiteral("DESCRICAO_OBJ")).clear();
    }
    if (!empenho.isNull() && !distrib::accountValidForCompany(empresa, empenho.asFloat())) {
        ui::MessageDlg(distrib::msg::contaInvalida, ui::MsgKind::Error, ui::Buttons::OK);
        throw db::Abort();
    }
}

// Shared first step of adding and editing. The order matters: item stored, then totals read,
// because Q_DistribBeforePost compares the new amount with those totals. Rows already open are
// left alone, so an edit still finds the row the user selected.
void TDistribuicaoItem::prepareRow()
{
    // The totals come from the database: the item's current value must be stored first.
    if (itemEditing() && GravaItem)
        GravaItem();
    AtualizaTotalDistribuicao();
    if (!Q_Distrib.active())
        reopenRows();
}

void TDistribuicaoItem::b_adicionaDistribClick()
{
    prepareRow();
    F_DistribuicaoUtilizacao->NovoRegistro(Q_Distrib);
    // Read again once the entry screen is done, so the totals include whatever was stored there.
    AtualizaTotalDistribuicao();
}

void TDistribuicaoItem::b_alteraDistribClick()
{
    // A double click on the grid also arrives here, whatever the state of the button, so an empty
    // or closed row set has to be ruled out.
    if (!Q_Distrib.active() || Q_Distrib.isEmpty())
        return;
    prepareRow();
    F_DistribuicaoUtilizacao->AlteraRegistro(Q_Distrib);
    AtualizaTotalDistribuicao();
}

void TDistribuicaoItem::b_excluiDistribClick()
{
    if (!Q_Distrib.active() || Q_Distrib.isEmpty())
        return;
    F_DistribuicaoUtilizacao->ExcluiRegistro(Q_Distrib, true);
    AtualizaTotalDistribuicao();
}

void TDistribuicaoItem::SpeedButton1Click()
{
    ui::moveFocus(Edit1);
    const QVariant result = searchCode(window(), QStringLiteral("SELECT /*PRG #1507*/ t.id_tabela_rateio \"Tabela\","
                                                                " t.descricao \"Descrição\"\n"
                                                                "  FROM orvik_ger.tabela_rateio t"));
    // A null result means nothing was picked; the number and description already shown then stay.
    if (result.isNull())
        return;
    // The code is turned into a whole number before display, so 12 appears as "12" with no
    // decimals or exponent. Setting the text does not make the field lose focus, hence the direct
    // call to Edit1Exit for the description.
    Edit1->setText(QString::number(qint64(result.toDouble())));
    Edit1Exit();
}

void TDistribuicaoItem::Edit1Exit()
{
    // Text that is empty or too large for 64 bits fails to convert, and the null description then
    // blanks the label, so no stale name remains beside a changed number.
    const QString text = Edit1->text().trimmed();
    bool ok = false;
    const qint64 table = text.toLongLong(&ok);
    const QVariant description =
        ok ? GetValorCampo(QStringLiteral("ORVIK_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("ID_TABELA_RATEIO"), QString(), table)
           : QVariant();
    Label12->setText(description.toString());
}

void TDistribuicaoItem::SpeedButton2Click()
{
    // The database procedure receives only the item's key, so pending changes of the item must be
    // stored before it can work from them.
    if (itemEditing() && GravaItem)
        GravaItem();
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty())
        return;
    bool ok = false;
    const qint64 table = text.toLongLong(&ok);
    // The validator already keeps typed text to digits, so what typically ends up here is a number
    // above 9223372036854775807.
    if (!ok)
        throw db::DatabaseError(QStringLiteral("'%1' não é um número de tabela válido.").arg(text));
    if (ui::MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + Label12->text()
                           + QStringLiteral("?"),
                       ui::MsgKind::Confirmation, ui::Buttons::YesNo)
        != ui::Button::Yes)
        return;
    // The table's rows are stored at once, outside the item's own save.
    host::requireRight(host::Right::Insert, FormularioAtivo);
    db::Query block;
    // The block commits by itself, so the rows it creates remain even if the user later cancels
    // the item's edit.
    block.setSql(lines({
        " begin     ",
        "   orvik_ger.pkg_tabela_rateio_item.incluir_distribuicao_compra(:p_id_tabela_rateio, :p_id_item_compra); ",
        "   commit; ",
        " end;      ",
    }));
    block.paramByName(QStringLiteral("p_id_tabela_rateio")).setAsFloat(double(table));
    block.paramByName(QStringLiteral("p_id_item_compra")).setAsFloat(itemId());
    block.execSql();
    // The rows were inserted by the database and not through Q_Distrib, so both queries must be
    // read again to show them.
    reopenRows();
    AtualizaTotalDistribuicao();
}

// Compares the given total with the sum the database computes over the stored rows, not with what
// the grid holds. For a total of 100.00 and three rows of 33.33 the sum is 99.99, so the warning
// appears and db::Abort stops the caller's save or exit.
void TDistribuicaoItem::requireSumMatches(double total)
{
    db::Query q;
    q.setSql(purchase::distributionSumSql());
    q.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(itemId());
    q.open();
    if (!distrib::sumMatchesTotal(total, q.fieldByName(QStringLiteral("valor")).asFloat())) {
        const QString formatado = q.fieldByName(QStringLiteral("valor_formatado")).asString();
        ui::MessageBox(distrib::divergenceMessage(total, formatado), distrib::msg::atencao, ui::MsgKind::Warning);
        throw db::Abort();
    }
}

// Removes all rows of the item directly in the database, without asking and without touching
// Q_Distrib; a caller that keeps the grid on screen must reload it, as ExcluiDistribuicao does.
void TDistribuicaoItem::deleteRows()
{
    db::Query q;
    q.setSql(lines({
        "DELETE FROM ORVIK_MAT.ITEM_COMPRA_CUSTO IT",
        " WHERE IT.ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
    }));
    q.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(itemId());
    q.execSql();
}

// Goes by directApplication, that is, by the radio group when present, whereas
// VerificaSomaAoGravar looks only at the record's field.
void TDistribuicaoItem::ValidaDistribuicao()
{
    // A stock item's rows go with the item's own save (ExcluiAoGravarEstoque), not before it.
    if (!directApplication())
        return;
    requireSumMatches(ItemCompra ? ItemCompra->fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat() : 0);
}

void TDistribuicaoItem::VerificaSomaAoGravar()
{
    // Reads the field and not the radio group, because the value about to be saved is the one that
    // decides. Any type other than "A" passes without a check.
    if (!ItemCompra || ItemCompra->fieldByName(QStringLiteral("TIPO_APLICACAO")).asString() != QLatin1String("A"))
        return;
    requireSumMatches(ItemCompra->fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat());
}

// Counterpart of VerificaSomaAoGravar for type "E": a stock item keeps no distribution, so its
// rows are removed as part of the save, with no question asked.
void TDistribuicaoItem::ExcluiAoGravarEstoque()
{
    if (!ItemCompra || ItemCompra->fieldByName(QStringLiteral("TIPO_APLICACAO")).asString() != QLatin1String("E"))
        return;
    deleteRows();
}

// Asks before dropping the rows of an item that is leaving direct application. Yes deletes them,
// reloads the grid and hides the group; any other answer restores the "A" type, so rows and type
// stay consistent. With no rows it does nothing.
void TDistribuicaoItem::ExcluiDistribuicao()
{
    if (!Q_Distrib.active() || Q_Distrib.isEmpty())
        return;
    if (ui::MessageDlg(distrib::msg::excluirDistribuicao, ui::MsgKind::Confirmation, ui::Buttons::YesNo)
        == ui::Button::Yes) {
        deleteRows();
        reopenRows();
        if (MostraGrupo)
            MostraGrupo(false);
        return;
    }
    if (ItemCompra) {
        // A field can only be assigned while the record is in edit or insert state; an edit
        // already under way is kept.
        if (!itemEditing())
            ItemCompra->edit();
        ItemCompra->fieldByName(QStringLiteral("TIPO_APLICACAO")).setValue(QStringLiteral("A"));
    }
    if (rgAplicacao) {
        rgAplicacao->setItemIndex(1);
        rgAplicacao->repaint();
    }
}

// Direct application shows the group at once. Otherwise existing rows need the user's consent, and
// ExcluiDistribuicao then decides whether the group is hidden; with no rows it is hidden directly.
void TDistribuicaoItem::rgAplicacaoClick()
{
    if (directApplication()) {
        if (MostraGrupo)
            MostraGrupo(true);
    } else if (Q_Distrib.active() && !Q_Distrib.isEmpty()) {
        ExcluiDistribuicao();
    } else if (MostraGrupo) {
        MostraGrupo(false);
    }
}

// Checks the balance on closing, with totals freshly read. CanClose is only ever set to false
// here, so a refusal made earlier by the caller stands.
void TDistribuicaoItem::VerificaSaldo(bool& CanClose)
{
    AtualizaTotalDistribuicao();
    const double distribuido = Q_TotalDistrib.fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat();
    const double aDistribuir = Q_TotalDistrib.fieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).asFloat();
    // Both amounts are already held in local variables, so the query can be closed before the box
    // is shown.
    Q_TotalDistrib.close();
    const distrib::Balance balance = distrib::closingBalance(distribuido, aDistribuir);
    if (balance == distrib::Balance::Even)
        return;
    ui::MessageBox(distrib::closingMessage(balance, distribuido, aDistribuir), distrib::msg::advertencia,
                   ui::MsgKind::Error);
    // Besides keeping the screen open, the item is put into edit state so the user can correct it
    // straight away. With 80.00 distributed and 20.00 remaining, for instance, the user is told of
    // the difference and stays on the item.
    CanClose = false;
    if (ItemCompra && !itemEditing())
        ItemCompra->edit();
}
