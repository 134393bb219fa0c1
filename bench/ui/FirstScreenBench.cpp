// Time from running a 100,000-row statement to the first screen of rows painted: our DataGrid over a Query
// against QSqlQueryModel in a QTableView (Qt's QSQLITE driver), same file, same statement, same run.
// Each round times both sides (which goes first alternates) in CPU time of this process, so the machine's
// other load does not count; the min / median of the per-round ratios are printed.
// Usage: bench_ui_first_screen [rows] [rounds]
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <vector>

namespace {

const char* kStatement = "SELECT id, name, valor, codigo FROM big ORDER BY id";

bool makeFile(const QString& path, int rows)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &h) != SQLITE_OK)
        return false;
    const QByteArray sql = QStringLiteral(
        "CREATE TABLE big (id INTEGER, name TEXT, valor REAL, codigo INTEGER);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1)"
        " INSERT INTO big SELECT x, 'Fornecedor ' || x, x * 1.25, x % 97 FROM c;").arg(rows).toUtf8();
    char* err = nullptr;
    const bool ok = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n", err);
    sqlite3_free(err);
    sqlite3_close(h);
    return ok;
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Shows the view and renders it once: the first screen is on the glass.
void firstPaint(QWidget& window, QAbstractItemView& view)
{
    window.show();
    QApplication::processEvents();
    QApplication::processEvents();
    view.viewport()->grab();
}

double ours(int* fetched)
{
    const double start = cpuMs();
    db::Query q;
    q.setSql(QString::fromLatin1(kStatement));
    q.open();
    db::DataSource ds(&q);
    QWidget w;
    w.resize(900, 600);
    auto* grid = new ui::DataGrid(&w);
    grid->resize(900, 600);
    grid->setDataSource(&ds);
    firstPaint(w, *grid);
    const double ms = cpuMs() - start;
    *fetched = q.fetchedCount();
    return ms;
}

double qtModel(int* fetched)
{
    const double start = cpuMs();
    QSqlQueryModel model;
    model.setQuery(QString::fromLatin1(kStatement));
    QWidget w;
    w.resize(900, 600);
    auto* view = new QTableView(&w);
    view->resize(900, 600);
    view->setModel(&model);
    firstPaint(w, *view);
    const double ms = cpuMs() - start;
    *fetched = model.rowCount();
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 31);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    if (!makeFile(path, rows))
        return 1;

    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=bench")});
    database.open();
    QSqlDatabase qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    qt.setDatabaseName(path);
    if (!qt.open()) {
        std::fprintf(stderr, "QSQLITE: cannot open %s\n", qPrintable(path));
        return 1;
    }

    std::vector<double> a, b, ratio;
    int fetchedOurs = 0, fetchedQt = 0;
    for (int i = 0; i < 3; ++i) {   // warm both paths (file cache, fonts, styles)
        ours(&fetchedOurs);
        qtModel(&fetchedQt);
    }
    for (int i = 0; i < rounds; ++i) {
        double x, y;
        if (i % 2) {
            y = qtModel(&fetchedQt);
            x = ours(&fetchedOurs);
        } else {
            x = ours(&fetchedOurs);
            y = qtModel(&fetchedQt);
        }
        a.push_back(x);
        b.push_back(y);
        ratio.push_back(x / y);
    }
    std::printf("first screen of a %d-row query, %d rounds, CPU time\n", rows, rounds);
    std::printf("  DataGrid over Query        : %8.2f ms min %8.2f ms median (rows read: %d)\n",
                *std::min_element(a.begin(), a.end()), median(a), fetchedOurs);
    std::printf("  QTableView + QSqlQueryModel: %8.2f ms min %8.2f ms median (rows read: %d)\n",
                *std::min_element(b.begin(), b.end()), median(b), fetchedQt);
    std::printf("  ratio ours / Qt            : %8.2f min %8.2f median   (goal <= 1.0)\n",
                *std::min_element(ratio.begin(), ratio.end()), median(ratio));
    return 0;
}
