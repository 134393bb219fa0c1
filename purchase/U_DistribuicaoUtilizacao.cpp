/*
 * Edits one distribution row in place: Vincula binds the controls to the caller's data sources,
 * and the handlers write codes and descriptions into MainTable through setRowValue. Leaving the
 * commitment edit or picking a code from its lookup runs the same check, which under a unified
 * chart of accounts first lets the account fix, free or clear the cost object. FormShow must load
 * the company and the chart setting before that, since the checks and lookups depend on both. A
 * refused commitment aborts the move, while a cost object that is not active only warns and gets
 * the focus back later.
 */
#include "host/data/OrderAccess.h"
#include "purchase/U_DistribuicaoUtilizacao.h"
#include "purchase/DistributionRules.h"
#include "purchase/PurchaseLookup.h"

#include "host/session/U_Funcoes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

using namespace purchase;

// Points to the instance constructed last, and is null once that one is destroyed.
TF_DistribuicaoUtilizacao* F_DistribuicaoUtilizacao = nullptr;

namespace {

ui::DBLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new ui::DBLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    ui::setCaptionLook(l);
    return l;
}

// The button takes no focus, so a click on it does not by itself leave the edit and run its exit
// check. The click handlers move the focus themselves through focusForLookup.
ui::ToolButton* lookupButton(QWidget* parent, const char* name)
{
    auto* b = new ui::ToolButton(QString(), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGlyph(ui::glyph(ui::Glyph::Search));
    b->setAutoRaise(true);
    b->setHint(QStringLiteral("F3 Pesquisa"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Moves the focus to an edit before its lookup; false only when the control being left refused to let go
// (its check has told the user). A window that is not active yet keeps no focus to refuse with.
bool focusForLookup(QWidget* edit)
{
    if (ui::moveFocus(edit))
        return true;
    // Reached when the edit did not get the focus. If nothing has it, or another window does, the
    // lookup may go on; if a control of this same window still holds it, that control refused to
    // be left and the lookup is dropped.
    QWidget* focused = QApplication::focusWidget();
    return !focused || focused->window() != edit->window();
}

} // namespace

// The addresses of the order's item and order queries are kept, not copies, so both must outlive
// this screen. The edits and labels built here show no data until Vincula is called.
TF_DistribuicaoUtilizacao::TF_DistribuicaoUtilizacao(const purchase::OrderContext& order, QWidget* parent)
    : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_DistribuicaoUtilizacao"));
    setWindowTitle(QStringLiteral("Distribuição Financeira"));
    F_DistribuicaoUtilizacao = this;
    ItemCompra = &order.items;
    OrdemCompra = &order.order;
    // Rows are stored only within the companies the user may use, like the order they charge.
    OnCommit = [this](bool) {
        if (OrdemCompra)
            host::requireOrderAccess(OrdemCompra->fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                     OrdemCompra->fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
    };

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(new QLabel(QStringLiteral("Distribuído"), body), 0, 0);
    dbLbl_Distribuido = valueLabel(body, "dbLbl_Distribuido");
    grid->addWidget(dbLbl_Distribuido, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("A Distribuir"), body), 0, 2);
    dbLbl_ADistribuir = valueLabel(body, "dbLbl_ADistribuir");
    grid->addWidget(dbLbl_ADistribuir, 0, 3);

    grid->addWidget(new QLabel(QStringLiteral("Valor"), body), 1, 0);
    dbValor = new ui::DBEdit(body);
    dbValor->setObjectName(QStringLiteral("dbValor"));
    dbValor->setFixedWidth(120);
    // Amounts take digits and separators only: a sign or a letter is refused as it is typed.
    dbValor->setUnsigned(true);
    grid->addWidget(dbValor, 1, 1);

    auto* destino = new QGroupBox(QStringLiteral("Destino"), body);
    destino->setObjectName(QStringLiteral("GroupBox1"));
    auto* dg = new QGridLayout(destino);
    Label4 = new QLabel(QStringLiteral("Empenho"), destino);
    Label4->setObjectName(QStringLiteral("Label4"));
    dbEmpenho = new ui::DBEdit(destino);
    dbEmpenho->setObjectName(QStringLiteral("dbEmpenho"));
    dbEmpenho->setFixedWidth(100);
    // The pattern also matches an empty text, so a code can be erased; dbEmpenhoExit then clears
    // its description.
    dbEmpenho->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dbEmpenho));
    b_Empenho = lookupButton(destino, "b_Empenho");
    dbLbl_Empenho = new ui::DBLabel(destino);
    dbLbl_Empenho->setObjectName(QStringLiteral("dbLbl_Empenho"));
    dg->addWidget(Label4, 0, 0);
    dg->addWidget(dbEmpenho, 0, 1);
    dg->addWidget(b_Empenho, 0, 2);
    dg->addWidget(dbLbl_Empenho, 0, 3);
    dg->addWidget(new QLabel(QStringLiteral("Objeto Custo"), destino), 1, 0);
    dbObjCusto = new ui::DBEdit(destino);
    dbObjCusto->setObjectName(QStringLiteral("dbObjCusto"));
    dbObjCusto->setFixedWidth(100);
    dbObjCusto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dbObjCusto));
    b_ObjCusto = lookupButton(destino, "b_ObjCusto");
    dbLbl_Objeto = new ui::DBLabel(destino);
    dbLbl_Objeto->setObjectName(QStringLiteral("dbLbl_Objeto"));
    dg->addWidget(dbObjCusto, 1, 1);
    dg->addWidget(b_ObjCusto, 1, 2);
    dg->addWidget(dbLbl_Objeto, 1, 3);
    dg->setColumnStretch(3, 1);
    grid->addWidget(destino, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    ClientLayout->addWidget(body);
    setMinimumWidth(480);

    Q_ContaContabil.name = QStringLiteral("Q_ContaContabil");
    // The statement is set once; verifica_conta_contabil only binds new parameters and reopens it.
    Q_ContaContabil.setSql(distrib::accountSql());

    ui::setOnExit(dbEmpenho, [this] { dbEmpenhoExit(); });
    ui::setOnExit(dbObjCusto, [this] { dbObjCustoExit(); });
    ui::setOnKeyDown(dbEmpenho, [this](QKeyEvent& e) {
        if (e.key() != Qt::Key_F3 || e.modifiers() != Qt::NoModifier)
            return false;
        b_Empenho->click();
        return true;
    });
    // F3 counts as handled even while the cost object is locked, but then it opens no lookup.
    ui::setOnKeyDown(dbObjCusto, [this](QKeyEvent& e) {
        if (e.key() != Qt::Key_F3 || e.modifiers() != Qt::NoModifier)
            return false;
        if (b_ObjCusto->isEnabled())
            b_ObjCusto->click();
        return true;
    });
    connect(b_Empenho, &QAbstractButton::clicked, this, [this] { run([this] { b_EmpenhoClick(); }); });
    connect(b_ObjCusto, &QAbstractButton::clicked, this, [this] { run([this] { b_ObjCustoClick(); }); });

    FirstTabField = dbValor;
}

TF_DistribuicaoUtilizacao::~TF_DistribuicaoUtilizacao()
{
    // A newer instance may have taken the pointer over, and that one must stay reachable.
    if (F_DistribuicaoUtilizacao == this)
        F_DistribuicaoUtilizacao = nullptr;
}

// Both descriptions are shown from distrib while the handlers write them to MainTable, so the two
// must stand on the same dataset for a looked-up text to appear. The totals come from a separate
// source, which B_NovoClick rereads.
void TF_DistribuicaoUtilizacao::Vincula(db::DataSource* distrib, db::DataSource* totais)
{
    const struct {
        ui::DBLabel* label;
        db::DataSource* source;
        const char* field;
    } labels[] = {{dbLbl_Distribuido, totais, "VALOR_DISTRIBUIDO"}, {dbLbl_ADistribuir, totais, "VALOR_A_DISTRIBUIR"},
                  {dbLbl_Empenho, distrib, "DESCRICAO_EMPENHO"}, {dbLbl_Objeto, distrib, "DESCRICAO_OBJ"}};
    for (const auto& l : labels) {
        l.label->setDataSource(l.source);
        l.label->setDataField(QString::fromLatin1(l.field));
    }
    const struct {
        ui::DBEdit* edit;
        const char* field;
    } edits[] = {{dbValor, "VALOR"}, {dbEmpenho, "CODIGO_EMPENHO"}, {dbObjCusto, "CODIGO_OBJETO_CUSTO"}};
    for (const auto& e : edits) {
        e.edit->setDataSource(distrib);
        e.edit->setDataField(QString::fromLatin1(e.field));
    }
}

// Gives the handlers a row or an exception, never a null pointer. The two exit handlers test
// MainTable beforehand, because focus can leave an edit when no row is being edited and that must
// pass silently.
db::Query& TF_DistribuicaoUtilizacao::row()
{
    if (!MainTable)
        throw db::DatabaseError(QStringLiteral("Nenhuma distribuição em edição."));
    return *MainTable;
}

// A row already being edited or inserted is left in its state; only one that is merely being
// browsed is switched to edit.
void TF_DistribuicaoUtilizacao::editRow()
{
    db::Query& q = row();
    if (q.state() != db::DataSetState::Edit && q.state() != db::DataSetState::Insert)
        q.edit();
}

void TF_DistribuicaoUtilizacao::setRowValue(const char* field, const QVariant& value)
{
    editRow();
    row().fieldByName(QString::fromLatin1(field)).setValue(value);
}

// The edit becomes read-only rather than disabled, so its code can still be focused and selected.
// Only the lookup button is disabled, which is what the F3 handler tests.
void TF_DistribuicaoUtilizacao::lockCostObject(bool locked)
{
    b_ObjCusto->setEnabled(!locked);
    dbObjCusto->setReadOnly(locked);
}

void TF_DistribuicaoUtilizacao::FormShow()
{
    TF_DetailGrid5::FormShow();
    // The company and the chart setting come before the account check, which binds Empresa as a
    // parameter. Without an order the company is 0.
    Empresa = OrdemCompra ? int(OrdemCompra->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()) : 0;
    plano_contas_unificado = GetConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    // Only a row opened for change has its account read at once, to restore the lock on the cost
    // object. For a row being inserted this happens when a commitment is entered or looked up.
    if (MainTable && MainTable->state() == db::DataSetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(MainTable->fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
    Label4->setText(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
}

// Closing, binding and reopening make the result belong to this commitment and company. The query
// stays open afterwards because b_ObjCustoClick reads the account from it. The row is put in edit
// state whatever the outcome, even when no value changes.
void TF_DistribuicaoUtilizacao::verifica_conta_contabil(double empenho)
{
    Q_ContaContabil.close();
    Q_ContaContabil.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(empenho);
    Q_ContaContabil.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(Empresa);
    Q_ContaContabil.open();
    editRow();
    // An account that does not exist reads as one without cost centre.
    const int centro = int(Q_ContaContabil.fieldByName(QStringLiteral("possui_centro_custo")).asInteger());
    const int objetos = int(Q_ContaContabil.fieldByName(QStringLiteral("possui_objeto_custo")).asInteger());
    // Fixed writes the account's own cost object and locks it, Editable keeps what the row holds
    // and unlocks it, and Cleared empties code and description and locks them. Code and
    // description are written together so that the label matches the code.
    switch (distrib::costObjectField(centro, objetos)) {
    case distrib::CostObjectField::Fixed:
        setRowValue("CODIGO_OBJETO_CUSTO", Q_ContaContabil.fieldByName(QStringLiteral("codigo_objeto_custo")).value());
        setRowValue("DESCRICAO_OBJ", Q_ContaContabil.fieldByName(QStringLiteral("descricao")).value());
        lockCostObject(true);
        break;
    case distrib::CostObjectField::Editable:
        lockCostObject(false);
        break;
    case distrib::CostObjectField::Cleared:
        setRowValue("CODIGO_OBJETO_CUSTO", QVariant());
        setRowValue("DESCRICAO_OBJ", QVariant());
        lockCostObject(true);
        break;
    }
}

// Works in a fixed order: an empty code just clears the description, then the account settles the
// cost object, then the commitment is accepted or refused, and only an accepted one gets its
// description.
void TF_DistribuicaoUtilizacao::dbEmpenhoExit()
{
    if (!MainTable)
        return;
    const db::Field& code = row().fieldByName(QStringLiteral("CODIGO_EMPENHO"));
    if (code.isNull()) {
        // Written only if there is something to clear, since setRowValue would otherwise put an
        // untouched row in edit state just because the focus passed through.
        if (!row().fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).isNull())
            setRowValue("DESCRICAO_EMPENHO", QVariant());
        return;
    }
    const double empenho = code.asFloat();
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(empenho);
    const QString tipo = ItemCompra ? ItemCompra->fieldByName(QStringLiteral("TIPO_APLICACAO")).asString() : QString();
    const distrib::CommitmentCheck check = distrib::commitmentCheckFor(tipo, plano_contas_unificado);
    // A material that cannot be read counts as 0, so the check still runs instead of failing while
    // the focus is moving.
    double material = 0;
    try {
        if (ItemCompra)
            material = ItemCompra->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    } catch (...) {
        material = 0;
    }
    if (!distrib::commitmentAccepted(check, empenho, material, Empresa)) {
        // The user is told first, the focus returns to the code, and the exception then stops
        // whatever was leaving the edit.
        ui::MessageDlg(distrib::commitmentRefusal(check), ui::MsgKind::Warning, ui::Buttons::OK);
        dbEmpenho->setFocus();
        throw db::Abort();
    }
    setRowValue("DESCRICAO_EMPENHO", GetValorCampo(QStringLiteral("ORVIK_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                                   QStringLiteral("CODIGO_EMPENHO"), QString(), empenho));
}

void TF_DistribuicaoUtilizacao::b_EmpenhoClick()
{
    if (!focusForLookup(dbEmpenho))
        return;
    const QString tipo = ItemCompra ? ItemCompra->fieldByName(QStringLiteral("TIPO_APLICACAO")).asString() : QString();
    const distrib::CommitmentCheck check = distrib::commitmentCheckFor(tipo, plano_contas_unificado);
    QStringList sql = distrib::commitmentLookupSql(check);
    // The lookup binds only :wordsearch; the material and the company are program values.
    const QString material =
        QString::number(ItemCompra ? qint64(ItemCompra->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()) : 0);
    // The names are replaced as text and case counts, so the lookup statements must spell them in
    // lower case exactly like this. With material 1520 and company 3, ":codigo_material" becomes
    // 1520 and ":empresa" becomes 3. Both values come from integers, so no quoting is needed.
    for (QString& line : sql) {
        line.replace(QStringLiteral(":codigo_material"), material);
        line.replace(QStringLiteral(":empresa"), QString::number(Empresa));
    }
    const QVariant result = lookupCode(this, sql, 2, true);
    // A null result means no code was chosen, and the row keeps what it had.
    if (result.isNull())
        return;
    setRowValue("CODIGO_EMPENHO", result);
    setRowValue("DESCRICAO_EMPENHO", GetValorCampo(QStringLiteral("ORVIK_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                                   QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("ATIVO = 1"), result));
    dbEmpenho->reset();
    // A picked code passes the same account and acceptance checks as a typed one, so the lookup
    // cannot bring in a commitment that typing would refuse.
    dbEmpenhoExit();
}

void TF_DistribuicaoUtilizacao::refocusCostObject()
{
    // The warning does not hold the focus; it comes back once the move that ran this check is over.
    QPointer<ui::DBEdit> edit = dbObjCusto;
    // A zero timer fires only when control is back in the event loop, after the current focus
    // change. By then the edit may be destroyed, hidden or disabled, hence the guarded pointer and
    // the two tests.
    QTimer::singleShot(0, this, [edit] {
        if (edit && edit->isVisible() && edit->isEnabled())
            ui::moveFocus(edit);
    });
}

// Unlike the commitment check, this one does not abort: with a cost object that is not active the
// user is warned, the move completes and the code stays in the row.
void TF_DistribuicaoUtilizacao::dbObjCustoExit()
{
    if (!MainTable)
        return;
    const db::Field& code = row().fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    if (code.isNull()) {
        if (!row().fieldByName(QStringLiteral("DESCRICAO_OBJ")).isNull())
            setRowValue("DESCRICAO_OBJ", QVariant());
        return;
    }
    const distrib::CostObject object = distrib::readCostObject(code.asFloat());
    if (object.status == distrib::CostObjectStatus::Active) {
        setRowValue("DESCRICAO_OBJ", object.descricao);
        return;
    }
    ui::MessageBox(distrib::costObjectWarning(object.status), distrib::msg::advertencia, ui::MsgKind::Warning);
    refocusCostObject();
}

void TF_DistribuicaoUtilizacao::b_ObjCustoClick()
{
    if (!focusForLookup(dbObjCusto))
        return;
    // Stays null, so the lookup is not tied to an account, unless the chart is unified and the
    // account has more than one cost object. A count of 1 leaves it null; a count of 2 passes the
    // account code. The account is read again first so that the count belongs to the commitment
    // now in the row.
    QVariant account;
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(row().fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
        if (Q_ContaContabil.fieldByName(QStringLiteral("possui_objeto_custo")).asInteger() > 1)
            account = Q_ContaContabil.fieldByName(QStringLiteral("codigo_conta_contabil")).value();
    }
    const QVariant result = searchCode(this, distrib::costObjectLookupSql(account).join(QLatin1Char('\n')));
    if (result.isNull())
        return;
    setRowValue("CODIGO_OBJETO_CUSTO", result);
    setRowValue("DESCRICAO_OBJ", GetValorCampo(QStringLiteral("ORVIK_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                               QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral(" ATIVO = 1 "), result));
    dbObjCusto->reset();
}

void TF_DistribuicaoUtilizacao::B_NovoClick()
{
    // The base call must come first, because the totals are reread from the database and would
    // otherwise miss the row. If it throws, they are left as they were. Before Vincula there is no
    // source and nothing to refresh.
    TF_DetailGrid5::B_NovoClick();
    // The totals include the row just stored.
    if (db::DataSource* ds = dbLbl_Distribuido->dataSource())
        if (db::Query* totals = ds->dataSet()) {
            totals->close();
            totals->open();
        }
}
