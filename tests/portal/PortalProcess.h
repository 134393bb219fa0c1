#pragma once
// `followup-cli portal` run for a test on a free port of 127.0.0.1 with the fixture's clock, and an HTTP
// client for it. The portal's log (stderr) is kept for the checks.
#include "tests/mail/SmtpPeer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>
#include <memory>

#ifndef FOLLOWUP_CLI
#error "FOLLOWUP_CLI must name the followup-cli program"
#endif

namespace portaltest {

inline const QByteArray kFixtureNow = QByteArrayLiteral("15/06/2025 12:00:00");

class PortalProcess {
public:
    ~PortalProcess() { stop(); }

    // Starts it on the database as COMPRADOR; public address http://127.0.0.1:PORT.
    bool start(const QString& database)
    {
        port_ = smtptest::closedPort();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLLOWUP_NOW"), QString::fromLatin1(kFixtureNow));
        proc_.setProcessEnvironment(env);
        proc_.start(QStringLiteral(FOLLOWUP_CLI), {"portal", "--db", database, "--user", "COMPRADOR", "--listen",
                                                   QStringLiteral("127.0.0.1:%1").arg(port_), "--public-url", publicUrl()});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (proc_.canReadLine() || proc_.waitForReadyRead(200))
                if (proc_.readLine().startsWith("portal ouvindo"))
                    return true;
            if (proc_.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // SIGTERM, as a service manager stops it; returns the log.
    QString stop()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            if (!proc_.waitForFinished(15000)) {
                proc_.kill();
                proc_.waitForFinished(5000);
            }
            log_ += QString::fromUtf8(proc_.readAllStandardError());
        }
        return log_;
    }
    int exitCode() const { return proc_.exitCode(); }

    QString publicUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    std::unique_ptr<httplib::Client> client() const
    {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
        c->set_read_timeout(30, 0);
        return c;
    }

private:
    QProcess proc_;
    int port_ = 0;
    QString log_;
};

inline QString pathOf(const QString& url) { return url.mid(url.indexOf(QLatin1String("/r/"))); }

// The CSRF field of an answer page.
inline QString csrfOf(const std::string& page)
{
    static const QRegularExpression field(QStringLiteral("name=\"csrf\" value=\"([^\"]+)\""));
    return field.match(QString::fromStdString(page)).captured(1);
}

inline std::string formBody(const QList<std::pair<QString, QString>>& fields)
{
    QByteArrayList parts;
    for (const auto& [name, value] : fields)
        parts << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return parts.join('&').toStdString();
}

} // namespace portaltest
