// The follow-up's statements through Query (open, fetch every row, read each field as the screens do)
// against the same translated SQL stepped with the raw SQLite C API on a connection prepared the same way,
// in the same run; the growth from the first database to the second; the query plans.
//   bench_followup [small.db] [large.db]   (default /work/bench-data/scale10.db and scale100.db)
#include "erpdb/ServerObjects.h"
#include "followup/data/FollowUpStatements.h"
#include "platform/db/Database.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/oracle/Translator.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

const QString kUser = QStringLiteral("COMPRADOR");
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));
constexpr int kRounds = 3;

// CPU time of this thread: the machine is shared, so wall-clock time would measure the neighbours.
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A raw connection set up as the driver sets up its own: same pragmas, session user, pinned clock,
// Oracle built-ins and the database's server objects.
sqlite3* openRaw(const QString& file)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON", nullptr,
                       nullptr, nullptr),
          db);
    db::sqlite::ConnectionState& st = db::sqlite::state(db);
    st.user = kUser;
    st.pinnedNow = db::toDayNumber(kNow);
    db::sqlite::registerOracleFunctions(db);
    erpdb::prepareConnection(db);
    return db;
}

void closeRaw(sqlite3* db)
{
    db::sqlite::dropState(db);
    sqlite3_close(db);
}

// Binds the query's parameter values by name, as the driver does.
sqlite3_stmt* prepareRaw(sqlite3* db, const QByteArray& text, const QStringList& names, db::Query& q)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr), db);
    for (int i = 0; i < names.size(); ++i) {
        const db::Param& p = q.paramByName(names[i]);
        const QVariant& v = p.value();
        if (v.isNull()) {
            sqlite3_bind_null(st, i + 1);
            continue;
        }
        switch (p.dataType()) {
        case db::FieldType::Integer: sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
        case db::FieldType::Date:
        case db::FieldType::DateTime: sqlite3_bind_double(st, i + 1, db::toDayNumber(v.toDateTime())); break;
        case db::FieldType::String: {
            const QByteArray s = v.toString().toUtf8();
            if (s.isEmpty())
                sqlite3_bind_null(st, i + 1);
            else
                sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_double(st, i + 1, v.toDouble()); break;
        }
    }
    return st;
}

struct Case {
    QString name;
    std::function<void(db::Query&)> prepare;   // statement and parameter values
    int repeat = 1;                             // runs per timing, for statements too quick to time once
};

struct Result {
    double ours = 1e300, raw = 1e300, rawQt = 1e300;
    int rows = 0;
};

// Reads every field the way a grid cell does: dates as date-times, numbers as doubles, text as strings.
double viaQuery(const Case& c, int& rows, double& checksum)
{
    db::Query q;
    c.prepare(q);
    const double t0 = cpuMs();
    for (int run = 0; run < c.repeat; ++run) {
        q.open();
        const int n = q.fieldCount();
        std::vector<db::Field*> f(n);
        for (int i = 0; i < n; ++i)
            f[i] = &q.field(i);
        double sum = 0;
        rows = 0;
        for (; !q.eof(); q.next(), ++rows) {
            for (db::Field* field : f) {
                switch (field->dataType()) {
                case db::FieldType::Date:
                case db::FieldType::DateTime: sum += field->asDateTime().date().day(); break;
                case db::FieldType::String:
                case db::FieldType::Memo: sum += field->asString().size(); break;
                case db::FieldType::Unknown: {
                    // Typed by the value the engine returned, as the grid's cell does.
                    const QVariant v = field->value();
                    sum += v.typeId() == QMetaType::QString ? double(v.toString().size()) : v.toDouble();
                    break;
                }
                default: sum += field->asFloat(); break;
                }
            }
        }
        q.close();
        checksum = sum;
    }
    return (cpuMs() - t0) / c.repeat;
}

// The reference: the translated text bound and stepped on an open raw connection. With toQt the
// values also become the Qt values a screen ends up with, using the field types the query found.
double viaRaw(sqlite3* db, const Case& c, const std::vector<db::FieldType>& types, bool toQt, int& rows, double& checksum)
{
    db::Query q;
    c.prepare(q);
    const auto translation = db::oracle::translateForSqlite(q.sqlText());
    const QByteArray text = translation->sql.toUtf8();
    // Prepared once, as the driver keeps its statements prepared for texts it has seen.
    sqlite3_stmt* st = prepareRaw(db, text, translation->parameterNames, q);
    const double t0 = cpuMs();
    for (int run = 0; run < c.repeat; ++run) {
        sqlite3_reset(st);
        const int n = sqlite3_column_count(st);
        double sum = 0;
        rows = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < n; ++i) {
                const db::FieldType type = i < int(types.size()) ? types[i] : db::FieldType::Unknown;
                const int storage = sqlite3_column_type(st, i);
                if (storage == SQLITE_NULL)
                    continue;
                if (storage == SQLITE_TEXT) {
                    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    const int bytes = sqlite3_column_bytes(st, i);
                    sum += toQt ? QString::fromUtf8(p, bytes).size() : bytes;
                } else if (type == db::FieldType::Date || type == db::FieldType::DateTime) {
                    const double d = sqlite3_column_double(st, i);
                    sum += toQt ? db::fromDayNumber(d).date().day() : d;
                } else {
                    sum += sqlite3_column_double(st, i);
                }
            }
        }
        check(rc, db);
        checksum = sum;
    }
    const double ms = (cpuMs() - t0) / c.repeat;
    sqlite3_finalize(st);
    return ms;
}

void printPlan(sqlite3* db, const Case& c)
{
    db::Query q;
    c.prepare(q);
    const auto translation = db::oracle::translateForSqlite(q.sqlText());
    sqlite3_stmt* st = prepareRaw(db, "EXPLAIN QUERY PLAN " + translation->sql.toUtf8(), translation->parameterNames, q);
    std::printf("  plan of %s:\n", qPrintable(c.name));
    std::vector<std::pair<int, int>> depth;   // id -> indentation
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0), parent = sqlite3_column_int(st, 1);
        int level = 0;
        for (const auto& [i, l] : depth)
            if (i == parent)
                level = l + 1;
        depth.emplace_back(id, level);
        std::printf("    %*s%s\n", level * 2, "", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    }
    sqlite3_finalize(st);
}

Result measure(sqlite3* raw, const Case& c)
{
    Result r;
    std::vector<db::FieldType> types;
    {
        db::Query q;   // also warms the page cache and the translation cache
        c.prepare(q);
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i)
            types.push_back(q.field(i).dataType());
        q.close();
    }
    double sumOurs = 0, sumRaw = 0, sumRawQt = 0;
    int rowsOurs = 0, rowsRaw = 0;
    for (int round = 0; round < kRounds; ++round) {
        r.raw = std::min(r.raw, viaRaw(raw, c, types, false, rowsRaw, sumRaw));
        r.rawQt = std::min(r.rawQt, viaRaw(raw, c, types, true, rowsRaw, sumRawQt));
        r.ours = std::min(r.ours, viaQuery(c, rowsOurs, sumOurs));
    }
    if (rowsOurs != rowsRaw || std::abs(sumOurs - sumRawQt) > 1e-6 * std::max(1.0, std::abs(sumOurs)))
        std::printf("  warning: %s differs: %d rows (checksum %.6f) through Query, %d raw (%.6f)\n", qPrintable(c.name),
                    rowsOurs, sumOurs, rowsRaw, sumRawQt);
    r.rows = rowsOurs;
    std::printf("  %-34s %7d rows  Query %10.3f ms  raw %10.3f ms  raw+Qt %10.3f ms  ratio %.2f (vs raw+Qt %.2f)\n",
                qPrintable(c.name), r.rows, r.ours, r.raw, r.rawQt, r.ours / r.raw, r.ours / r.rawQt);
    return r;
}

double scalar(sqlite3* db, const char* sql, double from = 0, double to = 0)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    if (sqlite3_bind_parameter_count(st) >= 2) {
        sqlite3_bind_double(st, 1, from);
        sqlite3_bind_double(st, 2, to);
    }
    const double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

struct DbResults {
    Result overview, s1, s2;
};

DbResults runOn(const QString& file)
{
    std::printf("\n%s (%.0f MB)\n", qPrintable(file), double(QFileInfo(file).size()) / 1e6);
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + kUser,
                        QStringLiteral("PINNED CLOCK=") + kNow.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))});
    database.open();
    sqlite3* raw = openRaw(file);

    // The detail's subject: the supplier with the most orders issued in the two years up to the clock,
    // and that supplier's order with the most items in the same period.
    const QDate to = kNow.date(), from = to.addYears(-2);
    const double dFrom = db::toDayNumber(QDateTime(from, QTime(0, 0))), dTo = db::toDayNumber(QDateTime(to, QTime(0, 0)));
    const double supplier = scalar(raw,
        "SELECT CODIGO_FORNECEDOR FROM ORVIK_MAT__ORDEM_COMPRA WHERE DATA_EMISSAO >= ?1 AND DATA_EMISSAO < ?2 + 1"
        " GROUP BY CODIGO_FORNECEDOR ORDER BY COUNT(*) DESC, CODIGO_FORNECEDOR LIMIT 1", dFrom, dTo);
    const QByteArray largest = QStringLiteral(
        "SELECT O.ANO_ORDEM_COMPRA * 10000000 + O.NUMERO_ORDEM_COMPRA FROM ORVIK_MAT__ORDEM_COMPRA O"
        " WHERE O.CODIGO_FORNECEDOR = %1 AND O.DATA_EMISSAO >= ?1 AND O.DATA_EMISSAO < ?2 + 1"
        " ORDER BY (SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
        " AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA) DESC LIMIT 1").arg(qint64(supplier)).toUtf8();
    const qint64 key = qint64(scalar(raw, largest.constData(), dFrom, dTo));
    const double year = double(key / 10000000), number = double(key % 10000000);
    std::printf("  detail subject: supplier %.0f, %s to %s; largest order %.0f/%.0f\n", supplier,
                qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(to.toString(QStringLiteral("dd/MM/yyyy"))),
                year, number);

    const Case overview{QStringLiteral("overview, every company/supplier"), [](db::Query& q) {
                            followup::prepareSupplierTotals(q);
                            followup::bindSupplierTotals(q, followup::OverviewFilter{});
                        }};
    const Case s1{QStringLiteral("detail S1, all three groups"), [&](db::Query& q) {
                      followup::prepareSupplierOrders(q);
                      followup::DetailFilter f;
                      f.supplier = supplier;
                      f.from = from;
                      f.to = to;
                      f.overdue = f.open = f.closed = true;
                      followup::bindSupplierOrders(q, f);
                  }, 20};
    // The conversion factor only scales the values, so 1 costs the same as the order's own.
    const Case s2{QStringLiteral("detail S2, largest order"), [&](db::Query& q) {
                      followup::prepareOrderItems(q);
                      followup::bindOrderItems(q, year, number, 1.0, 0);
                  }, 500};
    DbResults out;
    out.overview = measure(raw, overview);
    out.s1 = measure(raw, s1);
    out.s2 = measure(raw, s2);
    printPlan(raw, overview);
    printPlan(raw, s1);
    printPlan(raw, s2);
    closeRaw(raw);
    database.close();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const QString small = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/bench-data/scale10.db");
    const QString large = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/work/bench-data/scale100.db");
    for (const QString& f : {small, large})
        if (!QFileInfo::exists(f)) {
            std::fprintf(stderr, "bench_followup: %s not found (followup-cli demo-db --out FILE --scale N)\n", qPrintable(f));
            return 1;
        }
    erpdb::install();
    try {
        std::printf("best of %d, thread CPU time per run; ratio = Query / raw C API (target <= 1.20)\n", kRounds);
        const DbResults a = runOn(small);
        const DbResults b = runOn(large);
        std::printf("\ngrowth from %s to %s (Query time; rows):\n", qPrintable(QFileInfo(small).fileName()),
                    qPrintable(QFileInfo(large).fileName()));
        auto growth = [](const char* name, const Result& x, const Result& y) {
            std::printf("  %-12s time x%.1f  rows x%.1f\n", name, y.ours / x.ours, double(y.rows) / std::max(1, x.rows));
        };
        growth("overview", a.overview, b.overview);
        growth("detail S1", a.s1, b.s1);
        growth("detail S2", a.s2, b.s2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_followup: %s\n", e.what());
        return 1;
    }
    return 0;
}
