// Time from running a 100,000-row statement to the first screen of rows painted: our DataGrid over a Query
// against QSqlQueryModel in a QTableView (Qt's QSQLITE driver), same file, same statement, same run.
// Usage: bench_ui_first_screen [rows] [rounds]
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
    QElapsedTimer t;
    t.start();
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
    const double ms = t.nsecsElapsed() / 1e6;
    *fetched = q.fetchedCount();
    return ms;
}

double qtModel(int* fetched)
{
    QElapsedTimer t;
    t.start();
    QSqlQueryModel model;
    model.setQuery(QString::fromLatin1(kStatement));
    QWidget w;
    w.resize(900, 600);
    auto* view = new QTableView(&w);
    view->resize(900, 600);
    view->setModel(&model);
    firstPaint(w, *view);
    const double ms = t.nsecsElapsed() / 1e6;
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
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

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

    std::vector<double> a, b;
    int fetchedOurs = 0, fetchedQt = 0;
    ours(&fetchedOurs);   // warm both paths (file cache, fonts, styles)
    qtModel(&fetchedQt);
    for (int i = 0; i < rounds; ++i) {
        a.push_back(ours(&fetchedOurs));
        b.push_back(qtModel(&fetchedQt));
    }
    const double ma = median(a), mb = median(b);
    std::printf("first screen of a %d-row query, median of %d rounds\n", rows, rounds);
    std::printf("  DataGrid over Query        : %8.2f ms (rows read: %d)\n", ma, fetchedOurs);
    std::printf("  QTableView + QSqlQueryModel: %8.2f ms (rows read: %d)\n", mb, fetchedQt);
    std::printf("  ratio ours / Qt            : %8.2f\n", ma / mb);
    return 0;
}
