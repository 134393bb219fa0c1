/*
 * A memo is bound to the order's observation row, and saving writes its text in two places. The
 * save first posts the text to the list's current row, then hands over to the base class, so the
 * list must still stand on the order being edited.
 */
#include "followup/screens/U_Detalhe_Follow_Up_Observacao.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/ToolButton.h"

#include <QLabel>
#include <QVBoxLayout>

TF_Detalhe_Follow_Up_Observacao* F_Detalhe_Follow_Up_Observacao = nullptr;

TF_Detalhe_Follow_Up_Observacao::TF_Detalhe_Follow_Up_Observacao(db::DataSource& observation, db::Query& orders,
                                                                 QWidget* parent)
    : TF_DetailGrid5(parent), orders_(orders)
{
    setObjectName(QStringLiteral("F_Detalhe_Follow_Up_Observacao"));
    setWindowTitle(QStringLiteral("Editar Observação (Detalhe Follow Up)"));
    B_Novo->hide();
    Novo1->setEnabled(false);

    Label1 = new QLabel(QStringLiteral("Observação"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    dbMemoObs = new ui::DBMemo(this);
    dbMemoObs->setObjectName(QStringLiteral("dbMemoObs"));
    dbMemoObs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbMemoObs->setMinimumSize(460, 220);
    dbMemoObs->setDataSource(&observation);
    dbMemoObs->setDataField(QStringLiteral("OBSERVACAO_FOLLOWUP"));
    Label1->setBuddy(dbMemoObs);
    ClientLayout->addWidget(Label1);
    ClientLayout->addWidget(dbMemoObs, 1);
    FirstTabField = dbMemoObs;
}

TF_Detalhe_Follow_Up_Observacao::~TF_Detalhe_Follow_Up_Observacao()
{
    // A newer dialog may already have taken the global pointer, so it is cleared only while it
    // still names this one.
    if (F_Detalhe_Follow_Up_Observacao == this)
        F_Detalhe_Follow_Up_Observacao = nullptr;
}

void TF_Detalhe_Follow_Up_Observacao::B_GravaClick()
{
    // The list may already be in edit state, which is then continued and ends with the post below.
    if (orders_.state() != db::DataSetState::Edit)
        orders_.edit();
    const QString text = dbMemoObs->text();
    // An emptied memo is stored as null, not as an empty string.
    orders_.fieldByName(QStringLiteral("OBSERVACAO_FOLLOWUP")).setValue(text.isEmpty() ? QVariant() : QVariant(text));
    orders_.post();
    TF_DetailGrid5::B_GravaClick();
}
