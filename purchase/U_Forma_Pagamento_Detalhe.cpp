/*
 * Builds the form that edits one payment form record, with its controls bound to the register's
 * own data source, so typing changes the register's current row directly. It holds no query and no
 * rules of its own: defaults and derived texts come from the register's dataset events.
 */
#include "purchase/U_Forma_Pagamento_Detalhe.h"
#include "purchase/U_Forma_Pagamento_New.h"

#include "platform/ui/CharCase.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"

#include <QFormLayout>

TF_Forma_Pagamento_Detalhe* F_Forma_Pagamento_Detalhe = nullptr;

TF_Forma_Pagamento_Detalhe::TF_Forma_Pagamento_Detalhe(QWidget* parent) : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Forma_Pagamento_Detalhe"));
    setWindowTitle(QStringLiteral("Detalhes Forma de Pagamento"));
    F_Forma_Pagamento_Detalhe = this;
    // The data source is found through the parent. With a parent that is not the register, the
    // cast gives null and the controls stay unbound.
    auto* reg = qobject_cast<TF_Forma_Pagamento*>(parent);
    db::DataSource* forms = reg ? &reg->DS_Forma_Pagamento : nullptr;

    auto* form = new QFormLayout();
    form->setContentsMargins(10, 8, 10, 8);
    auto edit = [&](ui::DBEdit*& target, const char* name, const char* field, int width) {
        target = new ui::DBEdit(this);
        target->setObjectName(QString::fromLatin1(name));
        target->setDataSource(forms);
        target->setDataField(QString::fromLatin1(field));
        target->setFixedWidth(width);
        target->setUnsigned(true);   // codes and days: digits only, as they are typed
        return target;
    };
    form->addRow(QStringLiteral("Código"), edit(DBEdit1, "DBEdit1", "CODIGO_FORMA_PAGAMENTO", 80));
    form->addRow(QStringLiteral("Descrição"), edit(DBEdit2, "DBEdit2", "DESCRICAO", 300));
    ui::setCharCase(DBEdit2, ui::CharCase::Upper);
    DBRadioGroup1 = new ui::DBRadioGroup(QString(), this);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setItems({QStringLiteral("À Vista"), QStringLiteral("A Prazo")});
    // Values pair with the captions by position: the first choice stores VI, the second PR. The
    // register compares TIPO with these codes, so they must change together.
    DBRadioGroup1->setValues({QStringLiteral("VI"), QStringLiteral("PR")});
    DBRadioGroup1->setColumns(2);
    DBRadioGroup1->setTabStop(false);
    DBRadioGroup1->setDataSource(forms);
    DBRadioGroup1->setDataField(QStringLiteral("TIPO"));
    form->addRow(QString(), DBRadioGroup1);
    DBCheckBox1 = new ui::DBCheckBox(QStringLiteral("Informa Prazo em Data"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // The register treats DATA equal to 1 as yes, so the checked value has to stay 1.
    DBCheckBox1->valueChecked = QStringLiteral("1");
    DBCheckBox1->valueUnchecked = QStringLiteral("0");
    DBCheckBox1->setDataSource(forms);
    DBCheckBox1->setDataField(QStringLiteral("DATA"));
    form->addRow(QString(), DBCheckBox1);
    form->addRow(QStringLiteral("Dias"), edit(DBEdit3, "DBEdit3", "DIAS", 80));
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    FirstTabField = DBEdit1;
}

TF_Forma_Pagamento_Detalhe::~TF_Forma_Pagamento_Detalhe()
{
    // Cleared only if no later instance has replaced this one.
    if (F_Forma_Pagamento_Detalhe == this)
        F_Forma_Pagamento_Detalhe = nullptr;
}
