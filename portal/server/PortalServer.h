#pragma once
// The supplier portal's HTTP front (cpp-httplib): GET and POST of "<prefix>/r/<token>", the stylesheet,
// and one plain page with 404/410 for anything that opens nothing. Meant to sit behind a reverse proxy
// that adds TLS; it listens on the loopback only. Every response carries the security headers; requests
// are limited in size and rate per client; forms carry a CSRF token and posts must come from the public
// address; one line per request is logged, without tokens or typed values. Database work runs one request
// at a time on the process's "Data_Base".
#include <QString>
#include <functional>
#include <memory>

#include "portal/SupplierAnswers.h"

namespace portal {

struct ServerConfig {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;                      // 0: any free port
    QString publicUrl;                 // https://host[/prefix]: links, the origin posts must come from
    QString trustedProxy;              // a peer whose X-Forwarded-For names the client
    int maxBodyBytes = 16 * 1024;
    int requestsPerMinute = 60;
    RecordedHook recorded;             // runs inside an answer's transaction for each new proposal
    std::function<void(const QString&)> log;
};

class PortalServer {
public:
    explicit PortalServer(ServerConfig config);
    ~PortalServer();
    // Binds the address; returns the port. Throws std::runtime_error when it cannot.
    int bind();
    // Serves until stop() (from any thread).
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace portal
