// The follow-up's statements on a PostgreSQL server through Query (open, fetch every row, read each field
// as the screens do) against the same translated SQL run with raw libpq on a connection set up the same way,
// in the same run; optionally the same statements through Query on the database file of the same seed.
// The work happens in the server, so times are wall-clock (best of the rounds).
//   PGPASSWORD=... bench_postgres 'postgresql:///demo10?host=/tmp/...' [demo10.db [CASE]]
// CASE (e.g. "detail") runs only the cases whose name starts with it.
// The URL names no role: the session's user is the buyer COMPRADOR (role comprador), as demo-db makes it.
#include "erpdb/ServerObjects.h"
#include "followup/data/FollowUpStatements.h"
#include "platform/db/Database.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/oracle/Dialect.h"
#include "platform/db/oracle/Translator.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

const QString kUser = QStringLiteral("COMPRADOR");
// The server rounds and the later file rounds both run this many times, because round n of one is
// divided by round n of the other.
constexpr int kRounds = 3;

// One statement to time. viaRaw and timeQuery both take it, so the two sides get the same text and
// parameter values.
struct Case {
    QString name;
    // Gives a fresh Query its SQL and parameter values without opening it. viaRaw depends on that,
    // since it only reads the text and parameters back.
    std::function<void(db::Query&)> prepare;
    // Calls per measurement, at least 1 because wallMs divides by it. Short statements get more,
    // so that one reading spans many calls.
    int repeat = 1;
};

// Starts the clock once around all the calls and returns the mean for one: 50 calls in 100 ms give
// 2 ms.
double wallMs(const std::function<void()>& f, int repeat)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repeat; ++i)
        f();
    return double(t.nsecsElapsed()) / 1e6 / repeat;
}

// Every field read the way a grid cell reads it.
void readAll(db::Query& q, int& rows, double& sum)
{
    // Rows and sum start again from zero on each call, so after a repeated measurement they
    // describe the last run only.
    q.open();
    const int n = q.fieldCount();
    rows = 0;
    sum = 0;
    for (; !q.eof(); q.next(), ++rows)
        for (int i = 0; i < n; ++i) {
            db::Field& f = q.field(i);
            switch (f.dataType()) {
            case db::FieldType::Date:
            case db::FieldType::DateTime: sum += f.asDateTime().date().day(); break;
            case db::FieldType::String:
            case db::FieldType::Memo: sum += f.asString().size(); break;
            default: sum += f.isNull() ? 0 : f.value().toDouble(); break;
            }
        }
    q.close();
}

// The reference: the driver's translated text with the same parameter values and types, every row in
// one result, each value read as text.
double viaRaw(PGconn* pg, const Case& c, int& rows)
{
    // This Query is never opened; it only carries the text and the bound values. Translation and
    // conversion of the values happen once, before the clock starts, whereas timeQuery pays for
    // its preparation on every call.
    db::Query q;
    c.prepare(q);
    const auto t = db::oracle::translate(q.sqlText(), db::oracle::postgresDialect());
    // Both vectors follow the order of parameterNames, which is the positional order libpq sends
    // them in. Each pass must therefore push exactly one type and one value.
    std::vector<QByteArray> values;
    std::vector<Oid> types;
    for (const QString& name : t->parameterNames) {
        const db::Param& p = q.paramByName(name);
        const QVariant v = p.value();
        switch (p.dataType()) {
        case db::FieldType::Integer: types.push_back(20); values.push_back(QByteArray::number(v.toLongLong())); break;
        case db::FieldType::Date:
        case db::FieldType::DateTime:
            // The timestamp type. The text is cut to whole seconds.
            types.push_back(1114);
            values.push_back(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1());
            break;
        // Type 0 leaves it to the server to infer the parameter's type from the statement.
        case db::FieldType::String: types.push_back(0); values.push_back(v.toString().toUtf8()); break;
        default:
            // As the driver binds a float: a whole number as bigint, any other as numeric.
            if (v.toDouble() == std::trunc(v.toDouble()) && std::fabs(v.toDouble()) < 1e15) {
                // 7.0 goes out as "7" with this type, while 2.5 takes the other branch. The 1e15
                // bound keeps the cast to qint64 in range.
                types.push_back(20);
                values.push_back(QByteArray::number(qint64(v.toDouble())));
            } else {
                types.push_back(1700);
                // 17 significant digits are enough to restore the same double.
                values.push_back(QByteArray::number(v.toDouble(), 'g', 17));
            }
            break;
        }
        // An empty string is sent as SQL NULL, just like a null value. Only the value is replaced;
        // its type stays, so the vectors keep the same length.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            values.back() = QByteArray();
    }
    // These pointers look into the buffers held by values, which must stay unchanged until the
    // last execution. A null QByteArray becomes a null pointer, which libpq sends as NULL.
    std::vector<const char*> ptrs;
    for (const QByteArray& v : values)
        ptrs.push_back(v.isNull() ? nullptr : v.constData());
    const QByteArray sql = t->sql.toUtf8();
    return wallMs([&] {
        // No lengths or formats are given, so the parameters travel as text, and the final 0 asks
        // for text results too.
        PGresult* r = PQexecParams(pg, sql.constData(), int(ptrs.size()), types.data(), ptrs.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "raw: %s\n", PQresultErrorMessage(r));
            std::exit(1);
        }
        rows = PQntuples(r);
        double sum = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < PQnfields(r); ++col)
                sum += PQgetlength(r, row, col);
        PQclear(r);
        (void)sum;
    }, c.repeat);
}

// First column of the first row as a number. A failed query, an empty result and a NULL all come
// back as 0.
double scalar(PGconn* pg, const QByteArray& sql)
{
    PGresult* r = PQexec(pg, sql.constData());
    // The QByteArray copies the value while the result still owns it; PQclear frees that memory.
    const double v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)).toDouble() : 0;
    PQclear(r);
    return v;
}

// Results of one case. The times start at 1e300 so that the first round always replaces them
// through std::min.
struct Figures {
    double ours = 1e300, raw = 1e300, local = 1e300;
    int rowsOurs = 0, rowsRaw = 0, rowsLocal = 0;
    std::vector<double> ratios, localRatios;   // per round, Query / raw and server / file
};

// Sorts its own copy, so the caller's rounds keep their order. Of 1.3, 1.1 and 1.2 it returns 1.2;
// an even count gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each call builds a new Query, so construction, preparation, binding, fetching and destruction
// are all inside the measured time.
double timeQuery(const Case& c, int& rows)
{
    double sum = 0;
    return wallMs([&] {
        db::Query q;
        c.prepare(q);
        readAll(q, rows, sum);
    }, c.repeat);
}

void run(const QString& url, const QString& file, const QString& only)
{
    // Held by pointer so that it can be destroyed before the file database is opened under the
    // same name.
    auto server = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    server->setParams({QStringLiteral("SERVER NAME=") + url, QStringLiteral("USER NAME=") + kUser});
    server->open();
    const QByteArray conninfo = url.toUtf8();
    const char* keys[] = {"dbname", "user", nullptr};
    const char* vals[] = {conninfo.constData(), "comprador", nullptr};
    // The last argument lets libpq expand the URL passed as dbname. The user entry comes after it
    // and so overrides a role given in the URL.
    PGconn* pg = PQconnectdbParams(keys, vals, 1);
    if (PQstatus(pg) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_postgres: %s\n", PQerrorMessage(pg));
        std::exit(1);
    }
    // Naming pg_catalog after ora_compat makes the server look in ora_compat first, ahead of its
    // built-in functions.
    PQclear(PQexec(pg, "SET search_path = ora_compat, pg_catalog, public; SET DateStyle = 'ISO, DMY'; SET jit = off"));

    // The supplier with the most orders, the lowest code winning a tie, so the same data always
    // gives the same subject.
    const double supplier = scalar(pg, "SELECT codigo_fornecedor FROM orvik_mat.ordem_compra GROUP BY codigo_fornecedor "
                                       "ORDER BY count(*) DESC, codigo_fornecedor LIMIT 1");
    // Turns seconds since 1970 into days and shifts them to the scale fromDayNumber reads. The
    // detail period is the two years ending on that last order date.
    const double lastDay = scalar(pg, "SELECT extract(epoch FROM max(data_emissao)) / 86400 + 25569 FROM orvik_mat.ordem_compra");
    const QDate to = db::fromDayNumber(lastDay).date(), from = to.addYears(-2);
    // Packs year and number into one value, since scalar returns a single column: order 15 of 2024
    // becomes 20240000015, and the division and remainder below give back 2024 and 15.
    const double key = scalar(pg, QStringLiteral("SELECT o.ano_ordem_compra * 10000000 + o.numero_ordem_compra FROM orvik_mat.ordem_compra o "
                                                 "WHERE o.codigo_fornecedor = %1 ORDER BY (SELECT count(*) FROM orvik_mat.item_compra i "
                                                 "WHERE i.ano_ordem_compra = o.ano_ordem_compra AND i.numero_ordem_compra = o.numero_ordem_compra) "
                                                 "DESC LIMIT 1").arg(qint64(supplier)).toUtf8());
    const double year = double(qint64(key) / 10000000), number = double(qint64(key) % 10000000);
    std::printf("detail subject: supplier %.0f, %s to %s; largest order %.0f/%.0f\n", supplier,
                qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(to.toString(QStringLiteral("dd/MM/yyyy"))), year, number);

    // The lambdas refer to the locals above, so the cases must not outlive this function.
    std::vector<Case> cases = {
        {QStringLiteral("overview, every company/supplier"), [](db::Query& q) {
             followup::prepareSupplierTotals(q);
             followup::bindSupplierTotals(q, followup::OverviewFilter{});
         }},
        {QStringLiteral("detail S1, all three groups"), [&](db::Query& q) {
             followup::prepareSupplierOrders(q);
             followup::DetailFilter f;
             f.supplier = supplier;
             f.from = from;
             f.to = to;
             f.overdue = f.open = f.closed = true;
             followup::bindSupplierOrders(q, f);
         }, 5},
        {QStringLiteral("detail S2, largest order"), [&](db::Query& q) {
             followup::prepareOrderItems(q);
             followup::bindOrderItems(q, year, number, 1.0, 0);
         }, 50},
    };
    // Filtering comes before figures and serverRounds are sized, because all three share one
    // index. An empty prefix matches every name.
    cases.erase(std::remove_if(cases.begin(), cases.end(), [&](const Case& c) { return !c.name.startsWith(only); }), cases.end());
    std::vector<Figures> figures(cases.size());
    std::vector<std::vector<double>> serverRounds(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // One untimed run of each first: the first translation, the server statement's preparation and
        // the first reads of the tables are no part of either figure.
        viaRaw(pg, cases[i], figures[i].rowsRaw);
        timeQuery(cases[i], figures[i].rowsOurs);
        // Both sides run within each round, so a change in the machine's load tends to touch both
        // halves of a ratio.
        for (int round = 0; round < kRounds; ++round) {
            const double raw = viaRaw(pg, cases[i], figures[i].rowsRaw);
            const double ours = timeQuery(cases[i], figures[i].rowsOurs);
            figures[i].raw = std::min(figures[i].raw, raw);
            figures[i].ours = std::min(figures[i].ours, ours);
            figures[i].ratios.push_back(ours / raw);
            // Kept per round because the file is timed only after the server connection is gone.
            serverRounds[i].push_back(ours);
        }
    }
    PQfinish(pg);
    server.reset();
    if (!file.isEmpty()) {
        db::Database local(QStringLiteral("Data_Base"));
        local.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + kUser});
        local.open();
        for (size_t i = 0; i < cases.size(); ++i) {
            // An untimed first run, as on the server side.
            timeQuery(cases[i], figures[i].rowsLocal);
            for (int round = 0; round < kRounds; ++round) {
                // From here to the end of the loop body, local is this time and hides the database
                // object.
                const double local = timeQuery(cases[i], figures[i].rowsLocal);
                figures[i].local = std::min(figures[i].local, local);
                figures[i].localRatios.push_back(serverRounds[i][size_t(round)] / local);
            }
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Figures& f = figures[i];
        // The first ratio divides the two best times, which may come from different rounds; the
        // median uses times of the same round. Both row counts are printed so that a difference in
        // results shows.
        std::printf("  %-34s %7d rows  Query %9.2f ms  raw libpq %9.2f ms (%d rows)  ratio %.2f (median %.2f)",
                    qPrintable(cases[i].name), f.rowsOurs, f.ours, f.raw, f.rowsRaw, f.ours / f.raw, median(f.ratios));
        if (!file.isEmpty())
            std::printf("  | file %9.2f ms (%d rows), server/file %.2f (median %.2f)", f.local, f.rowsLocal, f.ours / f.local,
                        median(f.localRatios));
        std::printf("\n");
    }
}

} // namespace

// Returns 2 for missing arguments and 1 for an exception. Failures of the raw connection or
// statement do not pass through the handler; they end the process where they occur.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_postgres URL [FILE [CASE]]\n");
        return 2;
    }
    erpdb::install();
    try {
        std::printf("best of %d after a warm-up run, wall-clock per run; ratio = Query / raw libpq (target <= 1.20), "
                    "median = of the per-round ratios\n", kRounds);
        // An absent FILE or CASE becomes an empty string, which run takes as no file comparison
        // and no filter.
        run(QString::fromLocal8Bit(argv[1]), argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(),
            argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_postgres: %s\n", e.what());
        return 1;
    }
    return 0;
}
