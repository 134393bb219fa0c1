/*
 * Builds a small dialog that shows a mail address, takes a password and records whether the user
 * confirmed it. The constructor lays out the fields and moves the cancel button behind the confirm
 * button. From then on the two buttons decide the outcome: confirming sets Autenticou and closes,
 * cancelling clears it and goes through the base form's exit. Nothing here checks the password
 * against a server.
 */
#include "followup/screens/U_AutenticaSenha.h"

#include "platform/ui/Messages.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TF_AutenticaSenha* F_AutenticaSenha = nullptr;

TF_AutenticaSenha::TF_AutenticaSenha(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_AutenticaSenha"));
    setWindowTitle(QStringLiteral("Autenticação da Senha de Email"));
    B_Confirma = addToolButton(QStringLiteral("&Confirmar"), QStringLiteral("Confirmar a Senha"), ui::glyph(ui::Glyph::Ok));
    B_Confirma->setObjectName(QStringLiteral("B_Confirma"));
    B_Confirma->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    connect(B_Confirma, &QAbstractButton::clicked, this, [this] { run([this] { B_ConfirmaClick(); }); });
    // Cancelling comes after confirming here.
    if (auto* bar = B_Sair->parentWidget(); bar && bar->layout()) {
        // B_Sair is taken out before the position is computed, because removing it shifts the
        // buttons after it. With B_Sair at 0 and B_Confirma at 1, the removal puts B_Confirma at 0
        // and B_Sair goes back in at 1. The cast relies on the bar's layout being a QHBoxLayout.
        bar->layout()->removeWidget(B_Sair);
        static_cast<QHBoxLayout*>(bar->layout())->insertWidget(bar->layout()->indexOf(B_Confirma) + 1, B_Sair);
    }
    B_Sair->setCaption(QStringLiteral("C&ancelar"));
    B_Sair->setHint(QStringLiteral("Fechar a tela cancelando o processo"));

    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    // Room around the fields, so the check box does not sit on the window's edge.
    form->setContentsMargins(12, 12, 12, 14);
    form->setVerticalSpacing(8);
    edtEmail = new QLineEdit(panel);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    // The address is for display; without a focus policy, Tab goes straight to the password.
    edtEmail->setEnabled(false);
    edtEmail->setFocusPolicy(Qt::NoFocus);
    edtEmail->setMinimumWidth(280);
    edtSenha = new QLineEdit(panel);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    cbGravaSenha = new QCheckBox(QStringLiteral("Lembrar Senha"), panel);
    cbGravaSenha->setObjectName(QStringLiteral("cbGravaSenha"));
    form->addRow(QStringLiteral("Email"), edtEmail);
    form->addRow(QStringLiteral("Senha"), edtSenha);
    form->addRow(QString(), cbGravaSenha);
    ClientLayout->addWidget(panel);
    edtSenha->setFocus();
}

TF_AutenticaSenha::~TF_AutenticaSenha()
{
    // The global is cleared when it still points at this instance, so destroying one dialog does
    // not wipe the pointer to another.
    if (F_AutenticaSenha == this)
        F_AutenticaSenha = nullptr;
}

void TF_AutenticaSenha::B_ConfirmaClick()
{
    // The trimmed copy serves the blank test alone: three spaces are refused, while a password
    // with spaces around it is accepted and stays in the field as typed.
    if (edtSenha->text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Informe a senha e confirme!"), ui::MsgKind::Information, ui::Buttons::OK);
        edtSenha->setFocus();
        return;
    }
    // Set before close(), so the answer is in place as soon as the window goes away.
    Autenticou = true;
    close();
}

void TF_AutenticaSenha::B_SairClick()
{
    Autenticou = false;
    TF_Single_Form5::B_SairClick();
}
