#pragma once
// The one error form of the module: the exception hook DBSync installs. Accounting failures ("CTB_ONLINE")
// open the inconsistency report instead; everything else is shown with the text the database composes.
#include "host/session/ModuleForm.h"
#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // Raw message of the last exception shown.
    QString sMensagemTecnica;

    // The hook: never lets anything escape.
    void Translate(QObject* Sender, std::exception_ptr E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The memo's text as the clipboard receives it: every line ended by CR LF.
    QString memoText() const;
    // What "Copiar informações técnicas" puts on the clipboard.
    QString technicalText() const;

private:
    void accountingCase();
    void showMessage(const QString& raw);
};

// Built on first use (see host/session/ModuleForm.h).
extern host::ModuleForm<TF_Erro> F_Erro;
