/*
 * Asks for a justification and writes off the purchase order on which the caller's query stands.
 * On OK the text is checked first, then the current row; the year and number read from that row go
 * to writeOffOrder with the user and the server's date. The caller's callback then reads the list
 * again, and the base class finishes the OK. The query is held by reference, so it must outlive
 * the dialog.
 */
#include "followup/screens/U_Justificativa_Baixa_Ordem.h"
#include "followup/data/FollowUpStatements.h"
#include "followup/data/WriteOff.h"

#include "host/session/U_Funcoes.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/CharCase.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TF_Justificativa_Baixa_Ordem* F_Justificativa_Baixa_Ordem = nullptr;

TF_Justificativa_Baixa_Ordem::TF_Justificativa_Baixa_Ordem(db::Query& orders, std::function<void()> reloadOrders,
                                                           QWidget* parent)
    : TFilter(parent), orders_(orders), reloadOrders_(std::move(reloadOrders))
{
    setObjectName(QStringLiteral("F_Justificativa_Baixa_Ordem"));
    setWindowTitle(QStringLiteral("Justificativa de Baixa da Ordem de Compra"));
    B_OK->setCaption(QStringLiteral("&Aceitar"));
    B_Cancela->setCaption(QStringLiteral("&Cancela"));

    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    Label1 = new QLabel(QStringLiteral("Justificativa Baixa"), panel);
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    ui::setCharCase(Edit1, ui::CharCase::Upper);   // justifications are stored in upper case
    Edit1->setMinimumWidth(380);   // the dialog is then wide enough for its whole title
    Label1->setBuddy(Edit1);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    ClientLayout->addWidget(panel);
    // FormCreate: the justification starts empty.
    Edit1->clear();
    Edit1->setFocus();
}

TF_Justificativa_Baixa_Ordem::~TF_Justificativa_Baixa_Ordem()
{
    // Cleared just when it names this dialog, so that destroying one instance does not wipe a
    // pointer to another.
    if (F_Justificativa_Baixa_Ordem == this)
        F_Justificativa_Baixa_Ordem = nullptr;
}

void TF_Justificativa_Baixa_Ordem::B_OKClick()
{
    if (Edit1->text().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Digite uma Justificativa para a Baixa!"), ui::MsgKind::Error, ui::Buttons::OK);
        Edit1->setFocus();
        return;
    }
    // Without a current row there is no order key. Throwing, rather than returning, also ends
    // whatever called this handler.
    if (!orders_.active() || orders_.isEmpty())
        throw db::Abort();
    followup::OrderKey key;
    key.year = orders_.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat();
    key.number = orders_.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat();
    followup::writeOffOrder(key, Edit1->text(), GetUsuario(), GetDataServidor().date());
    // Runs after the write has returned, so the list shows its result. If writeOffOrder throws,
    // neither the reload nor the base OK is reached.
    reloadOrders_();
    TFilter::B_OKClick();
}
