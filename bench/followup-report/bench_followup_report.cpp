// Pages per second and peak memory of the pending-orders report, both layouts, every pending order of a
// demo database, written to PDF through the report engine; against plain QPdfWriter drawing the same
// strings at the same places. Each side runs in its own child process so its peak resident memory is its
// own; times are the child's CPU time (the machine is shared).
//
//   bench_followup_report [demo.db]     (without one, a scale-10 demo database is built first)
#include "erpdb/DemoData.h"
#include "erpdb/ServerObjects.h"
#include "followup/data/PendingOrdersReport.h"
#include "followup/data/ReportStatements.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Font.h"
#include "platform/report/Output.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Processor time used by all threads of this process, in whole milliseconds: 2 s and 345,678,901
// ns give 2345. Only differences between two readings mean anything here.
qint64 cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Engine side: the report's rows fetched, laid out and written; the strings saved for the reference.
int runEngine(const QString& file, const QString& layout, const QString& pdf, const QString& dump)
{
    erpdb::install();
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=COMPRADOR")});
    database.open();
    const bool analytic = layout == QLatin1String("analytic");
    const qint64 start = cpuMs();
    db::Query q;
    analytic ? followup::prepareAnalyticReport(q) : followup::prepareSyntheticReport(q);
    followup::bindReport(q, {});
    q.open();
    // Read before the query clock stops, so any fetching it causes counts as query time and not as
    // layout.
    const int rows = q.recordCount();
    const qint64 queryMs = cpuMs() - start;
    std::unique_ptr<report::Report> r = analytic ? followup::buildAnalyticReport() : followup::buildSyntheticReport();
    followup::ReportRows source(&q);
    r->data = &source;
    const report::Document d = r->render();
    // Covers building the report as well as rendering it. With readings of 100 at the start, 400
    // after the query, 1000 after rendering and 1500 after the PDF, the query is 300, the layout
    // 600 and the total 1400, so the line below prints 1100 first.
    const qint64 layoutMs = cpuMs() - start - queryMs;
    report::writePdf(d, pdf);
    const qint64 totalMs = cpuMs() - start;
    // spawn() parses these five numbers by position, and runReference() prints the same shape;
    // change all three together.
    std::printf("%d %lld %lld %lld %d\n", d.pageCount(), totalMs - queryMs, layoutMs, queryMs, rows);
    std::fflush(stdout);
    // Written after the last clock reading, so saving the strings adds nothing to the printed
    // times.
    QFile f(dump);
    f.open(QIODevice::WriteOnly);
    QDataStream s(&f);
    s << qint32(d.pageCount());
    for (const report::Page& p : d.pages) {
        // The count goes ahead of the records because the reader sizes its page from it. Commands
        // other than text are left out, so the reference draws text alone.
        qint32 n = 0;
        for (const auto& c : p.commands)
            n += c.type == report::DrawCommand::Type::Text;
        s << n;
        for (const auto& c : p.commands)
            if (c.type == report::DrawCommand::Type::Text)
                s << c.rect << c.text << c.font.family << c.font.pointSize << c.font.bold << c.font.italic
                  << qint32(c.alignment);
    }
    return 0;
}

// One text record of the dump. The fields are streamed in the order and widths runEngine() wrote
// them, so both sides must change together; the rectangle is in millimetres.
struct Text {
    QRectF rect;
    QString text;
    QString family;
    double size = 0;
    bool bold = false, italic = false;
    qint32 align = 0;
};

// Reference side: the same strings drawn straight with QPdfWriter on landscape A4, fonts in points.
int runReference(const QString& pdf, const QString& dump)
{
    QFile f(dump);
    f.open(QIODevice::ReadOnly);
    QDataStream s(&f);
    qint32 pages = 0;
    s >> pages;
    // A dump that can't be read leaves the count at 0, which gives an empty list and a printed
    // page count of 0, and main() rejects that.
    std::vector<std::vector<Text>> all(size_t(qMax(0, pages)));
    for (auto& page : all) {
        qint32 n = 0;
        s >> n;
        page.resize(size_t(n));
        for (Text& t : page)
            s >> t.rect >> t.text >> t.family >> t.size >> t.bold >> t.italic >> t.align;
    }
    report::installFontSubstitutions();
    const qint64 start = cpuMs();
    {
        // The writer and painter live in this inner block so that their destructors, which finish
        // the PDF, run before the clock is read again. The painter is declared second and so ends
        // first, while its device still exists.
        QPdfWriter w(pdf);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter p(&w);
        // Device dots per millimetre: at 1200 dpi this is about 47.24, so a left edge of 10 mm
        // lands at dot 472.
        const double k = w.resolution() / 25.4;
        for (size_t i = 0; i < all.size(); ++i) {
            // The writer already starts on its first page; a call for index 0 would put a blank
            // page in front.
            if (i)
                w.newPage();
            for (const Text& x : all[i]) {
                QFont font(x.family);
                font.setPointSizeF(x.size);
                font.setBold(x.bold);
                font.setItalic(x.italic);
                if (p.font() != font)
                    p.setFont(font);
                p.drawText(QRectF(x.rect.left() * k, x.rect.top() * k, x.rect.width() * k, x.rect.height() * k),
                           x.align | Qt::AlignTop | Qt::TextDontClip, x.text);
            }
        }
    }
    // The zeros stand in for layout, query and rows, which this side doesn't have.
    std::printf("%d %lld 0 0 0\n", pages, cpuMs() - start);
    return 0;
}

// What one child run reported, plus its peak resident memory from the kernel. Zero pages means
// that no result line arrived.
struct Child {
    int pages = 0;
    double seconds = 0, layoutSeconds = 0, querySeconds = 0;
    int rows = 0;
    long maxRssKb = 0;
};

// Runs this same executable again with the given arguments, captures its standard output through a
// pipe and returns the parsed figures. Standard error stays inherited, so a child's messages still
// reach the user.
Child spawn(const QStringList& args)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    // These pointers refer to the buffers held in bytes, which must stay alive and unchanged until
    // execv.
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execv("/proc/self/exe", argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the parent, which would otherwise print pending output twice.
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop below would never see end of file.
    close(fds[1]);
    char buf[256] = {};
    ssize_t got = 0, n;
    // One byte is held back so the zero-filled buffer stays terminated for sscanf. After 255 bytes
    // the requested size is 0, read returns 0 and the loop ends.
    while ((n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0)
        got += n;
    close(fds[0]);
    int status = 0;
    rusage ru{};
    // Returns the usage of this one child, where getrusage with RUSAGE_CHILDREN would give the
    // largest of all children so far.
    wait4(pid, &status, 0, &ru);
    Child c;
    long long ms = 0, layout = 0, query = 0;
    std::sscanf(buf, "%d %lld %lld %lld %d", &c.pages, &ms, &layout, &query, &c.rows);
    c.seconds = ms / 1000.0;
    c.layoutSeconds = layout / 1000.0;
    c.querySeconds = query / 1000.0;
    c.maxRssKb = ru.ru_maxrss;
    return c;
}

} // namespace

// The first argument is either a child mode, as passed by spawn(), or the database path. The
// parent measures nothing itself: it prepares the database, starts the children and compares their
// results.
int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("engine") || mode == QLatin1String("reference")) {
        // Must be set before QApplication is constructed, which is when Qt picks its platform
        // plugin; offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("TZ"))
            qputenv("TZ", ":/etc/localtime");
        QApplication app(argc, argv);
        try {
            return mode == QLatin1String("engine") && argc == 6
                ? runEngine(argv[2], argv[3], argv[4], argv[5])
                : runReference(argv[2], argv[3]);
        } catch (const std::exception& e) {
            // Goes to standard error, since standard output is the result channel. An exception
            // before the result line leaves the parent with 0 pages.
            std::fprintf(stderr, "bench_followup_report: %s\n", e.what());
            return 1;
        }
    }
    QTemporaryDir dir;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("scale10.db"));
        std::fprintf(stderr, "building a scale-10 demo database...\n");
        erpdb::DemoOptions options;
        options.outFile = file;
        options.scale = 10;
        erpdb::generateDemoDatabase(options);
    } else if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "bench_followup_report: %s not found\n", qPrintable(file));
        return 1;
    }
    std::printf("pending-orders report of every pending order of %s to PDF (CPU time per run)\n",
                qPrintable(QFileInfo(file).fileName()));
    // The machine is shared: each side runs kRounds times, alternating, and its best run counts.
    constexpr int kRounds = 3;
    std::printf("best of %d runs per side\n", kRounds);
    for (const char* layout : {"synthetic", "analytic"}) {
        // The engine run writes this file and the reference run reads it, so the engine has to go
        // first in each round.
        const QString dump = dir.filePath(QStringLiteral("%1.bin").arg(layout));
        Child ours, ref;
        for (int round = 0; round < kRounds; ++round) {
            const Child a = spawn({QStringLiteral("bench"), QStringLiteral("engine"), file, QString::fromLatin1(layout),
                                   dir.filePath(QStringLiteral("%1.pdf").arg(layout)), dump});
            const Child b = spawn({QStringLiteral("bench"), QStringLiteral("reference"),
                                   dir.filePath(QStringLiteral("%1-ref.pdf").arg(layout)), dump});
            if (a.pages <= 0 || b.pages != a.pages) {
                std::fprintf(stderr, "benchmark failed (%s): pages %d / %d\n", layout, a.pages, b.pages);
                return 1;
            }
            // Round 0 is always taken, because a default Child has 0 seconds and no run could beat
            // it. The whole record is copied, so layout, query and memory figures come from the
            // same run as the best time.
            if (round == 0 || a.seconds < ours.seconds)
                ours = a;
            if (round == 0 || b.seconds < ref.seconds)
                ref = b;
        }
        const double ourRate = ours.pages / ours.seconds, refRate = ref.pages / ref.seconds;
        std::printf("\n%s: %d rows, %d pages (query and fetch %.2f s, not in the rates)\n", layout, ours.rows,
                    ours.pages, ours.querySeconds);
        std::printf("  engine (layout + PDF):   %8.1f pages/s  (%.2f s, layout %.2f s)  peak RSS %7.1f MB\n", ourRate,
                    ours.seconds, ours.layoutSeconds, ours.maxRssKb / 1024.0);
        std::printf("  plain QPdfWriter:        %8.1f pages/s  (%.2f s)                 peak RSS %7.1f MB\n", refRate,
                    ref.seconds, ref.maxRssKb / 1024.0);
        // Above 1, speed means the engine is faster and memory means it uses more. For example, 80
        // against 100 pages/s prints 0.80, which meets the target.
        std::printf("  ratio engine/reference:  speed %.2f (target >= 0.70)   memory %.2f\n", ourRate / refRate,
                    double(ours.maxRssKb) / double(ref.maxRssKb));
    }
    return 0;
}
