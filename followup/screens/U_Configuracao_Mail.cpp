/*
 * Lets the user edit the subject and message of an e-mail before it is sent. The caller sets tipo
 * before showing the form, FormShow fills both fields with that kind's defaults, and the OK and
 * Cancel handlers leave their outcome in result for the caller to read. The default texts come
 * from the followup functions, which the static methods merely pass on.
 */
#include "followup/screens/U_Configuracao_Mail.h"
#include "followup/data/MailTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TF_Configuracao_Mail* F_Configuracao_Mail = nullptr;

TF_Configuracao_Mail::TF_Configuracao_Mail(QWidget* parent) : TFilter(parent)
{
    setObjectName(QStringLiteral("F_Configuracao_Mail"));
    setWindowTitle(QStringLiteral("Configuração do E-Mail ao Fornecedor"));
    auto* panel = new QWidget(this);
    auto* v = new QVBoxLayout(panel);
    Label1 = new QLabel(QStringLiteral("Assunto"), panel);
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(QStringLiteral("Mensagem"), panel);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(460, 160);
    Label2->setBuddy(Memo1);
    v->addWidget(Label1);
    v->addWidget(Edit1);
    v->addWidget(Label2);
    // The message takes the spare height when the window grows; the subject line keeps its own.
    v->addWidget(Memo1, 1);
    ClientLayout->addWidget(panel, 1);
}

TF_Configuracao_Mail::~TF_Configuracao_Mail()
{
    if (F_Configuracao_Mail == this)
        F_Configuracao_Mail = nullptr;
}

QString TF_Configuracao_Mail::assuntoPadrao(int tipo)
{
    return followup::assuntoPadrao(tipo);
}

QStringList TF_Configuracao_Mail::mensagemPadrao(int tipo)
{
    return followup::mensagemPadrao(tipo);
}

// Runs when the form is shown and replaces whatever the fields held, so a tipo assigned afterwards
// has no effect on the texts and edits from an earlier showing are lost.
void TF_Configuracao_Mail::FormShow()
{
    Edit1->setText(assuntoPadrao(tipo));
    Memo1->clear();
    // The default lines become one text with a line break between them: "a" and "b" give two
    // lines, with no break after the last.
    Memo1->setPlainText(mensagemPadrao(tipo).join(QLatin1Char('\n')));
    Edit1->setFocus();
}

void TF_Configuracao_Mail::B_OKClick()
{
    // The outcome is stored before the base handler runs, so it is already set if that handler
    // closes the form.
    result = QStringLiteral("mrOK");
    TFilter::B_OKClick();
}

void TF_Configuracao_Mail::B_CancelaClick()
{
    result = QStringLiteral("mrCancel");
    TFilter::B_CancelaClick();
}
