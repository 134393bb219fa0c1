/*
 * Takes the marked orders of the detail's list through to a message to their supplier.
 * enviarPendencias reads the marks, prepares the send, prints the report into a temporary PDF and
 * picks one of two routes by the company's sending choice: mailPath asks for the texts, a
 * confirmation and the password and sends directly, while abrirNotificacao fills the notification
 * composer. Both routes are modal and use the PDF by its path, so they run inside the lifetime of
 * the PendingPdf held by enviarPendencias.
 */
#include "followup/screens/PendingMailScreen.h"
#include "followup/data/PendingMail.h"
#include "followup/screens/U_AutenticaSenha.h"
#include "followup/screens/U_Configuracao_Mail.h"

#include "notify/data/Notificacoes.h"
#include "notify/screens/U_Notify.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace followup {

namespace {

// The mail password dialog, pre-filled as the company's stored choice says; false when cancelled.
bool askPassword(QWidget& over, const CompanyMail& m, bool& lembrar, QString& senha)
{
    TF_AutenticaSenha dlg(&over);
    F_AutenticaSenha = &dlg;
    dlg.edtEmail->setText(m.emailComprador);
    dlg.cbGravaSenha->setChecked(lembrar);
    if (lembrar)
        dlg.edtSenha->setText(senha);
    // Unless the dialog sets this while it runs, the answer counts as a cancel, and lembrar and
    // senha keep the values the caller passed.
    dlg.Autenticou = false;
    dlg.exec();
    if (!dlg.Autenticou)
        return false;
    lembrar = dlg.cbGravaSenha->isChecked();
    senha = dlg.edtSenha->text();
    return true;
}

// The outbox sends queued notifications through the company's server: one that asks for a password and
// has none stored gets it asked once, here, and remembered enciphered.
void askOutboxPassword(QWidget& over, double empresa)
{
    const CompanyMail m = companyMail(empresa);
    if (!m.autenticacao || !storedPassword(m).isEmpty())
        return;
    // The box starts ticked and the password empty. If the user unticks it, nothing is stored
    // here.
    bool lembrar = true;
    QString senha;
    if (askPassword(over, m, lembrar, senha) && lembrar)
        rememberPassword(empresa, true, senha);
}

// The direct route. A cancel at the texts, the confirmation or the password ends it silently; a
// failed send shows its reason and goes round again.
void mailPath(const PendingList& list, const PendingSend& s, const QString& pdf)
{
    QString assunto, corpo;
    {
        // The dialog lives only in this block, so it is gone before any sending starts; subject
        // and message are copied out first.
        TF_Configuracao_Mail cfg(&list.screen);
        F_Configuracao_Mail = &cfg;
        cfg.tipo = 3;
        cfg.setWindowTitle(QStringLiteral("Configuração do E-Mail Ref. Pendências do Fornecedor"));
        cfg.exec();
        if (cfg.result != QLatin1String("mrOK"))
            return;
        if (ui::MessageDlg(QStringLiteral("Deseja enviar e-mail das pendências ao fornecedor ?"), ui::MsgKind::Information,
                           ui::Buttons::OKCancel) != ui::Button::OK)
            return;
        assunto = cfg.Edit1->text();
        corpo = cfg.Memo1->toPlainText();
    }
    // Added after the dialog closes, so the user does not see the paragraph while editing the
    // message.
    const QString link = portalLinkParagraph(s);
    if (!link.isEmpty())
        corpo += QStringLiteral("\n\n") + link;
    bool enviado = false;
    // Stops at the first success or after kTentativasEnvio attempts. With authentication on, every
    // attempt asks for the password again, which lets a mistyped one be corrected.
    for (int tentativa = 0; tentativa < kTentativasEnvio && !enviado; ++tentativa) {
        // Read again at each attempt: the settings as stored now, not as the list read them.
        const CompanyMail m = companyMail(s.empresa);
        bool lembrar = m.gravarSenha;
        QString senha = storedPassword(m);
        if (m.autenticacao) {
            if (!askPassword(list.screen, m, lembrar, senha))
                return;
        } else {
            // Without authentication nobody was asked for a password, so there is no choice to
            // remember one.
            lembrar = false;
        }
        // The sending step is run through this callback, which puts the waiting text over the
        // list's screen while the mail goes out.
        const MailAttempt a = sendPendingMail(s.empresa, m, senha, lembrar, s.emailFornecedor, assunto, corpo, pdf,
                                              QString(), [&list](const auto& send) {
                                                  ui::runInBackground(&list.screen, QStringLiteral("Enviando o e-mail ao fornecedor..."), send);
                                              });
        if (a.cancelled)
            return;
        enviado = a.sent;
        // A mail can be sent and still carry an error text. It is shown, but the loop ends because
        // enviado is true, and the confirmation below still follows.
        if (!a.sent || !a.error.isEmpty())
            ui::MessageDlg(sendFailureText(a.error), ui::MsgKind::Error, ui::Buttons::OK);
    }
    if (!enviado)
        return;
    const QString texto = sentConfirmation(list.overdue, list.open, s.nomeFornecedor);
    if (!texto.isEmpty())
        ui::MessageDlg(texto, ui::MsgKind::Information, ui::Buttons::OK);
}

void abrirNotificacao(QWidget& over, const TListaEntidades& lista, const QString& anexo, double empresa,
                      const SendingChoice& choice, const PendingSend& s)
{
    if (lista.isEmpty()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: Não existe(m) Fornecedor(es) Selecionado(s)."), ui::MsgKind::Warning,
                       ui::Buttons::OK);
        return;
    }
    TF_Notify n(&over);
    F_Notify = &n;
    n.gerenciarNotificacoes(2, QStringLiteral("ORVIK_MAT.PROCESSO_COMPRA"), lista, empresa, true);
    if (!anexo.isEmpty()) {
        TAnexo a;
        a.caminhoArquivo = anexo;
        a.nomeArquivo = QFileInfo(anexo).fileName();
        a.tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(anexo);
        n.adicionarAnexo(a, 0);
    }
    // Without an automatic text the composer keeps its own subject and message. The portal link
    // below is appended afterwards, so it comes last in either case.
    if (choice.idAutoTexto > 0) {
        n.edtAssunto->setText(choice.assunto);
        n.meMensagens->appendPlainText(choice.mensagem);
    }
    const QString link = portalLinkParagraph(s);
    if (!link.isEmpty())
        n.meMensagens->appendPlainText(QStringLiteral("\n") + link);
    // Set before exec, which returns only when the composer closes. The capture of n by reference
    // holds because the handler is stored in n itself; the password dialog opens over the
    // composer.
    n.OnNotificacoesGeradas = [&n, empresa] { askOutboxPassword(n, empresa); };
    n.exec();
}

} // namespace

void enviarPendencias(const PendingList& list)
{
    // The marks are read before anything could reload the list.
    const QList<MarkedOrder> marked = listedOrders(list.orders, true);
    if (marked.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! É necessario informar uma ordem de compra."), ui::MsgKind::Warning,
                       ui::Buttons::OK);
        return;
    }
    PendingSend s = preparePendingSend(list.orders, marked);
    // Checked before the route is chosen, so a supplier without an address stops the notification
    // route too, and no PDF is printed.
    if (s.semEmail) {
        ui::MessageDlg(noAddressMessage(s.nomeFornecedor), ui::MsgKind::Information, ui::Buttons::OK);
        return;
    }

    // Declared at function level so that it outlives whichever route attaches the file.
    PendingPdf pdf;
    if (!pdf.isValid())
        throw db::DatabaseError(QStringLiteral("Não foi possível criar a pasta temporária do arquivo %1.").arg(kArquivoPendencias));
    printPendingReport(*s.orders, pdf.path());

    const SendingChoice choice = sendingChoice(s.empresa);
    if (!choice.useNotify) {
        mailPath(list, s, pdf.path());
        return;
    }
    TListaEntidades lista;
    // Only an entity with a positive id is listed. Otherwise the list stays empty and
    // abrirNotificacao warns and returns. The list is given a raw pointer, while s holds the
    // entity until the composer has closed.
    if (s.entidade && s.entidade->idEntidade.toLongLong() > 0)
        lista.add(s.entidade->idEntidade.toString(), s.entidade.get());
    abrirNotificacao(list.screen, lista, pdf.path(), s.empresa, choice, s);
}

} // namespace followup
