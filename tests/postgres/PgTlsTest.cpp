// Connections over TLS: a server of its own (scripts/pg-server with a certificate made here by openssl)
// listening on 127.0.0.1 only; the session is encrypted when the server is checked against the CA file the
// connection names, and a server whose certificate comes from another authority is refused, saying why.
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/postgres/PostgresDriver.h"
#include "tests/common/PgTestServer.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a throwaway certificate chain, starts a TLS server with it and opens connections that
// must either be encrypted or be refused. The suite set-up runs once and hands its results on
// through static members: dir holds the certificates and the server's URL file, and tcpUrl is
// filled in only once the server has answered. An empty tcpUrl is therefore how a failed set-up
// reaches SetUp, which fails the test there. The commands go through one helper that records a
// test failure, with the program's error output, when a command does not finish in two minutes or
// exits with anything but 0.
bool run(const QString& program, const QStringList& args, const QString& dir, const QStringList& env = {})
{
    QProcess p;
    p.setWorkingDirectory(dir);
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Only the first '=' separates name from value: "A=b=c" sets A to "b=c", so a path
        // containing '=' arrives whole.
        for (const QString& kv : env)
            e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(e);
    }
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

class PgTls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This run has no server programs when the shared server did not start either.
        if (pgtest::serverUrl().isEmpty())
            return;
        dir = new QTemporaryDir;
        const QString d = dir->path();
        const QString openssl = QStringLiteral("openssl");
        // Makes a self-signed authority, name.crt with its key name.key, in the temporary
        // directory.
        auto ca = [&](const QString& name) {
            return run(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
                                 "-keyout", name + ".key", "-out", name + ".crt"}, d);
        };
        // verify-full also compares the host in the URL with the certificate, so the certificate
        // has to carry the address 127.0.0.1.
        QFile ext(dir->filePath(QStringLiteral("ext.cnf")));
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0)
            return;
        // Closing writes out the buffered text before openssl reads the file.
        ext.close();
        // The chain stops at the first command that fails, and its order matters: the authority
        // and the request must exist before the signing, and the signed certificate before the
        // server starts. "outra" signs nothing; it exists to be the wrong authority.
        const bool made = ca(QStringLiteral("ca")) && ca(QStringLiteral("outra"))
                          && run(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
                                           "-out", "server.csr"}, d)
                          && run(openssl, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                                           "-days", "2", "-extfile", "ext.cnf", "-out", "server.crt"}, d)
                          && run(QStringLiteral(FOLLOWUP_PG_SERVER), {"start", dir->filePath(QStringLiteral("url"))}, d,
                                 {QStringLiteral("FOLLOWUP_PG_TLS_DIR=") + d});
        QFile url(dir->filePath(QStringLiteral("url")));
        if (!made || !url.open(QIODevice::ReadOnly))
            return;
        socketUrl = QString::fromUtf8(url.readAll()).trimmed();
        // Takes what lies between "port=" and the next '&': "port=5433&x=y" gives 5433.
        const QString port = socketUrl.section(QStringLiteral("port="), 1).section(u'&', 0, 0);
        tcpUrl = QStringLiteral("postgresql://127.0.0.1:%1/postgres").arg(port);
        try {
            pgtest::exec(socketUrl, QStringLiteral("CREATE ROLE maria LOGIN PASSWORD 'senha-da-maria'"));
            // The first connection, as the owner, installs the Oracle built-ins.
            db::findDriver(QStringLiteral("POSTGRESQL"))->open({QStringLiteral("SERVER NAME=") + socketUrl});
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            // With no address left, SetUp fails each test instead of letting it run against a
            // half-prepared server.
            tcpUrl.clear();
        }
    }
    static void TearDownTestSuite()
    {
        // The URL file is there only if the start got far enough to write it. The stop command
        // needs that file, so it runs before the directory is deleted.
        if (dir && QFile::exists(dir->filePath(QStringLiteral("url"))))
            QProcess::execute(QStringLiteral(FOLLOWUP_PG_SERVER), {QStringLiteral("stop"), dir->filePath(QStringLiteral("url"))});
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        // The skip comes first, so that a machine without the server programs does not count as a
        // failure.
        if (pgtest::serverUrl().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server in this run (server programs not installed)";
        ASSERT_FALSE(tcpUrl.isEmpty()) << "the TLS server did not start";
    }
    static std::unique_ptr<db::Connection> open(const QString& url, const QStringList& extra = {})
    {
        return db::findDriver(QStringLiteral("POSTGRESQL"))
            ->open(QStringList{QStringLiteral("SERVER NAME=") + url, QStringLiteral("USER NAME=MARIA"),
                               QStringLiteral("PASSWORD=senha-da-maria")}
                   + extra);
    }
    static QString caFile(const char* name) { return dir->filePath(QString::fromLatin1(name) + QStringLiteral(".crt")); }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString socketUrl, tcpUrl;
};

TEST_F(PgTls, EncryptedWithAServerTheCaFileVouchesForRefusedOtherwise)
{
    struct Way {
        const char* name;
        QString url;
        QStringList params;
        QByteArray env;
    };
    const Way ways[] = {
        {"the connection's CA file", tcpUrl, {QStringLiteral("SSL CA FILE=") + caFile("ca")}, {}},
        {"the environment's CA file", tcpUrl, {}, caFile("ca").toLocal8Bit()},
        {"libpq's own options in the URL", tcpUrl + QStringLiteral("?sslmode=verify-full&sslrootcert=") + caFile("ca"), {}, {}},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // Set again on every pass, so the second way's file does not carry over to the third.
        qputenv("FOLLOWUP_DB_SSL_CA_FILE", w.env);
        std::unique_ptr<db::Connection> c;
        try {
            c = open(w.url, w.params);
        } catch (const db::DatabaseError& e) {
            ADD_FAILURE() << e.what();
            // A way that fails is recorded and the remaining ones are still tried.
            continue;
        }
        EXPECT_EQ(PQsslInUse(db::postgres::nativeHandle(*c)), 1);
        // Compares only the prefix, so TLSv1.2 and TLSv1.3 both pass.
        EXPECT_EQ(QString::fromUtf8(PQsslAttribute(db::postgres::nativeHandle(*c), "protocol")).left(4), QStringLiteral("TLSv"));
        // The checks above are the client's view; this asks the server about the same session.
        auto st = c->prepare(QStringLiteral("SELECT SSL FROM PG_STAT_SSL WHERE PID = PG_BACKEND_PID()"));
        ASSERT_TRUE(st->step());
        EXPECT_TRUE(st->value(0, db::FieldType::Boolean).toBool());
    }
    // From here on only the connection's own parameter names a CA file.
    qunsetenv("FOLLOWUP_DB_SSL_CA_FILE");

    // A server the CA file does not vouch for is refused, saying why.
    for (const QString& url : {tcpUrl, tcpUrl + QStringLiteral("?sslmode=verify-ca")}) {
        SCOPED_TRACE(url.toStdString());
        try {
            // A well-formed authority, but not the one that signed the server's certificate.
            open(url, {QStringLiteral("SSL CA FILE=") + caFile("outra")});
            ADD_FAILURE() << "connected to a server the CA file does not vouch for";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("não é de uma autoridade certificadora confiável"))) << e.what();
            EXPECT_TRUE(e.message().contains(caFile("outra"))) << e.what();
        }
    }
}

} // namespace
