#pragma once
// Subject and message of an e-mail to a supplier, pre-filled by the kind of document sent (tipo).
#include "framework/C_Filter.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TF_Configuracao_Mail : public TFilter {
    Q_OBJECT
public:
    explicit TF_Configuracao_Mail(QWidget* parent = nullptr);
    ~TF_Configuracao_Mail() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // 0 purchase proposal, 2 purchase order (PDF), 3 pending deliveries, other: purchase order.
    int tipo = 0;
    // "mrOK" after OK, "mrCancel" after Cancel; anything but "mrOK" is a cancel.
    QString result;

    void B_OKClick() override;
    void B_CancelaClick() override;

    // The defaults of a tipo: the subject and the message lines.
    static QString assuntoPadrao(int tipo);
    static QStringList mensagemPadrao(int tipo);

protected:
    void FormShow() override;
};

extern TF_Configuracao_Mail* F_Configuracao_Mail;
