// Fetching a large result through Query versus stepping the same translated statement with the raw
// SQLite C API, in the same run; and the cost of reopening a statement text already seen versus a new one.
//   bench_db_fetch [rows] [rounds]   (default 1000000 rows, 5 warm rounds; more rounds on a busy machine)
#include "platform/db/Database.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Query.h"
#include "platform/db/oracle/Translator.h"
#include <QDateTime>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>
#include <sqlite3.h>

namespace {

// CPU time of this thread: the machine is shared, so wall-clock time would measure the neighbours.
struct CpuTimer {
    qint64 start = now();
    static qint64 now()
    {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 nsecsElapsed() const { return now() - start; }
    void restart() { start = now(); }
};

const char* kSelect = "SELECT c0, c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM bench";
enum Kind { Int, Real, Text, Date };
const Kind kKinds[10] = {Int, Real, Text, Date, Int, Real, Text, Date, Real, Text};

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void makeData(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    const QString sql = QStringLiteral(
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE bench (c0 INTEGER, c1 REAL, c2 TEXT, c3 DATE, c4 INTEGER, c5 REAL, c6 VARCHAR2(40),"
        " c7 DATE, c8 NUMBER, c9 VARCHAR2(60));"
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1)"
        " INSERT INTO bench SELECT n, n * 1.25, 'Fornecedor ' || n, 44000 + (n % 900) + (n % 24) / 24.0,"
        " n % 97, n / 7.0, 'Material ' || (n % 5000), 45000 + (n % 300), (n % 1000) * 0.01,"
        " CASE WHEN n % 10 = 0 THEN NULL ELSE 'Observacao da ordem ' || n END FROM s;"
        "CREATE INDEX bench_c0 ON bench (c0);")
                            .arg(rows);
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Our stack: every value read through its field the way screens read them. The time includes closing
// the query and freeing its rows, which the raw reference pays too. Forward only, as output written once
// reads: the rows passed are let go instead of kept.
double viaQuery(double& checksum, bool forwardOnly = false)
{
    CpuTimer t;
    double sum = 0;
    qint64 chars = 0;
    {
        db::Query q;
        q.setForwardOnly(forwardOnly);
        q.setSql(QString::fromLatin1(kSelect));
        q.open();
        db::Field* f[10];
        for (int i = 0; i < 10; ++i)
            f[i] = &q.field(i);
        for (; !q.eof(); q.next()) {
            for (int i = 0; i < 10; ++i) {
                switch (kKinds[i]) {
                case Int:
                case Real: sum += f[i]->asFloat(); break;
                case Text: chars += f[i]->asString().size(); break;
                case Date: sum += f[i]->asDateTime().date().day(); break;
                }
            }
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    checksum = sum + double(chars);
    return ms;
}

// The reference: the same translated text stepped with sqlite3_column_*. With toQt the values are also
// turned into the Qt types a screen ends up with (QString, QDateTime, through the same date cache the
// query uses), as a second, fairer reference.
double viaRawApi(const QString& path, bool toQt, double& checksum)
{
    const QByteArray translated = db::oracle::translateForSqlite(QString::fromLatin1(kSelect))->sql.toUtf8();
    CpuTimer t;
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, translated.constData(), -1, &st, nullptr), db);
    double sum = 0;
    qint64 chars = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < 10; ++i) {
            switch (kKinds[i]) {
            case Int: sum += double(sqlite3_column_int64(st, i)); break;
            case Real: sum += sqlite3_column_double(st, i); break;
            case Text: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                const int n = sqlite3_column_bytes(st, i);
                chars += toQt ? QString::fromUtf8(p, n).size() : n;
                break;
            }
            case Date: {
                const double d = sqlite3_column_double(st, i);
                sum += toQt ? db::cachedFromDayNumber(d).date().day() : d;
                break;
            }
            }
        }
    }
    check(rc, db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    checksum = sum + double(chars);
    return ms;
}

// Resident memory grown by holding every fetched row of the result, per row.
void memoryPerRow(int rows)
{
    auto residentBytes = [] {
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        return double(resident) * 4096.0;
    };
    malloc_trim(0);   // what earlier rounds freed must not be counted as reused
    const double before = residentBytes();
    db::Query q;
    q.setSql(QString::fromLatin1(kSelect));
    q.open();
    q.recordCount();
    const double after = residentBytes();
    std::printf("memory held per fetched row:    %8.0f bytes\n", (after - before) / rows);
}

void reopenCost()
{
    const int loops = 2000;
    const QString base = QStringLiteral("SELECT c0, c2, c3 FROM bench WHERE c0 = :k AND c6 LIKE :m /* %1 */");
    auto openClose = [&](bool sameText) {
        db::Query q;
        CpuTimer t;
        for (int i = 0; i < loops; ++i) {
            q.setSql(base.arg(sameText ? 0 : i + 1000000));
            q.paramByName(QStringLiteral("k")).setAsFloat(i + 1);
            q.paramByName(QStringLiteral("m")).setAsString(QStringLiteral("Material%"));
            q.open();
            q.close();
        }
        return double(t.nsecsElapsed()) / 1e3 / loops;
    };
    openClose(true);   // warm
    const double cached = openClose(true);
    const double fresh = openClose(false);
    CpuTimer t;
    for (int i = 0; i < loops; ++i)
        db::oracle::translateForSqlite(base.arg(i + 2000000));
    const double translate = double(t.nsecsElapsed()) / 1e3 / loops;
    std::printf("reopen, text already seen:      %8.1f us per open/close\n", cached);
    std::printf("reopen, new text each time:     %8.1f us per open/close\n", fresh);
    std::printf("first translation alone:        %8.1f us per text\n", translate);
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs do: with TZ unset each local date conversion re-reads the zone files.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    std::printf("building %d rows x 10 columns...\n", rows);
    makeData(path, rows);

    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path});
    database.open();

    double c1 = 0, c2 = 0, c3 = 0;
    viaRawApi(path, false, c1);   // the file into the OS cache, for both sides alike
    // Cold: the first fetch of each kind in this process (empty date cache, fresh heap).
    const double oursCold = viaQuery(c3);
    const double rawQtCold = viaRawApi(path, true, c2);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> raw, rawQt, ours, forward;
    double c4 = 0;
    for (int round = 0; round < rounds; ++round) {
        raw.push_back(viaRawApi(path, false, c1));
        rawQt.push_back(viaRawApi(path, true, c2));
        ours.push_back(viaQuery(c3));
        forward.push_back(viaQuery(c4, true));
    }
    if (c4 != c3)
        std::printf("warning: forward-only checksum differs (%f vs %f)\n", c4, c3);
    if (c2 != c3)
        std::printf("warning: checksums differ (%f vs %f)\n", c2, c3);
    auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> ratioC, ratioQt, ratioForward;
    for (int i = 0; i < rounds; ++i) {
        ratioC.push_back(ours[size_t(i)] / raw[size_t(i)]);
        ratioQt.push_back(ours[size_t(i)] / rawQt[size_t(i)]);
        ratioForward.push_back(forward[size_t(i)] / rawQt[size_t(i)]);
    }
    std::printf("fetch %d rows, %d warm rounds (thread CPU time, best / median):\n", rows, rounds);
    std::printf("raw C API, C values:            %8.1f / %8.1f ms\n", best(raw), median(raw));
    std::printf("raw C API, Qt values:           %8.1f / %8.1f ms\n", best(rawQt), median(rawQt));
    std::printf("Query + fields (with close):    %8.1f / %8.1f ms\n", best(ours), median(ours));
    std::printf("cold, first in process:  Query %8.1f ms, raw Qt values %8.1f ms\n", oursCold, rawQtCold);
    std::printf("ratio Query / raw C values:     %8.2f / %8.2f (min / median per round)\n", best(ratioC),
                median(ratioC));
    std::printf("ratio Query / raw Qt values:    %8.2f / %8.2f (min / median per round)\n", best(ratioQt),
                median(ratioQt));
    std::printf("ratio cold Query / cold raw Qt: %8.2f\n", oursCold / rawQtCold);
    std::printf("Query forward only:             %8.1f / %8.1f ms, ratio to raw Qt values %.2f / %.2f\n", best(forward),
                median(forward), best(ratioForward), median(ratioForward));
    memoryPerRow(rows);
    reopenCost();
    return 0;
}
