// followup-cli demo-db as a user runs it: bad options give one clear line and a failure status.
#include "SqlHelpers.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts the command-line program as a child process and judges it from outside, by exit status,
// error output and the files it leaves. One test feeds it a table of bad invocations, the other
// makes a real demo database and reads the recorded options back with SQL.
struct CliResult {
    int status;
    QString err;
};

CliResult cli(const QStringList& args)
{
    QProcess p;
    // The program path is a string literal macro set by the build. Arguments go over as a list,
    // with no shell to split or quote them.
    p.start(QStringLiteral(FOLLOWUP_CLI), args);
    p.waitForFinished(120000);
    // An exit code means nothing after a crash, so that case becomes -1 and cannot pass for
    // success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

TEST(FollowupCli, badInvocationsFailWithOneLine)
{
    QTemporaryDir dir;
    // Lies in an existing folder, so in the cases that use it the other option alone is at fault.
    const QString out = dir.filePath(QStringLiteral("x.db"));
    const struct {
        QStringList args;
        // A fragment of the message in UTF-8, as some contain accents; it is decoded before the
        // comparison. The date 31/02/2025 is well formed but does not exist, so checking the
        // format alone would let it through.
        const char* expected;
    } cases[] = {
        {{QStringLiteral("nada")}, "comando desconhecido"},
        {{QStringLiteral("demo-db")}, "--out"},
        {{QStringLiteral("demo-db"), QStringLiteral("--out")}, "falta o valor"},
        {{QStringLiteral("demo-db"), QStringLiteral("--out"), out, QStringLiteral("--scale"), QStringLiteral("abc")}, "--scale"},
        {{QStringLiteral("demo-db"), QStringLiteral("--out"), out, QStringLiteral("--scale"), QStringLiteral("0")}, "--scale"},
        {{QStringLiteral("demo-db"), QStringLiteral("--out"), out, QStringLiteral("--seed"), QStringLiteral("-3")}, "--seed"},
        {{QStringLiteral("demo-db"), QStringLiteral("--out"), out, QStringLiteral("--today"), QStringLiteral("31/02/2025")}, "--today"},
        {{QStringLiteral("demo-db"), QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("2")}, "--size"},
        {{QStringLiteral("demo-db"), QStringLiteral("--out"), dir.filePath(QStringLiteral("no/x.db"))}, "não existe"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        const QString all = c.args.join(QLatin1Char(' '));
        EXPECT_NE(r.status, 0) << all.toStdString();
        // Exactly one line break: a usage text after the message would fail here.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << all.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.expected))) << all.toStdString() << ": " << r.err.toStdString();
    }
    // Several cases name this same file, so one check at the end covers them all.
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(FollowupCli, demoDbWritesTheDatabaseAndReportsProgress)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("demo.db"));
    const CliResult r = cli({QStringLiteral("demo-db"), QStringLiteral("--out"), out, QStringLiteral("--seed"),
                       QStringLiteral("3"), QStringLiteral("--today"), QStringLiteral("01/03/2025")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Progress goes to the error stream, which is therefore not empty on success either.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Ordens de compra")));
    erpdbtest::Connection db(out);
    // The seed and the reference date are stored as text in the database, the date with the day
    // first.
    EXPECT_EQ(db.text("SELECT VALOR FROM ERPDB_META WHERE NOME = 'DEMO_DATA_REFERENCIA'"), "01/03/2025");
    EXPECT_EQ(db.text("SELECT VALOR FROM ERPDB_META WHERE NOME = 'DEMO_SEMENTE'"), "3");
}

} // namespace
