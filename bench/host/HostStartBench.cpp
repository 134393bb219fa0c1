// bench_host_start [--scale N] [--db FILE] [--runs R] [--host FILE]
// Process start to the follow-up screen shown (offscreen) through erp-host on a large database, against
// this program started with --bare, which shows an empty window and exits. Both run alternately in the same
// session; each round gives a ratio of CPU time (user + system of the child: the machine is shared, wall
// time also measures the neighbours) and of wall time, and the min / median of those ratios are printed.
#include "erpdb/DemoData.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct Cost {
    double cpuMs = 0;
    double wallMs = 0;
};

Cost runOnce(const QString& program, const QStringList& args)
{
    QList<QByteArray> argv8{QFile::encodeName(program)};
    for (const QString& a : args)
        argv8 << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    const double wall = t.nsecsElapsed() / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: %s failed (status %d)\n", qPrintable(program), status);
        std::exit(1);
    }
    auto ms = [](const timeval& v) { return v.tv_sec * 1e3 + v.tv_usec / 1e3; };
    return {ms(ru.ru_utime) + ms(ru.ru_stime), wall};
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double minimum(const QList<double>& v) { return *std::min_element(v.begin(), v.end()); }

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
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("erp-host to time (default: this build's)."), QStringLiteral("FILE"), QStringLiteral(ERP_HOST_PATH));
    cli.addOptions({scaleOpt, dbOpt, runsOpt, hostOpt});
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

    const QString host = cli.value(hostOpt);
    const QStringList hostArgs{QStringLiteral("--db"), file, QStringLiteral("--close-when-shown")};
    const QStringList bareArgs{QStringLiteral("--bare")};
    runOnce(host, hostArgs);   // warm the file cache for both
    runOnce(QCoreApplication::applicationFilePath(), bareArgs);
    QList<double> ourCpu, refCpu, cpuRatio, wallRatio;
    for (int i = 0, n = std::max(1, cli.value(runsOpt).toInt()); i < n; ++i) {
        const Cost a = runOnce(host, hostArgs);
        const Cost b = runOnce(QCoreApplication::applicationFilePath(), bareArgs);
        ourCpu << a.cpuMs;
        refCpu << b.cpuMs;
        cpuRatio << a.cpuMs / b.cpuMs;
        wallRatio << a.wallMs / b.wallMs;
    }
    std::printf("host start to follow-up screen (scale %d): CPU %.1f ms min, %.1f ms median\n", scale,
                minimum(ourCpu), median(ourCpu));
    std::printf("bare Qt program to empty window:        CPU %.1f ms min, %.1f ms median\n", minimum(refCpu),
                median(refCpu));
    std::printf("ratio CPU  (min / median of %lld rounds): %.2f / %.2f\n", qsizetype(cpuRatio.size()),
                minimum(cpuRatio), median(cpuRatio));
    std::printf("ratio wall (min / median):              %.2f / %.2f\n", minimum(wallRatio), median(wallRatio));
    return 0;
}
