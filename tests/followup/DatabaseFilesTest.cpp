// Files that are not a follow-up database are refused by the command-line tool with one line naming the
// file, and keep every byte; only demo-db makes a database. A file nobody may write to is still read.
#include "FollowUpFixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

using namespace followuptest;

namespace {

struct Result {
    int exitCode = -1;
    QString out, err;
};

// asUser: run as the unprivileged user "nobody" when the tests run as root, who may write anywhere.
Result runCli(const QStringList& args, bool asUser = false)
{
    QProcess p;
    if (asUser && geteuid() == 0)
        p.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", FOLLOWUP_CLI} + args);
    else
        p.start(QStringLiteral(FOLLOWUP_CLI), args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class DatabaseFiles : public FollowUpFixture {
protected:
    // The fixture file with everything in the main file and no log beside it.
    QByteArray settledFixture()
    {
        db_->close();
        exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;"));
        return bytesOf(path_);
    }
    // A SQLite file of another program, in the classic journal mode.
    void foreignFile(const QString& path, const char* sql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        rawExec(raw, QString::fromLatin1(sql));
        sqlite3_close(raw);
    }
};

TEST_F(DatabaseFiles, filesThatAreNotOursAreRefusedUntouched)
{
    const QByteArray ours = settledFixture();
    QByteArray random(8192, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QString foreign = dir_.filePath(QStringLiteral("foreign.db"));
    foreignFile(foreign, "PRAGMA application_id = 1234; CREATE TABLE CLIENTES (ID INTEGER); INSERT INTO CLIENTES VALUES (1);");
    const QString noTables = dir_.filePath(QStringLiteral("notables.db"));
    foreignFile(noTables, "CREATE TABLE T (X); DROP TABLE T;");

    const struct {
        const char* name;
        QByteArray bytes;   // written unless the file was made above
    } cases[] = {
        {"empty.db", QByteArray()},
        {"random.db", random},
        {"text.db", QByteArray("SQLite format 2\nnot really\n")},
        {"truncated.db", ours.left(4096)},
        {"foreign.db", {}},
        {"notables.db", {}},
    };
    for (const auto& c : cases) {
        const QString file = dir_.filePath(QLatin1String(c.name));
        if (!QFile::exists(file))
            write(file, c.bytes);
        const QByteArray before = bytesOf(file);
        for (const QStringList& args :
             {QStringList{"overview", "--db", file, "--user", "COMPRADOR"},
              QStringList{"write-off", "--db", file, "--user", "COMPRADOR", "--order", "2025/1", "--justification", "x"}}) {
            const Result r = runCli(args);
            const std::string label = std::string(c.name) + " " + args.first().toStdString();
            EXPECT_EQ(r.exitCode, 1) << label;
            EXPECT_TRUE(r.out.isEmpty()) << label;
            EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << label << ": " << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(file)) << label << ": " << r.err.toStdString();
        }
        EXPECT_EQ(bytesOf(file), before) << c.name;
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal"))) << c.name;
    }
}

// An emptied database whose log still holds its pages, and files demo-db is pointed at, keep every byte.
TEST_F(DatabaseFiles, anEmptiedDatabaseWithItsLogAndFilesDemoDbWouldReplaceAreLeftAlone)
{
    const QByteArray ours = settledFixture();
    const QString emptied = dir_.filePath(QStringLiteral("emptied.db"));
    write(emptied, QByteArray());
    write(emptied + QStringLiteral("-wal"), ours);
    const Result r = runCli({"overview", "--db", emptied, "--user", "COMPRADOR"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(emptied + QStringLiteral("-wal"))) << r.err.toStdString();
    EXPECT_TRUE(bytesOf(emptied).isEmpty());
    EXPECT_EQ(bytesOf(emptied + QStringLiteral("-wal")), ours);

    const QString text = dir_.filePath(QStringLiteral("notas.txt"));
    write(text, "não é um banco\n");
    for (const QString& existing : {path_, text}) {
        const QByteArray before = bytesOf(existing);
        const Result demo = runCli({"demo-db", "--out", existing, "--seed", "1"});
        EXPECT_EQ(demo.exitCode, 1) << existing.toStdString();
        EXPECT_TRUE(demo.err.contains(existing)) << demo.err.toStdString();
        EXPECT_EQ(bytesOf(existing), before) << existing.toStdString();
    }
}

TEST_F(DatabaseFiles, aFileNobodyMayWriteIsReadButNotChanged)
{
    // Root writes anywhere: the case needs an unprivileged user who can reach the build.
    if (runCli({"--help"}, true).exitCode != 0)
        GTEST_SKIP() << "the command-line tool cannot be run as an unprivileged user here";
    const QByteArray before = settledFixture();
    const QString expected = runCli({"overview", "--db", path_, "--user", "COMPRADOR", "--format", "csv"}).out;
    ASSERT_FALSE(expected.isEmpty());
    // The file back in WAL mode, as the programs leave it, in a folder nobody may write to.
    exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
    const QByteArray walBytes = bytesOf(path_);
    ASSERT_NE(walBytes, before);
    const QString folder = dir_.filePath(QStringLiteral("ro"));
    const QString file = folder + QStringLiteral("/erp.db");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(path_, file));
    ::chmod(file.toUtf8().constData(), 0444);
    ::chmod(folder.toUtf8().constData(), 0555);
    ::chmod(dir_.path().toUtf8().constData(), 0755);

    const Result read = runCli({"overview", "--db", file, "--user", "COMPRADOR", "--format", "csv"}, true);
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out.toStdString(), expected.toStdString());
    const Result write = runCli({"write-off", "--db", file, "--user", "COMPRADOR", "--order", "2025/1", "--justification", "x"}, true);
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_EQ(write.err.count(QLatin1Char('\n')), 1) << write.err.toStdString();
    EXPECT_TRUE(write.err.contains(file)) << write.err.toStdString();
    EXPECT_EQ(bytesOf(file), walBytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("erp.db")});
    ::chmod(folder.toUtf8().constData(), 0755);
}

TEST_F(DatabaseFiles, demoDatabaseIsOwnerOnlyAndDeadRunsLeaveNothingBehind)
{
    const QString out = dir_.filePath(QStringLiteral("demo.db"));
    // A run killed long ago (no such process) and one still going (this test's own process).
    const QString dead = out + QStringLiteral(".building-999999999");
    const QString alive = out + QStringLiteral(".building-%1").arg(QCoreApplication::applicationPid());
    for (const QString& f : {dead, dead + QStringLiteral("-journal"), alive})
        write(f, "half-built");
    const Result r = runCli({"demo-db", "--out", out, "--seed", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_FALSE(QFile::exists(dead + QStringLiteral("-journal")));
    EXPECT_TRUE(QFile::exists(alive));
    struct stat st {};
    ASSERT_EQ(::stat(out.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The log and shared-memory files a connection makes take the database's permissions.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(out.toUtf8().constData(), &raw), SQLITE_OK);
    rawExec(raw, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    for (const char* suffix : {"-wal", "-shm"}) {
        ASSERT_EQ(::stat((out + QLatin1String(suffix)).toUtf8().constData(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
    sqlite3_close(raw);
}

} // namespace
