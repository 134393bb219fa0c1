/*
 * Runs an SMTP server as a child process and turns the files it leaves in a temporary folder into
 * Received values. A test makes a TestCertificate, passes its paths and the login through Config
 * to start(), and then points the mail code at port(), which stays 0 until start() has read the
 * number from the server's output. messages() reads the same folder afresh on each call, so it can
 * be asked again after further sends. closedPort() and SilentServer supply ports for the failure
 * cases, one refusing connections and one leaving clients waiting.
 */
#pragma once
// A real SMTP server for a test: Debian's aiosmtpd run by /usr/bin/python3 on a free port of 127.0.0.1,
// optionally with STARTTLS on a certificate made here with openssl and with a login. Messages it accepted
// are read back decoded (subject, body, attachments) from the files the server writes.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef SMTP_SERVER_SCRIPT
#error "SMTP_SERVER_SCRIPT must name tests/mail/smtp_server.py"
#endif

namespace smtptest {

// One accepted message, built by messages() from a JSON file and the .eml file beside it. A key
// absent from the JSON leaves an empty string, an empty list or false.
struct Received {
    QString mailFrom;
    QStringList rcptTos;
    QString from, to, cc, subject, body;
    struct File {
        QString name, type;
        QByteArray content;
    };
    QList<File> attachments;
    bool tls = false;
    bool authenticated = false;
    QByteArray raw;
};

// A certificate for "localhost" and 127.0.0.1, made fresh in a folder of the test.
struct TestCertificate {
    QString cert, key;
    // Fills in both paths before openssl runs, so they are set even on failure and only the return
    // value tells whether the files can be used. The folder must already exist.
    bool make(const QString& dir)
    {
        cert = dir + QStringLiteral("/cert.pem");
        key = dir + QStringLiteral("/key.pem");
        QProcess p;
        // -nodes leaves the key without a passphrase, so nothing prompts for one. The
        // subjectAltName lists the host name and the address, so a client that checks the peer's
        // name can connect by either.
        p.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                 "-out", cert, "-days", "2", "-subj", "/CN=localhost", "-addext",
                 "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        return p.waitForFinished(30000) && p.exitCode() == 0;
    }
};

class SmtpPeer {
public:
    // An aggregate filled by position, so the order of the fields matters to callers. An empty
    // string or a port of 0 leaves its option off the server's command line.
    struct Config {
        QString cert, key;          // STARTTLS required when set
        QString user, password;     // login required when set
        QString refuse;             // recipients containing this are refused
        int port = 0;               // 0: a free one
    };

    // Ends the server before the members are destroyed; out_ would otherwise be removed while the
    // process could still be writing into it.
    ~SmtpPeer() { stop(); }

    // Returns true only once the server has announced its port, so a caller may connect at once.
    // After false the process may still be running; stop() or the destructor ends it.
    bool start(const Config& c)
    {
        QStringList args{QStringLiteral(SMTP_SERVER_SCRIPT), "--out", out_.path()};
        if (!c.cert.isEmpty())
            args << "--cert" << c.cert << "--key" << c.key;
        if (!c.user.isEmpty())
            args << "--user" << c.user << "--password" << c.password;
        if (!c.refuse.isEmpty())
            args << "--refuse" << c.refuse;
        if (c.port)
            args << "--port" << QString::number(c.port);
        // Sends the server's errors to the test's own stderr and keeps stdout apart for the PORT
        // line read below.
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(QStringLiteral("/usr/bin/python3"), args);
        if (!proc_.waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            // Lines already buffered are taken first, since waiting for new data would ignore
            // them. Other lines are dropped: "PORT 40123" gives 40123.
            if (proc_.canReadLine() || proc_.waitForReadyRead(500)) {
                const QByteArray line = proc_.readLine().trimmed();
                if (line.startsWith("PORT ")) {
                    port_ = line.mid(5).toInt();
                    return true;
                }
            }
            // A server that died early ends the wait now instead of after 20 seconds.
            if (proc_.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    void stop()
    {
        if (proc_.state() == QProcess::NotRunning)
            return;
        // End of input on stdin comes first, with 10 seconds for the server to leave by itself;
        // kill() is the last resort.
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(10000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

    int port() const { return port_; }

    QList<Received> messages() const
    {
        QList<Received> list;
        const QDir d(out_.path());
        // Sorted by file name, which fixes the order in which tests index the result.
        for (const QString& name : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile f(d.filePath(name));
            f.open(QIODevice::ReadOnly);
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            Received r;
            r.mailFrom = o.value("mail_from").toString();
            for (const auto& v : o.value("rcpt_tos").toArray())
                r.rcptTos << v.toString();
            r.from = o.value("from").toString();
            r.to = o.value("to").toString();
            r.cc = o.value("cc").toString();
            r.subject = o.value("subject").toString();
            r.body = o.value("body").toString();
            r.tls = o.value("tls").toBool();
            r.authenticated = o.value("authenticated").toBool();
            for (const auto& v : o.value("attachments").toArray()) {
                const QJsonObject a = v.toObject();
                r.attachments.append({a.value("name").toString(), a.value("type").toString(),
                                      QByteArray::fromBase64(a.value("content").toString().toLatin1())});
            }
            QFile raw(d.filePath(QString(name).replace(QStringLiteral(".json"), QStringLiteral(".eml"))));
            raw.open(QIODevice::ReadOnly);
            r.raw = raw.readAll();
            list.append(r);
        }
        return list;
    }

private:
    QProcess proc_;
    QTemporaryDir out_;
    int port_ = 0;
};

// A port on 127.0.0.1 that nobody listens on (bound, then released).
inline int closedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port makes bind() pick a free one, and getsockname() then writes the chosen
    // number back into the same struct.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// A server that takes connections into its backlog and never says a word.
class SilentServer {
public:
    // Never calls accept(): the kernel completes the handshake, so a client connects and then
    // waits for a greeting until its own timeout ends the wait.
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace smtptest
