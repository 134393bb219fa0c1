// Time and size of generating demo databases, with a reference measured in the same run: inserting the
// same number of rows (ten columns, prepared statement, one transaction, same pragmas) into one bare table.
// The ratio says how much the generator's realism (many tables, secondary indexes, ANALYZE) costs.
//
//   bench_erpdb_demo [--scale N]... [--out-dir DIR]
// Without --scale it runs 10 and 100. With --out-dir the databases stay there as scaleN.db (benchmarks of
// the other parts use /work/bench-data); otherwise they are written to a temporary folder and removed.
#include "platform/db/Clock.h"
#include "erpdb/DemoData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

long long countRows(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    long long total = 0;
    sqlite3_stmt* t = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1, &t,
                       nullptr);
    while (sqlite3_step(t) == SQLITE_ROW) {
        sqlite3_stmt* c = nullptr;
        const std::string sql = std::string("SELECT COUNT(*) FROM \"") +
                                reinterpret_cast<const char*>(sqlite3_column_text(t, 0)) + "\"";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &c, nullptr);
        if (sqlite3_step(c) == SQLITE_ROW)
            total += sqlite3_column_int64(c, 0);
        sqlite3_finalize(c);
    }
    sqlite3_finalize(t);
    sqlite3_close(db);
    return total;
}

long long countItems(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* c = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA", -1, &c, nullptr);
    const long long n = sqlite3_step(c) == SQLITE_ROW ? sqlite3_column_int64(c, 0) : 0;
    sqlite3_finalize(c);
    sqlite3_close(db);
    return n;
}

// The reference: as many rows into one table without indexes, the plainest way SQLite takes rows.
double bareInsertSeconds(const QString& file, long long rows)
{
    QFile::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db,
                 "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
                 "PRAGMA cache_size = -131072; CREATE TABLE T (ID INTEGER PRIMARY KEY, A INTEGER, B INTEGER,"
                 " C REAL, D REAL, E REAL, F TEXT, G TEXT, H REAL, I INTEGER); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (long long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(st, 1, i);
        sqlite3_bind_int64(st, 2, i % 7919);
        sqlite3_bind_int64(st, 3, i % 104729);
        sqlite3_bind_double(st, 4, i * 0.5);
        sqlite3_bind_double(st, 5, i * 1.25);
        sqlite3_bind_double(st, 6, 45000.0 + i % 730);
        sqlite3_bind_text(st, 7, "Parafuso sextavado M8 x 30 mm", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 8, "UN", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 9, 10.0);
        sqlite3_bind_int64(st, 10, 1);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const double s = timer.nsecsElapsed() / 1e9;
    QFile::remove(file);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> scales;
    QString outDir;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--scale"))
            scales.push_back(args[i + 1].toInt());
        else if (args[i] == QLatin1String("--out-dir"))
            outDir = args[i + 1];
    }
    if (scales.empty())
        scales = {10, 100};
    QTemporaryDir temp;
    if (outDir.isEmpty())
        outDir = temp.path();

    std::printf("%-6s %10s %10s %9s %9s %11s %11s %7s\n", "scale", "items", "rows", "MB", "ours s", "ref s",
                "rows/s", "ratio");
    for (int scale : scales) {
        const QString file = QStringLiteral("%1/scale%2.db").arg(outDir).arg(scale);
        erpdb::DemoOptions o;
        o.outFile = file;
        o.scale = scale;
        o.seed = 1;
        // The clock's day, so the follow-up's SYSDATE sees open and overdue orders.
        o.today = db::today();
        QElapsedTimer timer;
        timer.start();
        erpdb::generateDemoDatabase(o);
        const double ours = timer.nsecsElapsed() / 1e9;
        const long long rows = countRows(file);
        const double ref = bareInsertSeconds(QStringLiteral("%1/reference.db").arg(temp.path()), rows);
        std::printf("%-6d %10lld %10lld %9.1f %9.2f %11.2f %11.0f %7.2f\n", scale, countItems(file), rows,
                    QFileInfo(file).size() / 1048576.0, ours, ref, rows / ours, ours / ref);
        std::fflush(stdout);
    }
    return 0;
}
