// bench_host_start [--scale N] [--db FILE] [--runs R]
// Wall time from process start to the follow-up screen shown (offscreen) through erp-host on a large
// database, against this program started with --bare, which shows an empty window and exits. Both run
// alternately in the same session; the medians and their ratio are printed.
#include "erpdb/DemoData.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace {

int bare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Bare"));
    w.resize(800, 500);
    w.show();
    QTimer::singleShot(0, &app, &QApplication::quit);   // after the show has been processed
    return app.exec();
}

double runOnce(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "bench: %s failed (exit %d)\n", qPrintable(program), p.exitCode());
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--bare") == 0)
            return bare(argc, argv);

    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    const QCommandLineOption scaleOpt(QStringLiteral("scale"), QStringLiteral("Demo database scale."), QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file (built when missing)."), QStringLiteral("FILE"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs of each program."), QStringLiteral("R"), QStringLiteral("7"));
    cli.addOptions({scaleOpt, dbOpt, runsOpt});
    cli.addHelpOption();
    cli.process(app);

    const int scale = cli.value(scaleOpt).toInt();
    QString file = cli.value(dbOpt);
    if (file.isEmpty())
        file = QDir::current().filePath(QStringLiteral("bench-host-scale%1.db").arg(scale));
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "bench: building the scale-%d database %s\n", scale, qPrintable(file));
        erpdb::DemoOptions o;
        o.outFile = file;
        o.scale = scale;
        o.today = QDate(2024, 6, 28);
        erpdb::generateDemoDatabase(o);
    }

    const QString host = QStringLiteral(ERP_HOST_PATH);
    const QStringList hostArgs{QStringLiteral("--db"), file, QStringLiteral("--close-when-shown")};
    const QStringList bareArgs{QStringLiteral("--bare")};
    runOnce(host, hostArgs);   // warm the file cache for both
    runOnce(QCoreApplication::applicationFilePath(), bareArgs);
    QList<double> ours, reference;
    for (int i = 0, n = std::max(1, cli.value(runsOpt).toInt()); i < n; ++i) {
        ours << runOnce(host, hostArgs);
        reference << runOnce(QCoreApplication::applicationFilePath(), bareArgs);
    }
    const double a = median(ours), b = median(reference);
    std::printf("host start to follow-up screen (scale %d): %.1f ms\n", scale, a);
    std::printf("bare Qt program to empty window:        %.1f ms\n", b);
    std::printf("ratio: %.2f\n", a / b);
    return 0;
}
