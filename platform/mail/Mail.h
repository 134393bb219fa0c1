#pragma once
// Sends one message through an SMTP server: implicit TLS (port 465) or STARTTLS when the company's
// server uses a secure connection, login when the server needs it, MIME with a UTF-8 subject and body
// and the attachments. Certificates are verified unless the installation's settings turn that off.
// Error texts never carry the password.
#include "platform/mail/Options.h"

#include <QByteArray>
#include <atomic>
#include <QList>
#include <QString>
#include <QStringList>

namespace mail {

struct Server {
    QString host;
    int port = 25;
    bool secure = false;          // TLS: implicit on port 465, STARTTLS (required) on any other port
    bool authenticate = false;
    QString user;
    QString password;
};

struct Attachment {
    QString fileName;     // the name the recipient sees
    QByteArray content;
};

struct Message {
    QString from;
    QStringList to;       // addresses; each may be a ";"- or ","-separated list
    QStringList cc;
    QStringList bcc;      // in the envelope only, never in the headers
    QString subject;
    QString body;         // plain text
    QList<Attachment> attachments;
};

struct SendResult {
    bool sent = false;    // the server accepted the message for delivery
    QString error;        // why not, in Portuguese, for the user
    QString messageId;    // the Message-ID the message carried, without its angle brackets
};

// cancel, when given, is polled while the server is waited for (at least once a second); setting it ends
// the send unsent.
SendResult send(const Server& server, const Message& message, const Options& options = mail::options(),
                const std::atomic_bool* cancel = nullptr);
// The reason given for a send cancelled through its flag.
QString cancelledText();

// Reads the files of an attachment list; the first missing or unreadable one ends with its error text.
bool readAttachments(const QStringList& paths, QList<Attachment>& out, QString& error);

// The addresses of a list separated by ";" or ",", trimmed, empty parts left out.
QStringList splitAddresses(const QStringList& lists);

// The mail library's send operation as the purchasing screens call it. Texts of the short kind are cut
// to 255 characters; the body is passed whole. Returns 1 when the server accepted the message; any
// other value is a failure whose reason goes to *error. Arguments 1 to 4 (the incoming server) and
// 18, 19 are accepted and not needed for sending; 10 and 17 are copy and blind-copy addresses. The
// message's Message-ID goes to *messageId when asked for.
int Enviar(const QString& hostPop3, int portaPop3, const QString& usuarioPop3, const QString& senhaPop3,
           const QString& hostSmtp, int portaSmtp, const QString& usuarioSmtp, const QString& senhaSmtp,
           const QString& remetente, const QString& copia, const QString& destinatario, const QString& assunto,
           const QStringList& anexos, const QString& mensagem, int autenticacao, int conexaoSegura,
           const QString& copiaOculta, int confirmacaoLeitura, int prioridade, QString* error = nullptr,
           QString* messageId = nullptr, const std::atomic_bool* cancel = nullptr);

} // namespace mail
