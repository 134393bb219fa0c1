/*
 * Works through the unsent e-mail rows of orvik.notificacao one at a time. sendQueued() takes a
 * list of ids from queuedIds() and puts each through claim(), prepare(), mail::send() and
 * finish(), in that order. The claim is a token in reserva_envio with its time in
 * data_reserva_envio: claim() writes both and finish() clears them, matching on the same token.
 * When prepare() fails there is no send, but finish() still runs and stores the reason just as it
 * stores a failed send. outboxListSql() stands apart and only builds a statement.
 */
#include "notify/data/Outbox.h"

#include "platform/db/Query.h"
#include "platform/mail/Cipher.h"
#include "platform/mail/Mail.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

namespace notify {

namespace {

// A claim older than this belongs to a sender that died; the notification is free again.
const char* const kClaimFree = "(reserva_envio IS NULL OR data_reserva_envio < sysdate - 1/96)";

// The outer codigo_empresa has no alias, so this suits statements with a single table in their
// main FROM, as in queuedIds() and outboxListSql(). In the join of prepare() both tables have that
// column and the name would be ambiguous.
QString permitted()
{
    return QStringLiteral("codigo_empresa IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)");
}

// The ids are all read before the first claim, so a run works on a fixed list, lowest id first. A
// notification that fails is not tried again in the same run, and one queued meanwhile waits for
// the next.
QList<double> queuedIds()
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT id_notificacao FROM orvik.notificacao"),
        QStringLiteral(" WHERE enviado = 0 AND tipo = 'E' AND ") + permitted(),
        QStringLiteral("   AND ") + QLatin1String(kClaimFree),
        QStringLiteral(" ORDER BY id_notificacao"),
    });
    q.open();
    QList<double> ids;
    for (; !q.eof(); q.next())
        ids << q.field(0).asFloat();
    return ids;
}

// Repeats the conditions of queuedIds() because another sender may have acted since the list was
// read. Test and write are one UPDATE, so a count of 1 means this token holds the row. The 1/96 of
// a day is 15 minutes: a claim dated 10:00 can be taken over once it is past 10:15.
bool claim(double id, const QString& token)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("UPDATE orvik.notificacao SET reserva_envio = :reserva, data_reserva_envio = sysdate"),
        QStringLiteral(" WHERE id_notificacao = :id AND enviado = 0 AND ") + QLatin1String(kClaimFree),
    });
    q.paramByName(QStringLiteral("reserva")).setAsString(token);
    q.paramByName(QStringLiteral("id")).setAsFloat(id);
    return q.execSql() == 1;
}

// Both statements require the run's own token, so a sender whose claim expired and went to another
// changes nothing here. Both count the attempt and clear the claim. A failure leaves enviado at 0,
// which makes the notification free for the next run at once.
void finish(double id, const QString& token, bool sent, const QString& error)
{
    db::Query q;
    if (sent)
        q.setSql(QStringLiteral("UPDATE orvik.notificacao SET enviado = 1, data_envio = sysdate, erro_envio = NULL,"
                                " tentativas_envio = tentativas_envio + 1, reserva_envio = NULL, data_reserva_envio = NULL"
                                " WHERE id_notificacao = :id AND reserva_envio = :reserva"));
    else {
        q.setSql(QStringLiteral("UPDATE orvik.notificacao SET erro_envio = :erro, tentativas_envio = tentativas_envio + 1,"
                                " reserva_envio = NULL, data_reserva_envio = NULL"
                                " WHERE id_notificacao = :id AND reserva_envio = :reserva"));
        q.paramByName(QStringLiteral("erro")).setAsString(error.left(2000));
    }
    q.paramByName(QStringLiteral("id")).setAsFloat(id);
    q.paramByName(QStringLiteral("reserva")).setAsString(token);
    q.execSql();
}

// Builds the message and the server of one claimed notification; false with the reason when it cannot go.
bool prepare(double id, mail::Server& server, mail::Message& message, QString& error)
{
    db::Query n;
    n.setSql(QStringList{
        QStringLiteral("SELECT n.remetente, n.destinatario, n.assunto, n.mensagem, n.codigo_empresa,"),
        QStringLiteral("       e.smtp, e.porta, e.e_mail_comprador, e.possui_conexao_segura_ssl,"),
        QStringLiteral("       e.utiliza_autenticacao_servidor, e.senha_autenticacao"),
        QStringLiteral("  FROM orvik.notificacao n, orvik_fis.empresa e"),
        QStringLiteral(" WHERE e.codigo_empresa = n.codigo_empresa AND n.id_notificacao = :id"),
    });
    n.paramByName(QStringLiteral("id")).setAsFloat(id);
    n.open();
    if (n.eof()) {
        error = QStringLiteral("A empresa da notificação não está cadastrada.");
        return false;
    }
    const auto text = [&](const char* f) { return n.fieldByName(QString::fromLatin1(f)).asString(); };
    const auto number = [&](const char* f) { return n.fieldByName(QString::fromLatin1(f)).asFloat(); };
    const int empresa = int(number("CODIGO_EMPRESA"));
    server.host = text("SMTP").trimmed();
    server.port = int(number("PORTA"));
    server.secure = number("POSSUI_CONEXAO_SEGURA_SSL") == 1;
    server.authenticate = number("UTILIZA_AUTENTICACAO_SERVIDOR") == 1;
    server.user = text("E_MAIL_COMPRADOR");
    if (server.host.isEmpty() || server.port <= 0) {
        error = QStringLiteral("A empresa %1 não tem servidor de e-mail (SMTP e porta) configurado.").arg(empresa);
        return false;
    }
    if (server.authenticate) {
        try {
            server.password = mail::Decrypt(text("SENHA_AUTENTICACAO"));
        } catch (const mail::CipherError& e) {
            error = QStringLiteral("Senha de e-mail da empresa %1: %2").arg(empresa).arg(QString::fromUtf8(e.what()));
            return false;
        }
        if (server.password.isEmpty()) {
            // %1 stands twice in this text, and the single arg() fills both places with the
            // company's code.
            error = QStringLiteral("A empresa %1 exige autenticação no servidor de e-mail e não tem a senha lembrada: "
                                   "informe-a ao enviar pela tela de notificações ou com followup-cli mail-password "
                                   "--company %1.").arg(empresa);
            return false;
        }
    }
    message.from = text("REMETENTE");
    message.to = QStringList{text("DESTINATARIO")};
    message.subject = text("ASSUNTO");
    message.body = text("MENSAGEM");

    db::Query a;
    a.setSql(QStringLiteral("SELECT nome_arquivo, anexo FROM orvik.notificacao_anexo WHERE id_notificacao = :id"
                            " ORDER BY id_notificacao_anexo"));
    a.paramByName(QStringLiteral("id")).setAsFloat(id);
    a.open();
    for (; !a.eof(); a.next())
        message.attachments.append({a.field(0).asString(), a.field(1).value().toByteArray()});
    return true;
}

} // namespace

// SITUACAO comes from enviado alone, so a notification that a sender has claimed but not finished
// still shows as NA FILA.
QString outboxListSql()
{
    return QStringLiteral(
               "SELECT id_notificacao \"ID\", codigo_empresa \"EMPRESA\", data_criacao \"CRIACAO\", usuario_criacao \"USUARIO\",\n"
               "       remetente \"REMETENTE\", destinatario \"DESTINATARIO\", assunto \"ASSUNTO\",\n"
               "       (SELECT COUNT(*) FROM orvik.notificacao_anexo a WHERE a.id_notificacao = n.id_notificacao) \"ANEXOS\",\n"
               "       DECODE(enviado, 1, 'ENVIADA', 'NA FILA') \"SITUACAO\", data_envio \"ENVIO\",\n"
               "       tentativas_envio \"TENTATIVAS\", erro_envio \"ERRO\"\n"
               "  FROM orvik.notificacao n\n"
               " WHERE tipo = 'E' AND ") +
           permitted() + QStringLiteral("\n ORDER BY enviado, id_notificacao");
}

OutboxResult sendQueued(const OutboxRun& run)
{
    OutboxResult result;
    // One token serves the whole run. The UUID keeps two runs of the same process on the same
    // machine apart.
    const QString token = QStringLiteral("%1:%2:%3")
                              .arg(QSysInfo::machineHostName())
                              .arg(QCoreApplication::applicationPid())
                              .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto say = [&](const QString& line) {
        if (run.progress)
            run.progress(line);
    };
    for (double id : queuedIds()) {
        // Sent and failed notifications both use up the limit, while those another sender holds do
        // not. With a limit of 3, two sent and one failed end the run.
        if (run.limit > 0 && result.sent + result.failed >= run.limit)
            break;
        if (!claim(id, token))
            continue;   // another sender has it
        mail::Server server;
        mail::Message message;
        QString error;
        bool sent = false;
        if (prepare(id, server, message, error)) {
            const mail::SendResult r = mail::send(server, message);
            sent = r.sent;
            error = r.error;
        }
        finish(id, token, sent, error);
        if (sent) {
            ++result.sent;
            say(QStringLiteral("notificação %1: enviada a %2").arg(qint64(id)).arg(message.to.join(QStringLiteral("; "))));
        } else {
            ++result.failed;
            say(QStringLiteral("notificação %1: não enviada: %2").arg(qint64(id)).arg(error));
        }
    }
    return result;
}

} // namespace notify
