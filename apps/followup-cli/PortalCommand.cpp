// followup-cli portal: serves the suppliers' answer pages (links sent with the pending-orders e-mail)
// on the loopback, for a reverse proxy with TLS in front; records its public address so that messages
// carry links. Runs until SIGINT or SIGTERM.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/SupplierProposals.h"
#include "platform/db/Database.h"
#include "portal/SupplierLinks.h"
#include "portal/server/PortalServer.h"

#include <QRegularExpression>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

void logLine(const QString& line)
{
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

int run(const QStringList& args)
{
    const cli::Options opts(args, {"db", "user", "listen", "public-url", "trusted-proxy"});
    const QString listen = opts.required(QStringLiteral("listen"));
    const int colon = int(listen.lastIndexOf(QLatin1Char(':')));
    bool portOk = false;
    const int port = listen.mid(colon + 1).toInt(&portOk);
    QString host = listen.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (colon <= 0 || !portOk || port < 0 || port > 65535)
        throw cli::UsageError(QStringLiteral("--listen deve ser ENDEREÇO:PORTA: %1").arg(listen));
    // The portal speaks plain HTTP: only a proxy on this machine may reach it.
    static const QRegularExpression loopback(QStringLiteral("^(127\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}|::1)$"));
    if (!loopback.match(host).hasMatch())
        throw cli::UsageError(QStringLiteral("o portal só escuta em 127.0.0.1 ou ::1 (publique-o por um proxy reverso com TLS): %1").arg(host));
    const QString publicUrl = opts.required(QStringLiteral("public-url"));
    const QString problem = portal::publicUrlProblem(publicUrl);
    if (!problem.isEmpty())
        throw cli::UsageError(problem);

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    portal::recordPublicUrl(publicUrl);

    // SIGINT and SIGTERM are taken by one thread, which stops the server; the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    portal::ServerConfig config;
    config.host = host;
    config.port = port;
    config.publicUrl = publicUrl;
    config.trustedProxy = opts.text(QStringLiteral("trusted-proxy"));
    config.recorded = followup::acceptConfirmationIfAllowed;
    config.log = logLine;
    portal::PortalServer server(config);
    const int bound = server.bind();
    QTextStream(stdout) << QStringLiteral("portal ouvindo em http://%1:%2/ (endereço público %3)\n")
                               .arg(host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
                               .arg(bound)
                               .arg(publicUrl)
                        << Qt::flush;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.run();
    // Wakes the waiter when the server ended by itself.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    logLine(QStringLiteral("portal encerrado"));
    return 0;
}

const bool registered = cli::registerCommand(
    {"portal", "atende as páginas em que os fornecedores respondem pelos itens pendentes",
     "--db ARQUIVO --user NOME --listen 127.0.0.1:PORTA --public-url https://... [--trusted-proxy ENDEREÇO]", run});

} // namespace
