/*
 * Builds the dialog that edits one payment line of a purchase order: the payment form's code, a
 * date and a percentage. The widgets are bound to the payment data source of the order context,
 * while the handlers work on MainTable and do nothing to the line when it is null. Typing a code
 * enables the date. Leaving the code then reads the form's description and its "data" flag, and
 * that flag decides whether the date stays open or is cleared and skipped. Picking a code from the
 * lookup writes it to the line and refreshes the description.
 */
#include "purchase/PurchaseLookup.h"
#include "purchase/U_Compra_Direta_Altera_Pagamento.h"
#include "purchase/U_Forma_Pagamento_New.h"

#include "framework/U_PesquisaGlobal.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Query.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/ToolButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <memory>

// Set by the constructor and cleared by the destructor, so it is null before the first dialog is
// built.
TF_Compra_Direta_Altera_Pagamento* F_Compra_Direta_Altera_Pagamento = nullptr;

namespace {
// Used by both the description and the flag queries; the list in B_FormaClick spells out the same
// names in its own SQL, so a rename has to be made there too.
const QString kFormaPagamento = QStringLiteral("ORVIK_MAT.Forma_Pagamento");
const QString kCodigo = QStringLiteral("Codigo_Forma_Pagamento");
} // namespace

TF_Compra_Direta_Altera_Pagamento::TF_Compra_Direta_Altera_Pagamento(const purchase::OrderContext& order,
                                                                     QWidget* parent)
    : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera_Pagamento"));
    setWindowTitle(QStringLiteral("Detalhes Pagamento Ordem"));
    F_Compra_Direta_Altera_Pagamento = this;
    // Taken from the caller's order context; the dialog does not own it.
    db::DataSource* lines = &order.paymentRow;

    auto* form = new QFormLayout();
    form->setContentsMargins(10, 8, 10, 8);
    auto* forma = new QHBoxLayout();
    DBEdit1 = new ui::DBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(lines);
    DBEdit1->setDataField(QStringLiteral("CODIGO_FORMA_PAGAMENTO"));
    DBEdit1->setFixedWidth(80);
    forma->addWidget(DBEdit1);
    B_Forma = new ui::ToolButton(QString(), ui::glyph(ui::Glyph::Ellipsis), QStringLiteral("Pesquisa forma de pagamento"),
                                 this);
    B_Forma->setObjectName(QStringLiteral("B_Forma"));
    B_Forma->setToolButtonStyle(Qt::ToolButtonIconOnly);
    B_Forma->setFixedWidth(26);
    forma->addWidget(B_Forma);
    b_cad_forma = new ui::ToolButton(QString(), ui::glyph(ui::Glyph::New), QStringLiteral("Cadastro de formas de pagamento"),
                                     this);
    b_cad_forma->setObjectName(QStringLiteral("b_cad_forma"));
    b_cad_forma->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_cad_forma->setFixedWidth(26);
    forma->addWidget(b_cad_forma);
    lblDescricao = new ui::DBLabel(this);
    lblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    lblDescricao->setDataSource(lines);
    lblDescricao->setDataField(QStringLiteral("DESCRICAO_FORMA_PAGAMENTO"));
    ui::setCaptionLook(lblDescricao);
    lblDescricao->setMinimumWidth(260);
    forma->addWidget(lblDescricao, 1);
    form->addRow(QStringLiteral("Forma Pagamento"), forma);

    DBDateEdit1 = new ui::DBDateEdit(this);
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    DBDateEdit1->setDataSource(lines);
    DBDateEdit1->setDataField(QStringLiteral("DATA"));
    DBDateEdit1->setFixedWidth(110);
    form->addRow(QStringLiteral("Data"), DBDateEdit1);

    DBEdit2 = new ui::DBEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(lines);
    DBEdit2->setDataField(QStringLiteral("PERCENTUAL_PAGAMENTO"));
    DBEdit2->setFixedWidth(110);
    form->addRow(QStringLiteral("Percentual"), DBEdit2);
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    // Tab goes from the code straight to the date and then the percentage, past the two buttons
    // created in between.
    setTabOrder(DBEdit1, DBDateEdit1);
    setTabOrder(DBDateEdit1, DBEdit2);

    connect(B_Forma, &QAbstractButton::clicked, this, [this] { run([this] { B_FormaClick(); }); });
    connect(b_cad_forma, &QAbstractButton::clicked, this, [this] { run([this] { b_cad_formaClick(); }); });
    connect(DBEdit1, &QLineEdit::textChanged, this, [this] { DBEdit1Change(); });
    ui::setOnExit(DBEdit1, [this] { DBEdit1Exit(); });
    ui::setOnEnter(DBDateEdit1, [this] { DBDateEdit1Enter(); });
    // A plain F3 goes through the button's click, so keyboard and mouse take the same path.
    ui::setOnKeyDown(DBEdit1, [this](QKeyEvent& e) {
        if (e.key() != Qt::Key_F3 || e.modifiers() != Qt::NoModifier)
            return false;
        B_Forma->click();
        return true;
    });
    FirstTabField = DBEdit1;
}

TF_Compra_Direta_Altera_Pagamento::~TF_Compra_Direta_Altera_Pagamento()
{
    // A dialog created later may have taken over the pointer, and it must not be cleared on that
    // one's behalf.
    if (F_Compra_Direta_Altera_Pagamento == this)
        F_Compra_Direta_Altera_Pagamento = nullptr;
}

// Gives the flag as integer text, so a stored 1 becomes "1". A missing table, a null code and a
// null flag all give an empty string, which callers treat like any value other than "1": no date.
QString TF_Compra_Direta_Altera_Pagamento::formaDataFlag() const
{
    if (!MainTable)
        return {};
    const QVariant code = MainTable->fieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).value();
    if (code.isNull())
        return {};
    const QVariant flag = GetValorCampo(kFormaPagamento, QStringLiteral("data"), kCodigo, QString(), code);
    return flag.isNull() ? QString() : QString::number(flag.toLongLong());
}

void TF_Compra_Direta_Altera_Pagamento::refreshDescription()
{
    if (!MainTable)
        return;
    db::Field& code = MainTable->fieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO"));
    // An emptied code also empties the description, without a query.
    const QVariant description =
        code.isNull() ? QVariant() : GetValorCampo(kFormaPagamento, QStringLiteral("Descricao"), kCodigo, QString(), code.value());
    // The description is written through the dataset, so a browsing line is put in edit first; one
    // already being inserted or edited keeps its state.
    if (MainTable->state() == db::DataSetState::Browse)
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("DESCRICAO_FORMA_PAGAMENTO")).setValue(description);
}

// Reopens the date while the code is changing, because a disabled widget cannot take the focus;
// DBEdit1Exit settles it afterwards.
void TF_Compra_Direta_Altera_Pagamento::DBEdit1Change() { DBDateEdit1->setEnabled(true); }

void TF_Compra_Direta_Altera_Pagamento::DBEdit1Exit()
{
    // Merely passing through the code of a browsing line must not start an edit, which
    // refreshDescription would do.
    if (!MainTable || MainTable->state() == db::DataSetState::Browse || MainTable->state() == db::DataSetState::Inactive)
        return;
    refreshDescription();
    // With a flag of 0, the date is disabled, DATA is emptied and the focus goes to the
    // percentage; with 1, the date is enabled and focused.
    if (formaDataFlag() != QLatin1String("1")) {
        DBDateEdit1->setEnabled(false);
        MainTable->fieldByName(QStringLiteral("DATA")).clear();
        DBEdit2->setFocus();
    } else {
        DBDateEdit1->setEnabled(true);
        DBDateEdit1->setFocus();
    }
}

void TF_Compra_Direta_Altera_Pagamento::DBDateEdit1Enter()
{
    // Checks the flag again, since DBEdit1Change enables the date for any code.
    DBDateEdit1->setEnabled(formaDataFlag() == QLatin1String("1"));
}

void TF_Compra_Direta_Altera_Pagamento::B_FormaClick()
{
    // With the focus on the code, leaving it later runs DBEdit1Exit, which clears a date the
    // chosen form does not use; this method does not clear it.
    ui::moveFocus(DBEdit1);
    const QVariant result = purchase::lookupCode(this, QStringList{
        QStringLiteral("select descricao \"Descrição\", Codigo_Forma_Pagamento \"Código\""),
        QStringLiteral("  from ORVIK_MAT.Forma_Pagamento"),
        QStringLiteral(" order by descricao"),
    }, 2, false);
    // A null result leaves the line as it was.
    if (result.isNull() || !MainTable)
        return;
    if (MainTable->state() == db::DataSetState::Browse)
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).setValue(result);
    DBEdit1->reset();
    // Must follow the write of the code, which it reads back from the field.
    refreshDescription();
}

void TF_Compra_Direta_Altera_Pagamento::b_cad_formaClick()
{
    // Lives only while shown; released also when something fails in between.
    std::unique_ptr<TF_Forma_Pagamento> screen(new TF_Forma_Pagamento(this));
    F_Forma_Pagamento = screen.get();
    screen->exec();
}
