#include "purchase/U_Compra_Direta_Altera_Item.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera.h"

#include "host/U_Funcoes.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

TF_Compra_Direta_Altera_Item* F_Compra_Direta_Altera_Item = nullptr;

TF_Compra_Direta_Altera_Item::TF_Compra_Direta_Altera_Item(QWidget* parent) : TRecordEditor(parent)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera_Item"));
    setWindowTitle(QStringLiteral("Item da Ordem de Compra"));
    F_Compra_Direta_Altera_Item = this;
    auto* screen = qobject_cast<TF_Compra_Direta_Altera*>(parent);
    db::DataSource* items = screen ? &screen->DS_Item_Compra : nullptr;

    auto* form = new QFormLayout();
    form->setContentsMargins(10, 8, 10, 8);
    auto edit = [&](ui::DBEdit*& target, const char* name, const char* field) {
        target = new ui::DBEdit(this);
        target->setObjectName(QString::fromLatin1(name));
        target->setDataSource(items);
        target->setDataField(QString::fromLatin1(field));
        target->setFixedWidth(120);
        return target;
    };
    auto* material = new QHBoxLayout();
    material->addWidget(edit(DBEdit1, "DBEdit1", "CODIGO_MATERIAL"));
    lblNomeMaterial = new ui::DBLabel(this);
    lblNomeMaterial->setDataSource(items);
    lblNomeMaterial->setDataField(QStringLiteral("NOME_MATERIAL"));
    lblNomeMaterial->setFont(ui::captionFont());
    material->addWidget(lblNomeMaterial, 1);
    form->addRow(QStringLiteral("&Material"), material);
    form->addRow(QStringLiteral("&Quantidade"), edit(DBEdit2, "DBEdit2", "QUANTIDADE"));
    form->addRow(QStringLiteral("&Valor Unitário"), edit(DBEdit3, "DBEdit3", "VALOR_UNITARIO"));
    form->addRow(QStringLiteral("&Desconto %"), edit(DBEdit4, "DBEdit4", "DESCONTO_PERCENTUAL"));
    form->addRow(QStringLiteral("Desc. &Promocional %"), edit(DBEdit5, "DBEdit5", "DESCONTO_PROMOCIONAL"));
    form->addRow(QStringLiteral("&Outros Descontos %"), edit(DBEdit6, "DBEdit6", "DESCONTO_OUTROS"));
    form->addRow(QStringLiteral("&IPI %"), edit(DBEdit7, "DBEdit7", "PERCENTUAL_IPI"));
    form->addRow(QStringLiteral("Acrésc&imo %"), edit(DBEdit8, "DBEdit8", "ACRESCIMO_PERCENTUAL"));
    lblValorTotal = new ui::DBLabel(this);
    lblValorTotal->setObjectName(QStringLiteral("lblValorTotal"));
    lblValorTotal->setDataSource(items);
    lblValorTotal->setDataField(QStringLiteral("VALOR_TOTAL"));
    lblValorTotal->setFont(ui::captionFont());
    form->addRow(QStringLiteral("Valor Total"), lblValorTotal);
    ClientLayout->addLayout(form);
    ui::setOnExit(DBEdit1, [this] { DBEdit1Exit(); });
    for (ui::DBEdit* e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8})
        ui::setOnExit(e, [this] { Calcula_Valor_Total(); });
    FirstTabField = DBEdit1;
}

void TF_Compra_Direta_Altera_Item::setSizeGrade(bool on)
{
    sizeGrade_ = on;
    // A size-grade item's quantity is the sum of its lines.
    DBEdit2->setReadOnly(on);
    DBEdit8->setEnabled(!on);
}

void TF_Compra_Direta_Altera_Item::Calcula_Valor_Total()
{
    if (MainTable && (MainTable->state() == db::DataSetState::Edit || MainTable->state() == db::DataSetState::Insert))
        purchase::computeItemTotal(*MainTable, sizeGrade_);
}

void TF_Compra_Direta_Altera_Item::DBEdit1Exit()
{
    if (!MainTable || MainTable->state() != db::DataSetState::Insert)
        return;
    const QVariant material = MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value();
    for (const char* column : {"NOME", "CODIGO_UNIDADE_MEDIDA", "TIPO_MATERIAL"}) {
        const QString target = QLatin1String(column) == QLatin1String("NOME") ? QStringLiteral("NOME_MATERIAL")
                                                                              : QString::fromLatin1(column);
        MainTable->fieldByName(target).setValue(GetValorCampo(QStringLiteral("ORVIK_MAT.MATERIAL"),
                                                              QString::fromLatin1(column),
                                                              QStringLiteral("CODIGO_MATERIAL"), QString(), material));
    }
}

void TF_Compra_Direta_Altera_Item::FormShow()
{
    // The material of a stored item is kept; another item is a new line.
    const bool inserting = MainTable && MainTable->state() == db::DataSetState::Insert;
    DBEdit1->setReadOnly(!inserting);
    FirstTabField = inserting ? DBEdit1 : DBEdit2;
    TRecordEditor::FormShow();
}
