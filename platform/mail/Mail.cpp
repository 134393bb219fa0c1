/*
 * Turns a Message into one libcurl SMTP transfer and its outcome into a SendResult whose error is
 * text for the user. send() normalises the addresses and checks them before loading libcurl, then
 * sets up connection, envelope, headers and MIME parts on one handle and performs the transfer on
 * the calling thread. A failed transfer goes through describe() and then withoutSecret(), in that
 * order, so masking sees the finished text. Enviar() maps its flat argument list onto the same
 * structures, reads the attachments and calls send().
 */
#include "platform/mail/Mail.h"
#include "platform/db/Clock.h"
#include "platform/mail/Curl.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <memory>

namespace mail {

namespace {

// Header values never carry line breaks: a subject or an address typed with one cannot add headers.
QString oneLine(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 126)
            return false;
    return true;
}

// RFC 2047 encoded words of at most 75 characters, folded, cut only between characters.
QByteArray encodedHeader(const QString& text)
{
    const QString s = oneLine(text);
    if (isAscii(s))
        return s.toUtf8();
    QByteArray out;
    QByteArray chunk;
    // Closes the current chunk as one encoded word. Words after the first begin on a folded line,
    // and a mail reader drops the fold between adjacent encoded words, so the text joins up again.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < s.size(); ++i) {
        // A surrogate pair is taken as one unit of two QChars, because either half alone has no
        // valid UTF-8 form.
        int len = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const QByteArray ch = s.mid(i, len).toUtf8();
        // 45 bytes become 60 base64 characters, and the 12 around them make a word of 72, within
        // the limit of 75.
        if (chunk.size() + ch.size() > 45)
            flush();
        chunk += ch;
        i += len - 1;
    }
    flush();
    return out;
}

QByteArray crlf(const QString& body)
{
    QByteArray b = body.toUtf8();
    // The order matters: line ends are first brought to a bare LF, then LF becomes CRLF. Doing the
    // last step first would turn an existing CRLF into CR CR LF.
    b.replace("\r\n", "\n");
    b.replace('\r', '\n');
    b.replace("\n", "\r\n");
    return b;
}

// Goes by the last extension, in upper or lower case: "nota.v2.PDF" is a PDF. Other or absent
// extensions are sent as plain binary data.
const char* mimeTypeOf(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return "application/pdf";
    if (ext == QLatin1String("txt"))
        return "text/plain";
    if (ext == QLatin1String("xlsx"))
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return "application/octet-stream";
}

// The user's words for what went wrong, with libcurl's detail after them. A time-out names the one limit
// that ran out (connecting, greeting and login included, or the whole conversation), and only once.
QString describe(CURLcode rc, const Server& s, const Options& o, const char* detail, double elapsedSeconds)
{
    const QString where = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    QString text;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("O servidor de e-mail %1 não foi encontrado.").arg(s.host);
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("Não foi possível conectar ao servidor de e-mail %1.").arg(where);
        break;
    // With limits of 20 s and 120 s, a time-out after 20.1 s names 20 and one after 120 s names
    // 120. The half second allows for a clock that reads slightly under the full limit. Returning
    // here leaves out libcurl's own wording, which may carry figures of its own.
    case CURLE_OPERATION_TIMEDOUT: {
        // The smaller limit runs out first; the connection's only when it is the smaller and time is left.
        const bool connecting = o.connectTimeoutSeconds < o.timeoutSeconds && elapsedSeconds < o.timeoutSeconds - 0.5;
        return QStringLiteral("O servidor de e-mail %1 não respondeu a tempo (limite de %2 s).")
            .arg(where)
            .arg(connecting ? o.connectTimeoutSeconds : o.timeoutSeconds);
    }
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        text = QStringLiteral("O servidor de e-mail recusou o usuário ou a senha de %1.").arg(s.user);
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        return cancelledText();
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        text = QStringLiteral("O certificado do servidor de e-mail %1 não pôde ser verificado.").arg(where);
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("O servidor de e-mail %1 não oferece conexão segura.").arg(where);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        text = QStringLiteral("Falha ao estabelecer a conexão segura com o servidor de e-mail %1.").arg(where);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        text = QStringLiteral("A conexão com o servidor de e-mail %1 foi interrompida.").arg(where);
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        text = QStringLiteral("O servidor de e-mail %1 respondeu de forma inesperada.").arg(where);
        break;
    default:
        text = QStringLiteral("O servidor de e-mail %1 não aceitou a mensagem.").arg(where);
        break;
    }
    QString more = QString::fromUtf8(detail && *detail ? detail : curl::load()->easy_strerror(rc)).trimmed();
    return more.isEmpty() ? text : text + QStringLiteral(" (") + more + QLatin1Char(')');
}

// libcurl calls this during the transfer; a non-zero result makes easy_perform end with
// CURLE_ABORTED_BY_CALLBACK, which describe() turns into cancelledText().
int cancelRequested(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic_bool*>(flag)->load() ? 1 : 0;
}

// Whatever a server or libcurl echoes, the password (plain or as the login's base64) leaves here masked.
QString withoutSecret(QString text, const Server& s)
{
    // Replacing an empty text would put the mask between the characters of the message.
    if (s.password.isEmpty())
        return text;
    const QString mask = QStringLiteral("****");
    text.replace(s.password, mask);
    // The PLAIN login sends NUL, user, NUL, password as one base64 text, in which the password's
    // own base64 need not appear. The LOGIN form, which sends the password by itself, is covered
    // by the last replacement.
    const QByteArray plainLogin = QByteArray(1, '\0') + s.user.toUtf8() + QByteArray(1, '\0') + s.password.toUtf8();
    text.replace(QString::fromLatin1(plainLogin.toBase64()), mask);
    text.replace(QString::fromLatin1(s.password.toUtf8().toBase64()), mask);
    return text;
}

// Only ever holds objects made by the loaded library.
struct CurlFree {
    void operator()(CURL* c) const { curl::load()->easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl::load()->mime_free(m); }
    void operator()(curl_slist* l) const { curl::load()->slist_free_all(l); }
};

} // namespace

QStringList splitAddresses(const QStringList& lists)
{
    QStringList out;
    for (const QString& list : lists) {
        QString l = list;
        l.replace(QLatin1Char(','), QLatin1Char(';'));
        for (const QString& part : l.split(QLatin1Char(';'))) {
            const QString a = oneLine(part).trimmed();
            if (!a.isEmpty())
                out << a;
        }
    }
    return out;
}

// Files are read whole into memory and appended in order. On failure, out keeps those read before
// the failing one, so a caller must go by the result, as Enviar() does. Only the file name,
// without its folder, goes to the recipient.
bool readAttachments(const QStringList& paths, QList<Attachment>& out, QString& error)
{
    for (const QString& path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("O anexo %1 não pôde ser lido: %2").arg(path, f.errorString());
            return false;
        }
        out.append({QFileInfo(path).fileName(), f.readAll()});
    }
    return true;
}

QString cancelledText() { return QStringLiteral("O envio do e-mail foi cancelado."); }

SendResult send(const Server& server, const Message& message, const Options& options, const std::atomic_bool* cancel)
{
    SendResult r;
    const QStringList to = splitAddresses(message.to);
    const QStringList cc = splitAddresses(message.cc);
    const QStringList bcc = splitAddresses(message.bcc);
    const QString from = oneLine(message.from).trimmed();
    if (server.host.trimmed().isEmpty()) {
        r.error = QStringLiteral("O servidor de e-mail (SMTP) não está configurado.");
        return r;
    }
    if (from.isEmpty()) {
        r.error = QStringLiteral("O remetente do e-mail não foi informado.");
        return r;
    }
    if (to.isEmpty()) {
        r.error = QStringLiteral("O destinatário do e-mail não foi informado.");
        return r;
    }
    QString missing;
    const curl::Api* cu = curl::load(&missing);
    if (!cu) {
        r.error = QStringLiteral("Não foi possível carregar a biblioteca de envio de e-mail (libcurl): %1").arg(missing);
        return r;
    }
    std::unique_ptr<CURL, CurlFree> curl(cu->easy_init());
    if (!curl) {
        r.error = QStringLiteral("Não foi possível iniciar o envio de e-mail.");
        return r;
    }
    CURL* c = curl.get();
    char errbuf[CURL_ERROR_SIZE] = {0};
    // A secure server on port 465 speaks TLS from the first byte (smtps). On another port, such as
    // 587, the conversation starts plain, and CURLUSESSL_ALL below makes it fail with
    // CURLE_USE_SSL_FAILED rather than go on unencrypted.
    const bool implicitTls = server.secure && server.port == 465;
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(QString::fromLatin1(implicitTls ? "smtps" : "smtp"), server.host.trimmed()).arg(server.port).toUtf8();
    cu->easy_setopt(c, CURLOPT_URL, url.constData());
    cu->easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps libcurl from using signals for its time-outs, which do not go together with several
    // threads in one program.
    cu->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    cu->easy_setopt(c, CURLOPT_VERBOSE, 0L);
    cu->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    cu->easy_setopt(c, CURLOPT_TIMEOUT, long(options.timeoutSeconds));
    // Waiting for a single reply gets the same limit as the whole conversation, because describe()
    // has only two limits to name.
    cu->easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(options.timeoutSeconds));
    if (server.secure && !implicitTls)
        cu->easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!options.verifyCertificate) {
        cu->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        cu->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    const QByteArray caFile = QFile::encodeName(options.caFile);
    if (!caFile.isEmpty())
        cu->easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    if (server.authenticate) {
        cu->easy_setopt(c, CURLOPT_USERNAME, user.constData());
        cu->easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray mailFrom = ("<" + from + ">").toUtf8();
    cu->easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    std::unique_ptr<curl_slist, CurlFree> rcpt;
    // slist_append copies the text and returns the list's head, so the list leaves the pointer for
    // the call and comes back through reset(). This envelope, not the headers, decides who
    // receives the message, which is why blind copies belong here.
    for (const QString& a : to + cc + bcc)
        rcpt.reset(cu->slist_append(rcpt.release(), ("<" + a + ">").toUtf8().constData()));
    cu->easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    std::unique_ptr<curl_slist, CurlFree> headers;
    const auto header = [&](const QByteArray& h) { headers.reset(cu->slist_append(headers.release(), h.constData())); };
    // The C locale gives the English day and month names that mail dates need, and the conversion
    // to UTC is what makes the fixed +0000 true.
    header("Date: " + QLocale::c().toString(db::now().toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toUtf8() + " +0000");
    header("From: <" + from.toUtf8() + ">");
    header("To: " + to.join(QStringLiteral(", ")).toUtf8());
    if (!cc.isEmpty())
        header("Cc: " + cc.join(QStringLiteral(", ")).toUtf8());
    header("Subject: " + encodedHeader(message.subject));
    // Everything after the first '@' of the sender becomes the right side of the Message-ID; a
    // sender without one gets "followup".
    const QString domain = from.section(QLatin1Char('@'), 1);
    const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') +
                              (domain.isEmpty() ? QStringLiteral("followup") : domain);
    header("Message-ID: <" + messageId.toUtf8() + ">");
    // libcurl keeps pointers to the two lists and the MIME structure instead of copying them, so
    // their owners must live until easy_perform has returned.
    cu->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, CurlFree> mime(cu->mime_init(c));
    const QByteArray body = crlf(message.body);
    curl_mimepart* text = cu->mime_addpart(mime.get());
    cu->mime_data(text, body.constData(), size_t(body.size()));
    cu->mime_type(text, "text/plain; charset=UTF-8");
    // Base64 lets accented letters and long lines pass through servers that limit either.
    cu->mime_encoder(text, "base64");
    for (const Attachment& a : message.attachments) {
        curl_mimepart* part = cu->mime_addpart(mime.get());
        cu->mime_data(part, a.content.constData(), size_t(a.content.size()));
        cu->mime_filename(part, oneLine(a.fileName).toUtf8().constData());
        cu->mime_type(part, mimeTypeOf(a.fileName));
        cu->mime_encoder(part, "base64");
    }
    cu->easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    if (cancel) {
        cu->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &cancelRequested);
        cu->easy_setopt(c, CURLOPT_XFERINFODATA, cancel);
        // libcurl calls the progress function only when NOPROGRESS is turned off.
        cu->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    QElapsedTimer clock;
    clock.start();
    const CURLcode rc = cu->easy_perform(c);
    if (rc == CURLE_OK) {
        r.sent = true;
        r.messageId = messageId;
        return r;
    }
    r.error = withoutSecret(describe(rc, server, options, errbuf, clock.elapsed() / 1000.0), server);
    return r;
}

int Enviar(const QString& hostPop3, int portaPop3, const QString& usuarioPop3, const QString& senhaPop3,
           const QString& hostSmtp, int portaSmtp, const QString& usuarioSmtp, const QString& senhaSmtp,
           const QString& remetente, const QString& copia, const QString& destinatario, const QString& assunto,
           const QStringList& anexos, const QString& mensagem, int autenticacao, int conexaoSegura,
           const QString& copiaOculta, int confirmacaoLeitura, int prioridade, QString* error, QString* messageId,
           const std::atomic_bool* cancel)
{
    (void)hostPop3, (void)portaPop3, (void)usuarioPop3, (void)senhaPop3, (void)confirmacaoLeitura, (void)prioridade;
    const auto shortText = [](const QString& s) { return s.left(255); };
    Server server;
    server.host = shortText(hostSmtp);
    server.port = portaSmtp;
    // Only the value 1 means yes for this flag and the next; other numbers leave them off.
    server.secure = conexaoSegura == 1;
    server.authenticate = autenticacao == 1;
    server.user = shortText(usuarioSmtp);
    server.password = shortText(senhaSmtp);
    Message m;
    m.from = shortText(remetente);
    m.to = QStringList{shortText(destinatario)};
    m.cc = QStringList{shortText(copia)};
    m.bcc = QStringList{shortText(copiaOculta)};
    m.subject = shortText(assunto);
    m.body = mensagem;
    QString failure;
    SendResult r;
    if (!readAttachments(anexos, m.attachments, failure))
        r.error = failure;
    else
        r = send(server, m, options(), cancel);
    // Both outputs are written on success and failure alike, so an earlier error text in the
    // caller's variable is cleared by an empty one.
    if (error)
        *error = r.error;
    if (messageId)
        *messageId = r.messageId;
    return r.sent ? 1 : 0;
}

} // namespace mail
