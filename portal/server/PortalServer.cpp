/*
 * Serves the portal over HTTP: shows a link's form, takes the posted answers and turns failures
 * into plain pages. A request first passes the pre-routing handler, which sets the headers and
 * charges the client's allowance, and then reaches get or post. Both lock the database mutex
 * before findLink and hold it until they return. post checks origin, link and form token in that
 * order, then parses, records and redirects to the GET page. Handlers run on pool threads sharing
 * one Impl, whose key and address parts are set at construction. bind must come before run, which
 * only listens on the socket already bound.
 */
#include "portal/server/PortalServer.h"
#include "portal/server/PortalPages.h"
#include "portal/server/RateLimit.h"

#include "portal/SupplierLinks.h"
#include "platform/db/Clock.h"
#include "platform/db/Errors.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>

#include <mutex>
#include <stdexcept>

namespace portal {

namespace {

// Open forms stay valid this long.
constexpr qint64 kFormSeconds = 4 * 3600;
// A token that opens nothing costs this many requests of the client's allowance.
constexpr int kMissCost = 10;

std::string std8(const QString& s) { return s.toStdString(); }
QString q8(const std::string& s) { return QString::fromStdString(s); }

// The forms' age and the log's stamps follow the one clock, pinned or not.
qint64 epochSeconds() { return db::now().toSecsSinceEpoch(); }

// Gathers the differences with OR instead of stopping at the first one, so the time taken does not
// tell how many leading bytes were right.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

struct PortalServer::Impl {
    // Must stay declared before limit: members are initialized in declaration order, and limit
    // reads its rate from this member once the argument has been moved into it.
    ServerConfig config;
    httplib::Server http;
    RateLimit limit;
    std::mutex database;   // the process's one connection serves one request at a time
    // Drawn anew for each instance and never stored, so after a restart the forms still open are
    // answered with the 400 page and have to be loaded again.
    QByteArray formKey;
    QString base;          // path prefix of the public address
    QString origin;        // scheme://host[:port] of the public address

    // Rate and burst are the same number: at 60 per minute a client may send 60 requests at once
    // and then one per second.
    explicit Impl(ServerConfig c) : config(std::move(c)), limit(config.requestsPerMinute, config.requestsPerMinute)
    {
        formKey.resize(32);
        // fillRange counts quint32 elements, so 8 of them fill exactly the 32 bytes sized above;
        // the two numbers must change together.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(formKey.data()), 8);
        const QUrl url(config.publicUrl);
        base = url.path();
        // A path of "/fornecedor/" becomes "/fornecedor" and "/" becomes empty, so appending "/r/"
        // never doubles the slash.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // Compared as text with the Origin header, which carries scheme, host and port but no path
        // or final slash.
        origin = url.adjusted(QUrl::RemovePath).toString(QUrl::FullyEncoded);
    }

    // Called from the pool's threads, at times without the database mutex, so the configured
    // function has to cope with concurrent calls.
    void log(const QString& line) const
    {
        if (config.log)
            config.log(line);
    }

    std::string client(const httplib::Request& req) const
    {
        if (!config.trustedProxy.isEmpty() && q8(req.remote_addr) == config.trustedProxy && req.has_header("X-Forwarded-For")) {
            // A proxy appends the address it saw to the end of the list, while earlier entries may
            // come from the client itself. For "a, b" the client is therefore b.
            const QStringList hops = q8(req.get_header_value("X-Forwarded-For")).split(QLatin1Char(','));
            return std8(hops.last().trimmed());
        }
        // The header is ignored from any other peer; otherwise a client could pick a new name, and
        // with it a full allowance, on each request.
        return req.remote_addr;
    }

    void headers(httplib::Response& res) const
    {
        // Only styles and images of the same origin load. An inline style or a script added to a
        // page would be blocked, which is why the stylesheet has its own route.
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
                       "frame-ancestors 'none'; base-uri 'none'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("X-Frame-Options", "DENY");
        // Same-origin only: the token never leaves in a Referer, and a form post still carries its real
        // Origin (under "no-referrer" browsers send "Origin: null").
        res.set_header("Referrer-Policy", "same-origin");
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cache-Control", "no-store");
        // Judged by the public address, since the connection arriving here is plain HTTP even when
        // the browser used TLS.
        if (origin.startsWith(QLatin1String("https:")))
            res.set_header("Strict-Transport-Security", "max-age=31536000");
    }

    void page(httplib::Response& res, int status, const QByteArray& html) const
    {
        res.status = status;
        res.set_content(html.constData(), size_t(html.size()), "text/html; charset=utf-8");
    }

    void plain(httplib::Response& res, int status) const
    {
        struct Text {
            int status;
            const char *title, *message;
        };
        static const Text texts[] = {
            {400, "Pedido inválido", "O formulário expirou ou veio incompleto. Abra o link da mensagem outra vez."},
            {403, "Pedido recusado", "Envie a resposta pela página do link recebido por e-mail."},
            {404, "Link não encontrado", "Confira se o endereço foi copiado inteiro da mensagem recebida."},
            {410, "Link expirado", "Este link não está mais válido. Peça um novo ao comprador."},
            {413, "Pedido grande demais", "A resposta passou do tamanho aceito."},
            {429, "Muitos acessos", "Aguarde um minuto e tente de novo."},
            {500, "Indisponível", "Não foi possível atender agora. Tente de novo em alguns minutos."},
        };
        // Index 6 is the 500 row, the fallback for a status without a text of its own; a row
        // inserted before it shifts the index. The status sent is still the one asked for, only
        // the wording is borrowed.
        const Text* t = &texts[6];
        for (const Text& x : texts)
            if (x.status == status)
                t = &x;
        page(res, status, plainPage(base, QString::fromUtf8(t->title), QString::fromUtf8(t->message)));
    }

    // Builds "mac.issued", where the HMAC covers the link id and the issue time. A token from one
    // link's form thus fails on another's, and nothing has to be stored, because the readable time
    // lets formTokenValid compute the same mac again.
    QString formToken(double linkId, qint64 issued) const
    {
        const QByteArray mac = QMessageAuthenticationCode::hash(QByteArray::number(qint64(linkId)) + ':' + QByteArray::number(issued),
                                                                formKey, QCryptographicHash::Sha256);
        return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + QLatin1Char('.')
               + QString::number(issued);
    }

    bool formTokenValid(double linkId, const QString& token) const
    {
        bool ok = false;
        // Takes everything after the first dot, a character the base64url alphabet does not
        // contain. Without a dot the part is empty and ok turns false.
        const qint64 issued = token.section(QLatin1Char('.'), 1).toLongLong(&ok);
        const qint64 age = epochSeconds() - issued;
        // A negative age, a time still to come, is refused. A form issued at second 1000 is
        // accepted up to and including 15400. Since the whole token is rebuilt and compared,
        // another spelling of the time such as "+1000" fails too.
        return ok && age >= 0 && age <= kFormSeconds && sameBytes(formToken(linkId, issued).toLatin1(), token.toLatin1());
    }

    // A post must come from a page of the public address.
    bool fromOurPage(const httplib::Request& req) const
    {
        // Can only refuse: a value of "same-origin" still has to pass the Origin or Referer test
        // below.
        if (req.has_header("Sec-Fetch-Site") && req.get_header_value("Sec-Fetch-Site") != "same-origin")
            return false;
        if (req.has_header("Origin"))
            return q8(req.get_header_value("Origin")) == origin;
        // Consulted only when Origin is absent. The slash at the end matters: without it a base of
        // "/fornecedor" would also match "/fornecedor2", and a bare host any longer name that
        // begins with it.
        if (req.has_header("Referer"))
            return q8(req.get_header_value("Referer")).startsWith(origin + base + QLatin1Char('/'));
        return false;
    }

    // The token's state as a status: 0 when it opens a page.
    static int goneStatus(const LinkInfo& link)
    {
        // Callers test the result directly as a condition, so 0 has to remain the value for a
        // valid link. A state that is neither valid nor unknown becomes 410.
        return link.state == LinkState::Valid ? 0 : link.state == LinkState::Unknown ? 404 : 410;
    }

    // Reads the lines from the database, so the caller must already hold the mutex, as get and
    // post do.
    void showAnswerPage(httplib::Response& res, const LinkInfo& link, int status, const QString& error, const FormValues& typed,
                        bool saved)
    {
        AnswerPage p;
        p.link = &link;
        p.lines = linkLines(link.id);
        // Each showing gets a new token, so a form returned with a refusal has its full four hours
        // again.
        p.csrf = formToken(link.id, epochSeconds());
        p.base = base;
        p.error = error;
        p.typed = typed;
        p.saved = saved;
        page(res, status, answerPage(p));
    }

    void get(const httplib::Request& req, httplib::Response& res)
    {
        const QString token = q8(req.matches[1]);
        std::lock_guard<std::mutex> lock(database);
        const LinkInfo link = findLink(token);
        if (const int gone = goneStatus(link)) {
            // The result is ignored on purpose of the answer staying 404 or 410; the charge is
            // felt by later requests. With the one taken before routing a miss costs 11, so five
            // quick misses bring an allowance of 60 down to about 5.
            limit.allow(client(req), kMissCost);
            return plain(res, gone);
        }
        showAnswerPage(res, link, 200, {}, {}, req.has_param("ok"));
    }

    // The answers of a posted form, per line named in it; refusals of the form's own texts.
    static QList<LineAnswer> answersOf(const httplib::Request& req, const QList<LinkLine>& lines, FormValues& typed)
    {
        // Up to 15 digits are accepted, which a double holds exactly, so the comparison with
        // idItem below is reliable.
        static const QRegularExpression action(QStringLiteral("^acao_([0-9]{1,15})$"));
        QList<LineAnswer> out;
        for (const auto& [key, value] : req.params) {
            const QString name = q8(key);
            typed.insert(name, q8(value));
            // get_param_value below returns a single value, so a second one under the same name
            // would be dropped silently. As the loop visits each parameter, this covers dates,
            // quantities and comments as well.
            if (req.get_param_value_count(key) > 1)
                throw AnswerRefused(QStringLiteral("campo repetido no formulário."));
            const QRegularExpressionMatch m = action.match(name);
            // Only an acao_ field with a value starts an answer. Dates typed under "Não responder
            // agora" stay in typed but are not sent on.
            if (!m.hasMatch() || value.empty())
                continue;
            LineAnswer a;
            a.idItem = m.captured(1).toDouble();
            // The zero and the plain label remain when the id matches none of the link's lines.
            double pending = 0;
            QString label = QStringLiteral("Item %1").arg(m.captured(1));
            for (const LinkLine& l : lines)
                if (l.idItem == a.idItem) {
                    pending = l.pending;
                    label = QStringLiteral("O.C. %1, %2").arg(l.order, l.materialName);
                }
            a.comment = q8(req.get_param_value(std8(commentField(a.idItem))));
            if (value == "confirmar") {
                a.kind = LineAnswer::Kind::Confirm;
            } else if (value == "propor") {
                a.kind = LineAnswer::Kind::NewDates;
                for (int n = 1; n <= kMaxDatesPerLine; ++n) {
                    const QString dateText = q8(req.get_param_value(std8(dateField(a.idItem, n)))).trimmed();
                    const QString quantity = q8(req.get_param_value(std8(quantityField(a.idItem, n)))).trimmed();
                    // Empty rows are skipped, so the supplier may fill the first and third and
                    // leave the second blank.
                    if (dateText.isEmpty() && quantity.isEmpty())
                        continue;
                    const std::optional<QDate> date = parseAnswerDate(dateText);
                    if (!date)
                        throw AnswerRefused(label + QStringLiteral(": informe a data %1 como dd/mm/aaaa.").arg(n));
                    std::optional<double> qty = quantity.isEmpty() ? std::optional<double>() : parseAnswerQuantity(quantity);
                    if (!quantity.isEmpty() && !qty)
                        throw AnswerRefused(label + QStringLiteral(": a quantidade %1 não é um número.").arg(n));
                    // The -1 marks a date without a quantity. The steps after the loop replace it
                    // or refuse the line, so no negative quantity leaves this function.
                    a.deliveries.append({*date, qty.value_or(-1)});
                }
                // One date without a quantity is for the whole pending quantity.
                if (a.deliveries.size() == 1 && a.deliveries.first().quantity < 0)
                    a.deliveries.first().quantity = pending;
                // With 100 pending, a lone date becomes a delivery of 100, but two dates with 60
                // and a blank are refused, because the rest is not worked out for the supplier.
                for (const ProposedDelivery& d : a.deliveries)
                    if (d.quantity < 0)
                        throw AnswerRefused(label + QStringLiteral(": com mais de uma data, informe a quantidade de cada uma."));
            } else {
                throw AnswerRefused(QStringLiteral("resposta desconhecida."));
            }
            out.append(a);
        }
        return out;
    }

    void post(const httplib::Request& req, httplib::Response& res)
    {
        const QString token = q8(req.matches[1]);
        // Checked before the lock, so a post from elsewhere does not wait for the database.
        if (!fromOurPage(req))
            return plain(res, 403);
        std::lock_guard<std::mutex> lock(database);
        const LinkInfo link = findLink(token);
        if (const int gone = goneStatus(link)) {
            limit.allow(client(req), kMissCost);
            return plain(res, gone);
        }
        if (!formTokenValid(link.id, q8(req.get_param_value(std8(kCsrfField)))))
            return plain(res, 400);
        // Declared outside the try so that the handlers below can pass it back to the form.
        FormValues typed;
        try {
            const QList<LineAnswer> answers = answersOf(req, linkLines(link.id), typed);
            recordAnswers(token, answers, config.recorded);
        } catch (const AnswerRefused& e) {
            // The link was valid at the check above but no longer when recording. Its state is
            // read again to choose the page, with 410 if that reading still calls it valid.
            if (e.gone()) {
                const int gone = goneStatus(findLink(token));
                return plain(res, gone ? gone : 410);
            }
            return showAnswerPage(res, link, 422, e.message(), typed, false);
        } catch (const db::DatabaseError& e) {
            // A rule of the database itself (an order the portal may not use, a lock that timed out).
            log(QStringLiteral("portal: resposta recusada pelo banco: %1").arg(e.message().simplified()));
            return showAnswerPage(res, link, 422, QStringLiteral("não foi possível registrar agora; tente de novo."), typed, false);
        }
        // With 303 the browser fetches the page by GET, so reloading it does not post the answer
        // twice. The ok parameter makes get show the confirmation.
        res.status = 303;
        res.set_header("Location", std8(base + QStringLiteral("/r/") + token + QStringLiteral("?ok=1")));
    }

    // The request as the log shows it: the token replaced by the start of its hash.
    QString loggedPath(const httplib::Request& req) const
    {
        static const QRegularExpression tokenPath(QStringLiteral("/r/([^/?]*)"));
        QString path = q8(req.path);
        const QRegularExpressionMatch m = tokenPath.match(path);
        if (m.hasMatch())
            path.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral("#") + tokenHash(m.captured(1)).left(8));
        return path;
    }

    void install()
    {
        // Routes are regular expressions, so the prefix is escaped; a dot in it would otherwise
        // match any character.
        const std::string prefix = std8(QRegularExpression::escape(base));
        http.set_payload_max_length(size_t(config.maxBodyBytes));
        // There are four worker threads, and the short timeouts keep a slow or idle connection
        // from holding one for long.
        http.set_read_timeout(5, 0);
        http.set_write_timeout(5, 0);
        http.set_keep_alive_max_count(20);
        http.set_keep_alive_timeout(5);
        // The server takes ownership of the queue and deletes it.
        http.new_task_queue = [] { return new httplib::ThreadPool(4); };
        // Runs ahead of the routes. The headers are set first so that a 429 carries them too, and
        // Handled ends the request there. A minute is enough to refill a bucket completely, since
        // burst equals the rate per minute.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            headers(res);
            if (!limit.allow(client(req))) {
                res.set_header("Retry-After", "60");
                plain(res, 429);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.Get(prefix + "/estilo.css", [](const httplib::Request&, httplib::Response& res) {
            const QByteArray css = stylesheet();
            res.set_content(css.constData(), size_t(css.size()), "text/css; charset=utf-8");
        });
        http.Get(prefix + "/r/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) { get(req, res); });
        http.Post(prefix + "/r/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) { post(req, res); });
        // Also called for error pages the handlers have already written, hence the test for an
        // empty body. What remains are the library's own errors, such as an unmatched path or an
        // oversized body; a 405 is shown as 404.
        http.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty())
                plain(res, res.status == 405 ? 404 : res.status);
        });
        http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            QString why;
            try {
                std::rethrow_exception(ep);
            } catch (const db::DatabaseError& e) {
                why = e.message();
            } catch (const std::exception& e) {
                why = QString::fromUtf8(e.what());
            } catch (...) {
                why = QStringLiteral("erro desconhecido");
            }
            // Uses loggedPath because the raw path contains the link's token.
            log(QStringLiteral("portal: falha em %1: %2").arg(loggedPath(req), why.simplified()));
            headers(res);
            plain(res, 500);
        });
        http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            log(QStringLiteral("%1 %2 %3 %4 %5 %6B")
                    .arg(db::now().toString(Qt::ISODate), q8(client(req)), q8(req.method), loggedPath(req))
                    .arg(res.status)
                    .arg(res.body.size()));
        });
    }
};

PortalServer::PortalServer(ServerConfig config) : d(std::make_unique<Impl>(std::move(config)))
{
    // Throwing here, before install and bind, means a bad public address stops the start with no
    // port opened.
    const QString problem = publicUrlProblem(d->config.publicUrl);
    if (!problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    d->install();
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares the type.
PortalServer::~PortalServer() = default;

int PortalServer::bind()
{
    const std::string host = std8(d->config.host);
    // Both branches report failure as a value that is not positive, which the single test below
    // turns into the exception.
    const int port = d->config.port == 0 ? d->http.bind_to_any_port(host) : (d->http.bind_to_port(host, d->config.port) ? d->config.port : -1);
    if (port <= 0)
        throw std::runtime_error(QStringLiteral("não foi possível escutar em %1:%2").arg(d->config.host).arg(d->config.port).toStdString());
    return port;
}

void PortalServer::run() { d->http.listen_after_bind(); }

void PortalServer::stop() { d->http.stop(); }

} // namespace portal
