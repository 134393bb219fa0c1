/*
 * Edits one reminder level directly on the row of the register's query, which the controls reach
 * through its data sources. A new row is filled by PreencheEmpresa, first from the register's
 * insert hook and again whenever another company is picked. The exit handlers check single fields,
 * and Grava checks the whole level before the base class saves it. The interval belongs to the
 * company and not to the level, so OnCommit stores it separately. A failed check shows its reason
 * and throws Abort.
 */
#include "followup/screens/U_Nivel_Lembrete_Detalhe.h"
#include "followup/screens/U_Nivel_Lembrete.h"

#include "followup/data/ReminderLevels.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>

TF_Nivel_Lembrete_Detalhe* F_Nivel_Lembrete_Detalhe = nullptr;

namespace {

// Shows the reason and then throws, so callers need no return after it: whatever follows a refusal
// is skipped.
[[noreturn]] void recusa(const QString& text)
{
    ui::MessageDlg(text, ui::MsgKind::Warning, ui::Buttons::OK);
    throw db::Abort();
}

} // namespace

TF_Nivel_Lembrete_Detalhe::TF_Nivel_Lembrete_Detalhe(QWidget* parent) : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Nivel_Lembrete_Detalhe"));
    setWindowTitle(QStringLiteral("Nível de Lembrete"));
    F_Nivel_Lembrete_Detalhe = this;
    // The register creates the editor from the body of its own constructor, where the cast already
    // recognises its type. With any other parent the result is null and the controls stay without
    // a data source.
    auto* reg = qobject_cast<TF_Nivel_Lembrete*>(parent);
    db::DataSource* levels = reg ? &reg->DS_Nivel_Lembrete : nullptr;

    auto* form = new QFormLayout();
    form->setContentsMargins(10, 8, 10, 8);
    // Stores the new edit in the member passed by reference and returns it, so that it can go
    // straight into addRow. A width of 0 leaves the size to the layout.
    auto edit = [&](ui::DBEdit*& target, const char* name, const char* field, int width) {
        target = new ui::DBEdit(this);
        target->setObjectName(QString::fromLatin1(name));
        target->setDataSource(levels);
        target->setDataField(QString::fromLatin1(field));
        if (width)
            target->setFixedWidth(width);
        return target;
    };
    cbEmpresa = new ui::DBLookupComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cbEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    cbEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    // The combo box uses two sources: the list of companies offered comes from DS_Empresa, while
    // the chosen code is written to the level's row.
    if (reg)
        cbEmpresa->setListSource(&reg->DS_Empresa);
    cbEmpresa->setDataSource(levels);
    cbEmpresa->setDataField(QStringLiteral("CODIGO_EMPRESA"));
    cbEmpresa->setMinimumWidth(360);
    form->addRow(QStringLiteral("&Empresa"), cbEmpresa);
    form->addRow(QStringLiteral("&Nível"), edit(edtNivel, "edtNivel", "NIVEL", 60));
    form->addRow(QStringLiteral("&Dias"), edit(edtDias, "edtDias", "DIAS", 60));
    edtDias->setToolTip(QStringLiteral("Dias contados da previsão de entrega do item (negativos: antes dela)"));
    ckCopiaComprador = new ui::DBCheckBox(QStringLiteral("Cópia ao &comprador"), this);
    ckCopiaComprador->setObjectName(QStringLiteral("ckCopiaComprador"));
    ckCopiaComprador->valueChecked = QStringLiteral("1");
    ckCopiaComprador->valueUnchecked = QStringLiteral("0");
    ckCopiaComprador->setDataSource(levels);
    ckCopiaComprador->setDataField(QStringLiteral("COPIA_COMPRADOR"));
    form->addRow(QString(), ckCopiaComprador);
    form->addRow(QStringLiteral("Có&pia para"), edit(edtEmailCopia, "edtEmailCopia", "EMAIL_COPIA", 0));
    edtEmailCopia->setToolTip(QStringLiteral("Endereços separados por \";\", por exemplo o do gerente de compras"));
    form->addRow(QStringLiteral("&Assunto"), edit(edtAssunto, "edtAssunto", "ASSUNTO", 0));
    meMensagem = new ui::DBMemo(this);
    meMensagem->setObjectName(QStringLiteral("meMensagem"));
    meMensagem->setDataSource(levels);
    meMensagem->setDataField(QStringLiteral("MENSAGEM"));
    meMensagem->setToolTip(QStringLiteral("Marcas do compositor, e <LISTA_PENDENCIAS> onde entram os itens pendentes "
                                          "(sem ela, a lista vai ao fim)"));
    form->addRow(QStringLiteral("&Mensagem"), meMensagem);
    form->addRow(QStringLiteral("&Intervalo entre níveis (dias)"), edit(edtIntervalo, "edtIntervalo", "INTERVALO", 60));
    edtIntervalo->setToolTip(QStringLiteral("Da empresa: dias entre dois níveis de um mesmo item"));
    ClientLayout->addLayout(form, 1);
    resize(620, 460);
    FirstTabField = edtDias;

    ui::setOnExit(edtDias, [this] { edtDiasExit(); });
    ui::setOnExit(edtEmailCopia, [this] { edtEmailCopiaExit(); });
    ui::setOnExit(edtIntervalo, [this] { edtIntervaloExit(); });
    // Picking another company changes the next level number, the days and the interval, so they
    // are worked out again. On an existing row PreencheEmpresa returns without touching anything.
    connect(cbEmpresa, &ui::DBLookupComboBox::keyValueChanged, this,
            [this](const QVariant& key) { run([this, key] { PreencheEmpresa(key.toDouble()); }); });

    // The company's interval is kept with the level: written in the level's own transaction, when changed.
    OnCommit = [this](bool deleted) {
        // Deleting a level leaves the company's interval as it is, since the interval is not part
        // of the level.
        if (deleted || !MainTable)
            return;
        const double empresa = MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
        const int intervalo = int(MainTable->fieldByName(QStringLiteral("INTERVALO")).asInteger());
        if (intervalo != followup::reminderInterval(empresa))
            followup::setReminderInterval(empresa, intervalo);
    };
}

TF_Nivel_Lembrete_Detalhe::~TF_Nivel_Lembrete_Detalhe()
{
    if (F_Nivel_Lembrete_Detalhe == this)
        F_Nivel_Lembrete_Detalhe = nullptr;
}

void TF_Nivel_Lembrete_Detalhe::FormShow()
{
    // Company and level are the key: chosen when the level is added, fixed afterwards.
    const bool novo = MainTable && MainTable->state() == db::DataSetState::Insert;
    // Done before the base FormShow, together with FirstTabField: a disabled control cannot take
    // the focus, so an existing level starts at the days instead of the company.
    cbEmpresa->setEnabled(novo);
    edtNivel->setEnabled(novo);
    FirstTabField = novo ? static_cast<QWidget*>(cbEmpresa) : edtDias;
    TF_DetailGrid2::FormShow();
}

void TF_Nivel_Lembrete_Detalhe::PreencheEmpresa(double empresa)
{
    // Restricted to a row being inserted, because on a saved level the lines below would overwrite
    // its key and its days.
    if (!MainTable || MainTable->state() != db::DataSetState::Insert)
        return;
    const QList<followup::ReminderLevel> levels = followup::reminderLevels(empresa);
    MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    // With two levels, the last at 8 days, the new one gets number 3 and 15 days; a company
    // without levels starts with number 1 and 1 day. Counting gives a free number as long as the
    // existing levels run from 1 without gaps.
    MainTable->fieldByName(QStringLiteral("NIVEL")).setAsInteger(levels.size() + 1);
    MainTable->fieldByName(QStringLiteral("DIAS")).setAsInteger(levels.isEmpty() ? 1 : levels.last().days + 7);
    // Filled just when null, so a box already ticked survives a change of company. The 0 matches
    // the unchecked value of the check box.
    if (MainTable->fieldByName(QStringLiteral("COPIA_COMPRADOR")).isNull())
        MainTable->fieldByName(QStringLiteral("COPIA_COMPRADOR")).setAsInteger(0);
    MainTable->fieldByName(QStringLiteral("INTERVALO")).setAsInteger(followup::reminderInterval(empresa));
}

void TF_Nivel_Lembrete_Detalhe::edtDiasExit()
{
    const db::Field& dias = MainTable->fieldByName(QStringLiteral("DIAS"));
    // Both limits are accepted, and so is 0, the delivery date itself. An empty field is refused
    // rather than read as 0.
    if (dias.isNull() || dias.asInteger() < -followup::kReminderDaysLimit || dias.asInteger() > followup::kReminderDaysLimit)
        recusa(QStringLiteral("Os dias devem estar entre -%1 e %1 (negativos: antes da previsão de entrega).")
                   .arg(followup::kReminderDaysLimit));
}

void TF_Nivel_Lembrete_Detalhe::edtEmailCopiaExit()
{
    // The check returns the reason for refusal, or an empty text when the addresses are accepted.
    const QString problem = followup::checkCopyAddresses(MainTable->fieldByName(QStringLiteral("EMAIL_COPIA")).asString());
    if (!problem.isEmpty())
        recusa(problem);
}

void TF_Nivel_Lembrete_Detalhe::edtIntervaloExit()
{
    const db::Field& intervalo = MainTable->fieldByName(QStringLiteral("INTERVALO"));
    // Unlike the days, the interval cannot be negative; 0 is allowed, an empty field is not.
    if (intervalo.isNull() || intervalo.asInteger() < 0 || intervalo.asInteger() > followup::kReminderDaysLimit)
        recusa(QStringLiteral("O intervalo entre os níveis deve ser de 0 a %1 dias.").arg(followup::kReminderDaysLimit));
}

void TF_Nivel_Lembrete_Detalhe::Grava()
{
    // Comes before the level is read from the row. An Abort thrown here or by the check below
    // leaves before the base Grava, so the level is not saved.
    ExecutaOnExit();
    const followup::ReminderLevel level = followup::reminderLevelOf(*MainTable);
    // The second argument tells the check whether the level is new or already saved.
    const QString problem = followup::checkReminderLevel(level, MainTable->state() == db::DataSetState::Insert);
    if (!problem.isEmpty())
        recusa(problem);
    TF_DetailGrid2::Grava();
}
