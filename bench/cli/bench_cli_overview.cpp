// bench_cli_overview [--rounds N] DB...
// followup-cli overview (csv, user COMPRADOR, no filter) as a whole process, against the sqlite3 shell
// running overview-reference.sql, which computes the same rows in plain SQL. Both run alternately on each
// database; the CPU time of each process (user + system: the machine is shared) is compared per round and
// the min / median of the ratios printed. The first run of each side checks that both give the same rows.
// With several databases the growth from the first to each other one is printed beside the growth in orders.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What one child process cost. The ratios and growth figures are built from cpu, since wall also
// counts the time spent waiting for a processor on a shared machine.
struct Run {
    double cpu = 0;    // seconds, user + system
    double wall = 0;   // seconds
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The monotonic clock is not moved by changes to the system time, so the difference of two
// readings is a true duration.
double wallNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs argv with stdin from inPath (or /dev/null) and stdout to outPath.
Run run(const std::vector<QByteArray>& argv, const char* inPath, const char* outPath)
{
    // The pointers borrow the bytes held by argv, which outlives the call. The array is built
    // before fork, so the child only has to redirect its files and exec.
    std::vector<char*> args;
    for (const QByteArray& a : argv)
        args.push_back(const_cast<char*>(a.constData()));
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    const double start = wallNow();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inPath ? inPath : "/dev/null", O_RDONLY);
        const int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit leaves without flushing the stdio buffers copied from the parent, which would
        // otherwise print its pending text twice. The 127 reaches the parent as a failed run.
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        // A name without a slash, such as sqlite3, is looked up in PATH; this returns only when
        // the program could not be started.
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage use{};
    // wait4 gives the usage of this one child, where getrusage(RUSAGE_CHILDREN) would add up all
    // the children waited for so far.
    wait4(pid, &status, 0, &use);
    Run r;
    r.wall = wallNow() - start;
    r.cpu = seconds(use.ru_utime) + seconds(use.ru_stime);
    // A process that failed early would look very fast, so the whole benchmark ends here instead
    // of recording its time.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", args[0], status);
        std::exit(1);
    }
    return r;
}

// CSV lines split into fields (quotes understood), header first, data rows sorted.
QList<QStringList> readCsv(const char* path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QByteArray& rawLine : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields;
        QString cur;
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                // Inside quotes a doubled quote stands for one: "a ""b"" c" gives a "b" c. The
                // extra ++i skips the second of the pair.
                if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
                    cur += c, ++i;
                else if (c == QLatin1Char('"'))
                    quoted = false;
                else
                    cur += c;
            } else if (c == QLatin1Char('"')) {
                quoted = true;
            } else if (c == QLatin1Char(',')) {
                fields << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        // The last field has no comma after it, so it is added here; a line ending in a comma thus
        // gets an empty last field.
        fields << cur;
        rows << fields;
    }
    // Sorting by the number in the first column makes the comparison independent of the order in
    // which each side prints its rows. The header stays at index 0.
    if (rows.size() > 1)
        std::sort(rows.begin() + 1, rows.end(), [](const QStringList& a, const QStringList& b) {
            return a.value(0).toLongLong() < b.value(0).toLongLong();
        });
    return rows;
}

// Numbers are compared by value, so 1.5 and 1.50 agree. The tolerance is relative above 1 and
// absolute below: 2000000 may differ by 2, 0.5 by 0.000001. An empty field is not a number, so it
// equals only another empty field, not 0.
bool sameField(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(x));
    return a == b;
}

bool sameRows(const char* ours, const char* reference, int& rowCount)
{
    const QList<QStringList> a = readCsv(ours), b = readCsv(reference);
    rowCount = int(a.size()) - 1;
    // Two empty outputs count as a difference, not as agreement.
    if (a.size() != b.size() || a.isEmpty()) {
        std::printf("  rows differ in number: %lld vs %lld\n", qint64(a.size()), qint64(b.size()));
        return false;
    }
    // Data starts at row 1; row 0 only supplies the column name for the message.
    for (int r = 1; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (int c = 0; c < a[r].size(); ++c)
            if (!sameField(a[r][c], b[r][c])) {
                std::printf("  row %d column %s differs: '%s' vs '%s'\n", r, qPrintable(a[0].value(c)),
                            qPrintable(a[r][c]), qPrintable(b[r][c]));
                return false;
            }
    }
    return true;
}

// Takes a copy because sorting would break the round order of the caller's vector. With an even
// count it returns the upper middle value: of 4 values, the third.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

qint64 orderCount(const QByteArray& db)
{
    const char* out = "/tmp/bench_cli_overview.count";
    // The shell prints just the number and a line end, which is trimmed before the conversion.
    run({"sqlite3", db, "SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA"}, nullptr, out);
    QFile f(QString::fromLatin1(out));
    f.open(QIODevice::ReadOnly);
    return f.readAll().trimmed().toLongLong();
}

// The figures of one database; index i of the three vectors belongs to the same round.
struct Result {
    QByteArray db;
    qint64 orders = 0;
    std::vector<double> ours, reference, ratio;
};

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    std::vector<QByteArray> dbs;
    for (int i = 1; i < argc; ++i) {
        // Text that is not a number gives 0 and is raised to 1, so there is at least one timed
        // round.
        if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            dbs.push_back(argv[i]);
    }
    if (dbs.empty()) {
        std::fprintf(stderr, "usage: bench_cli_overview [--rounds N] DB...\n"
                             "(make databases with: followup-cli demo-db --out FILE --scale N)\n");
        return 2;
    }
    const char* oursOut = "/tmp/bench_cli_overview.ours.csv";
    const char* refOut = "/tmp/bench_cli_overview.reference.csv";
    std::vector<Result> results;
    bool allSame = true;
    for (const QByteArray& db : dbs) {
        Result res;
        res.db = db;
        res.orders = orderCount(db);
        const std::vector<QByteArray> cli = {FOLLOWUP_CLI_PATH, "overview", "--db", db, "--user", "COMPRADOR",
                                             "--format", "csv"};
        // The script arrives on stdin. With -bail the shell stops at the first SQL error with a
        // failing exit status, which ends the benchmark in run().
        const std::vector<QByteArray> ref = {"sqlite3", "-bail", db};
        // Untimed first runs: the file into the OS cache for both, and the check that the rows agree.
        run(cli, nullptr, oursOut);
        run(ref, REFERENCE_SQL_PATH, refOut);
        int rows = 0;
        const bool same = sameRows(oursOut, refOut, rows);
        // A mismatch does not stop the timing of this or later databases; it is kept for the exit
        // status.
        allSame = allSame && same;
        std::printf("%s: %lld orders, %d suppliers, rows %s\n", db.constData(), res.orders, rows,
                    same ? "identical" : "DIFFER");
        for (int r = 0; r < rounds; ++r) {
            // Timed output goes to /dev/null, so writing a result file is not part of the
            // measurement.
            const Run a = run(cli, nullptr, "/dev/null");
            const Run b = run(ref, REFERENCE_SQL_PATH, "/dev/null");
            res.ours.push_back(a.cpu);
            res.reference.push_back(b.cpu);
            // Both runs of a round are neighbours in time, so a busy spell tends to slow both and
            // partly cancels out in their ratio.
            res.ratio.push_back(a.cpu / b.cpu);
        }
        std::printf("  followup-cli overview: %7.3f / %7.3f s CPU (best / median)\n", best(res.ours), median(res.ours));
        std::printf("  sqlite3 plain SQL:     %7.3f / %7.3f s CPU\n", best(res.reference), median(res.reference));
        std::printf("  ratio ours / plain SQL: %5.2f / %5.2f (min / median of %d rounds)\n", best(res.ratio),
                    median(res.ratio), rounds);
        results.push_back(std::move(res));
    }
    // The first database on the command line is the base of each comparison; with a single one
    // nothing is printed.
    for (size_t i = 1; i < results.size(); ++i) {
        const Result& a = results[0];
        const Result& b = results[i];
        // If orders grow from 1000 to 10000 (10.0x) and the median CPU time from 0.2 to 0.6 s
        // (3.0x), the cost grows more slowly than the data.
        std::printf("growth %s -> %s: orders %.1fx, followup-cli %.1fx (best %.1fx), plain SQL %.1fx\n",
                    a.db.constData(), b.db.constData(), double(b.orders) / double(a.orders),
                    median(b.ours) / median(a.ours), best(b.ours) / best(a.ours),
                    median(b.reference) / median(a.reference));
    }
    return allSame ? 0 : 1;
}
