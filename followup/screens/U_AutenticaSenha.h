#pragma once
// Asks the buyer's mail password before a send; the caller reads Autenticou, the password and whether to
// remember it.
#include "framework/C_Form5.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TF_AutenticaSenha : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_AutenticaSenha(QWidget* parent = nullptr);
    ~TF_AutenticaSenha() override;

    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtSenha = nullptr;
    QCheckBox* cbGravaSenha = nullptr;
    ui::ToolButton* B_Confirma = nullptr;

    bool Autenticou = false;

    void B_ConfirmaClick();
    void B_SairClick() override;
};

extern TF_AutenticaSenha* F_AutenticaSenha;
