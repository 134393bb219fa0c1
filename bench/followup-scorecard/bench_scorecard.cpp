// The supplier scorecard of every supplier for the last year, as followup-cli scorecard and the overview
// compute it (the Oracle statement through the translation and Query, every field read as a screen reads
// it), against scorecard-reference.sql: the same figures written in plain SQLite SQL and stepped with the
// raw C API on a connection prepared the same way, in the same run. Both results are compared row by row.
//   bench_scorecard [database]   (default /work/bench-data/scale100.db)
#include "erpdb/ServerObjects.h"
#include "followup/data/FollowUpStatements.h"
#include "followup/data/SupplierScorecard.h"
#include "platform/db/Database.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));
constexpr int kRounds = 5;

// CPU time of this thread: the machine is shared, so wall-clock time would measure the neighbours.
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

[[noreturn]] void die(const QString& why)
{
    std::fprintf(stderr, "bench_scorecard: %s\n", qPrintable(why));
    std::exit(1);
}

// A cell as both sides print it: numbers with two decimals, NULL empty.
QString cell(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool number = false;
    const double d = v.toDouble(&number);
    return number && v.typeId() != QMetaType::QString ? QString::number(d, 'f', 2) : v.toString();
}

// Opens a statement through Query and reads every field of every row as a grid cell does.
QStringList viaQuery(const std::function<void(db::Query&)>& prepare, double& ms)
{
    db::Query q;
    prepare(q);
    const double t0 = cpuMs();
    q.open();
    QStringList rows;
    const int n = q.fieldCount();
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < n; ++i)
            row << cell(q.field(i).value());
        rows << row.join(QLatin1Char('|'));
    }
    ms = cpuMs() - t0;
    return rows;
}

double bestOf(const std::function<void(db::Query&)>& prepare)
{
    double best = 1e300, ms = 0;
    for (int round = 0; round < kRounds; ++round) {
        viaQuery(prepare, ms);
        best = std::min(best, ms);
    }
    return best;
}

QStringList viaRaw(sqlite3* db, const QByteArray& sql, double from, double to, double& ms)
{
    sqlite3_stmt* st = nullptr;
    // Prepared before the clock starts, as the driver keeps the statements it has seen prepared.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_bind_double(st, 1, from);
    sqlite3_bind_double(st, 2, to);
    const double t0 = cpuMs();
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: row << QString(); break;
            case SQLITE_TEXT: row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); break;
            default: row << QString::number(sqlite3_column_double(st, i), 'f', 2); break;
            }
        }
        rows << row.join(QLatin1Char('|'));
    }
    ms = cpuMs() - t0;
    if (rc != SQLITE_DONE)
        die(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/bench-data/scale100.db");
    if (!QFileInfo::exists(file))
        die(QStringLiteral("%1 not found (followup-cli demo-db --out FILE --scale 100 --today 15/12/2026)").arg(file));
    QFile reference(QStringLiteral(REFERENCE_SQL_PATH));
    if (!reference.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1").arg(reference.fileName()));
    const QByteArray referenceSql = reference.readAll();
    erpdb::install();

    const QString user = QStringLiteral("COMPRADOR");
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + user,
                        QStringLiteral("PINNED CLOCK=") + kNow.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))});
    database.open();
    // The reference's connection: the driver's pragmas, session user, pinned clock and server objects.
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(raw)));
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
    db::sqlite::ConnectionState& state = db::sqlite::state(raw);
    state.user = user;
    state.pinnedNow = db::toDayNumber(kNow);
    db::sqlite::registerOracleFunctions(raw);
    erpdb::prepareConnection(raw);

    followup::ScorecardFilter filter;
    filter.to = kNow.date();
    filter.from = filter.to.addDays(-365);
    const double from = db::toDayNumber(QDateTime(filter.from, QTime(0, 0)));
    const double to = db::toDayNumber(QDateTime(filter.to, QTime(0, 0)));

    const auto scorecard = [&](db::Query& q) {
        followup::prepareScorecard(q);
        followup::bindScorecard(q, filter);
    };
    double ours = 1e300, plain = 1e300;
    QStringList ourRows, plainRows;
    for (int round = 0; round < kRounds; ++round) {
        double ms = 0;
        plainRows = viaRaw(raw, referenceSql, from, to, ms);
        plain = std::min(plain, ms);
        ourRows = viaQuery(scorecard, ms);
        ours = std::min(ours, ms);
    }
    int differing = 0;
    for (int i = 0; i < std::max(ourRows.size(), plainRows.size()); ++i)
        if (ourRows.value(i) != plainRows.value(i) && differing++ < 3)
            std::printf("  differs at row %d:\n    ours  %s\n    plain %s\n", i, qPrintable(ourRows.value(i)),
                        qPrintable(plainRows.value(i)));
    std::printf("%s (%.0f MB), orders emitted %s to %s, every supplier and company\n", qPrintable(file),
                double(QFileInfo(file).size()) / 1e6, qPrintable(filter.from.toString(QStringLiteral("dd/MM/yyyy"))),
                qPrintable(filter.to.toString(QStringLiteral("dd/MM/yyyy"))));
    std::printf("best of %d, thread CPU time; %lld suppliers, %s\n", kRounds, qint64(ourRows.size()),
                differing ? "the figures DIFFER" : "the same figures on both sides");
    std::printf("  scorecard through Query %10.1f ms\n  plain SQL, raw C API   %10.1f ms\n  ratio %.2f (target <= 1.20)\n",
                ours, plain, ours / plain);

    // The overview's statement: what the measures cost it when wanted, and that they cost nothing when not.
    const auto overview = [&](bool withMeasures, bool wanted) {
        return [=](db::Query& q) {
            if (!withMeasures) {
                followup::prepareSupplierTotals(q);
                followup::bindSupplierTotals(q, {});
                return;
            }
            followup::prepareSupplierTotalsWithScorecard(q);
            followup::bindSupplierTotals(q, {});
            followup::bindScorecardPeriod(q, filter.from, filter.to, wanted);
        };
    };
    const double plainOverview = bestOf(overview(false, false));
    const double unwanted = bestOf(overview(true, false));
    const double wanted = bestOf(overview(true, true));
    std::printf("  overview totals alone          %10.1f ms\n", plainOverview);
    std::printf("  overview, measures not wanted  %10.1f ms  ratio %.2f\n", unwanted, unwanted / plainOverview);
    std::printf("  overview with the measures     %10.1f ms  ratio %.2f\n", wanted, wanted / plainOverview);
    db::sqlite::dropState(raw);
    sqlite3_close(raw);
    database.close();
    return differing ? 1 : 0;
}
