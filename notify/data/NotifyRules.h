#pragma once
// The composer's rules that need no screen: the address check, tag replacement, size texts, the
// validation of a send, and writing the notifications with their attachments.
#include "notify/data/Notificacoes.h"

#include <QStringList>
#include <functional>

namespace notify {

// E-mail type of an entity's addresses a process uses: 1 "FI", 2 "CP", any other `outro`.
QString tipoEmailDoProcesso(int idProcesso, const QString& outro);

// The composer's sender choices: the process's default sender (ORDEM 1) and the user's own addresses as an
// employee (ORDEM 2); binds ID_PROCESSO and USUARIO. remetentePadrao is the first of them, empty when none.
QStringList remetentesSql();
QString remetentePadrao(int idProcesso, const QString& usuario);

// A recipient row of the composer: the entity's name and its addresses of the process's e-mail type,
// joined by ";" (empty when it has none of that type).
struct Destinatario {
    double idEntidade = 0;
    QVariant codigo;
    QString nome;
    QString email;
};
// One row per entity of the list that exists, in the list's order.
std::vector<Destinatario> destinatarios(const TListaEntidades& lista, int idProcesso);

// The composer's address check of one address (no trimming: a blank is an ordinary character here).
bool validarEmail(const QString& email);

// Every occurrence of each tag's text, in list order and ignoring letter case, replaced by its value.
QString SubstituiVariavelMensagem(const std::vector<std::unique_ptr<TTag>>& tags, const QString& mensagemOriginal);

// Bytes of the file, -1 when it cannot be found.
qint64 TamanhoArquivoBytes(const QString& arquivo);
// "1,5 Kb", "1024 bytes", " bytes" for an empty file, "-1 bytes" for a missing one.
QString tamanhoFormatado(qint64 bytes);
QString getTamanhoArquivoFormatado(const QString& caminho);

// The first validation failure of a send as the warning text to show, or empty when every
// notification is complete and every address passes the check.
QString validarListaDeEmail(const TListaNotificacoes& lista);

// Registers the recipients' typed addresses the entity does not have yet (in lower case, under the
// process's type). A failed insert is skipped: the notification matters more than the register.
void gravarEmailsEntidade(const TListaNotificacoes& lista, int idProcesso);

// Writes every notification (tags replaced, not sent yet) and its attachments in one transaction on
// "Data_Base". Each failure is handed to onError with its text and the rest is still written; true
// only when every notification and every attachment was written.
bool notificar(const TListaNotificacoes& lista, const std::function<void(const QString&)>& onError);

} // namespace notify
