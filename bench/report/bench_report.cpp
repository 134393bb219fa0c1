// Pages per second and peak memory of the report engine writing a 1,000-page grouped report to PDF,
// against plain QPdfWriter drawing the same strings at the same positions. Each side runs in its own
// child process so its peak resident memory is its own; a third child lays the report out once to give the
// reference its strings, which it reads one page at a time while it draws (its reading is not timed).
// Usage: bench_report [rounds]   (the sides alternate; min / median of the per-round ratios are printed)
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace report;

namespace {

constexpr int kRows = 45000;

// CPU time of this process in milliseconds: the machine is shared, wall time would measure the neighbours.
qint64 cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}   // about 1,000 A4 pages with the layout below

// The rows computed from the record number, like a cursor over a query: neither side holds its input
// whole (the reference reads its strings a page at a time), so peak memory compares the outputs.
class GeneratedRows : public RowSource {
public:
    void first() override { pos_ = 0, eof_ = false; }
    void next() override
    {
        if (pos_ + 1 < kRows) ++pos_;
        else eof_ = true;
    }
    bool eof() const override { return eof_; }
    int recNo() const override { return pos_ + 1; }
    void setRecNo(int recNo) override { pos_ = qBound(0, recNo - 1, kRows - 1), eof_ = false; }
    QVariant value(const QString& field) const override
    {
        const int i = pos_;
        if (field == QLatin1String("FORNECEDOR")) return QString("Fornecedor %1").arg(i / 45 + 1, 5, 10, QChar('0'));
        if (field == QLatin1String("ORDEM")) return QString("2024/%1").arg(i + 1);
        if (field == QLatin1String("EMISSAO")) return QDate(2024, 1, 1).addDays(i % 365);
        if (field == QLatin1String("QTDE")) return double(i % 97);
        if (field == QLatin1String("VALOR")) return 1000.0 + i * 1.25;
        if (field == QLatin1String("PENDENTE")) return (i % 13) * 10.5;
        return {};
    }

private:
    int pos_ = 0;
    bool eof_ = true;
};

void buildReport(Report& r, GeneratedRows& rows)
{
    r.data = &rows;
    r.title = "Benchmark";
    r.printTime = QDateTime(QDate(2025, 1, 2), QTime(8, 30));
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = 10;
    r.pageHeader.height = 14;
    r.pageHeader.addLabel({0, 0, 190, 8}, "Relação de Ordens de Compra Pendentes", {"Arial", 14, true}, Qt::AlignRight);
    r.pageHeader.addLine(0, 12, 190);
    r.pageFooter.height = 8;
    r.pageFooter.addLine(0, 1, 190);
    auto& when = r.pageFooter.add<SysData>({80, 2, 50, 4});
    when.what = SysData::What::DateTime;
    when.prefix = "Emissão: ";
    auto& page = r.pageFooter.add<SysData>({150, 2, 40, 4});
    page.what = SysData::What::PageNumber;
    page.prefix = "Pag.: ";
    page.alignment = Qt::AlignRight;
    const Font f{"Arial", 8};
    r.detail.height = 3.8;
    r.detail.addText({0, 0, 30, 3.8}, "ORDEM", {}, f);
    r.detail.addText({32, 0, 25, 3.8}, "EMISSAO", {}, f);
    r.detail.addText({60, 0, 25, 3.8}, "QTDE", "#,0.00;-#,0.00", f, Qt::AlignRight);
    r.detail.addText({90, 0, 35, 3.8}, "VALOR", "#,0.00;-#,0.00", f, Qt::AlignRight);
    r.detail.addText({130, 0, 35, 3.8}, "PENDENTE", "#,0.00;-#,0.00", f, Qt::AlignRight);
    Group& g = r.addGroup("Fornecedor", "FORNECEDOR");
    g.keepTogether = true;
    g.header.height = 5;
    g.header.addText({0, 0, 100, 5}, "FORNECEDOR", {}, {"Arial", 9, true});
    g.footer.height = 5;
    g.footer.addLabel({0, 0, 40, 4}, "Total Fornecedor", f);
    for (auto [field, left] : {std::pair{"VALOR", 90.0}, std::pair{"PENDENTE", 130.0}}) {
        auto& c = g.footer.add<Calc>({left, 0, 35, 4});
        c.field = field;
        c.displayFormat = "#,0.00;-#,0.00";
        c.resetGroup = &g;
        c.font = f;
        c.alignment = Qt::AlignRight;
    }
}

struct Text {
    QRectF rect;
    QString text;
    Font font;
    int align;
};

// Engine side: layout and PDF, as a report printed to a file does it.
int runEngine(const QString& pdf, const QString&)
{
    GeneratedRows rows;
    Report r;
    buildReport(r, rows);
    const qint64 start = cpuMs();
    r.device = Device::PdfFile;
    r.fileName = pdf;
    r.print();
    const qint64 totalMs = cpuMs() - start;
    int pages = 0;
    r.render([&pages](const Page&) { ++pages; });   // untimed: the page count to check against
    std::printf("%d %lld 0\n", pages, totalMs);
    return 0;
}

// The strings and positions of every page, for the reference.
int runDump(const QString&, const QString& dump)
{
    GeneratedRows rows;
    Report r;
    buildReport(r, rows);
    const Document d = r.render();
    std::printf("%d 0 0\n", d.pageCount());
    std::fflush(stdout);
    QFile f(dump);
    f.open(QIODevice::WriteOnly);
    QDataStream s(&f);
    s << qint32(d.pageCount());
    for (const Page& p : d.pages) {
        qint32 n = 0;
        for (const auto& c : p.commands) n += c.type == DrawCommand::Type::Text;
        s << n;
        for (const auto& c : p.commands)
            if (c.type == DrawCommand::Type::Text)
                s << c.rect << c.text << c.font.family << c.font.pointSize << c.font.bold << qint32(c.alignment);
    }
    return 0;
}

// Reference side: the same strings drawn straight with QPdfWriter, fonts in points, read page by page.
int runReference(const QString& pdf, const QString& dump)
{
    QFile f(dump);
    f.open(QIODevice::ReadOnly);
    QDataStream s(&f);
    qint32 pages = 0;
    s >> pages;
    std::vector<Text> page;
    auto readPage = [&] {
        qint32 n = 0;
        s >> n;
        page.resize(n);
        for (Text& t : page) {
            qint32 a;
            s >> t.rect >> t.text >> t.font.family >> t.font.pointSize >> t.font.bold >> a;
            t.align = a;
        }
    };
    installFontSubstitutions();
    qint64 spent = 0;
    qint64 start = cpuMs();
    {
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF());
        QPainter p(&w);
        const double k = w.resolution() / 25.4;
        for (qint32 i = 0; i < pages; ++i) {
            spent += cpuMs() - start;
            readPage();
            start = cpuMs();
            if (i) w.newPage();
            QString family;
            double size = 0;
            bool bold = false;
            for (const Text& x : page) {
                if (x.font.family != family || x.font.pointSize != size || x.font.bold != bold) {
                    QFont font(x.font.family);
                    font.setPointSizeF(x.font.pointSize);
                    font.setBold(x.font.bold);
                    p.setFont(font);
                    family = x.font.family, size = x.font.pointSize, bold = x.font.bold;
                }
                p.drawText(QRectF(x.rect.left() * k, x.rect.top() * k, x.rect.width() * k, x.rect.height() * k),
                           x.align | Qt::AlignTop | Qt::TextDontClip, x.text);
            }
        }
    }
    spent += cpuMs() - start;
    std::printf("%d %lld 0\n", pages, spent);
    return 0;
}

struct Child {
    int pages = 0;
    double seconds = 0;
    double layoutSeconds = 0;
    long maxRssKb = 0;
};

Child spawn(const char* self, const char* mode, const QString& pdf, const QString& dump)
{
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    const QByteArray a = pdf.toLocal8Bit(), b = dump.toLocal8Bit();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execl(self, self, mode, a.constData(), b.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[256] = {};
    ssize_t got = 0, n;
    while ((n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0) got += n;
    close(fds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Child c;
    long long ms = 0, layout = 0;
    std::sscanf(buf, "%d %lld %lld", &c.pages, &ms, &layout);
    c.seconds = ms / 1000.0;
    c.layoutSeconds = layout / 1000.0;
    c.maxRssKb = ru.ru_maxrss;
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString mode = argv[1];
        if (mode == "dump") return runDump(argv[2], argv[3]);
        return mode == "engine" ? runEngine(argv[2], argv[3]) : runReference(argv[2], argv[3]);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString dump = dir.filePath("texts.bin");
    const Child texts = spawn("/proc/self/exe", "dump", QString(), dump);
    std::vector<double> speed, memory, ourRates, refRates, ourMb, refMb;
    for (int i = 0; i < rounds; ++i) {
        Child ours = spawn("/proc/self/exe", "engine", dir.filePath("engine.pdf"), dump);
        Child ref = spawn("/proc/self/exe", "reference", dir.filePath("reference.pdf"), dump);
        if (ours.pages <= 0 || ref.pages != ours.pages || texts.pages != ours.pages) {
            std::fprintf(stderr, "benchmark failed: pages %d / %d / %d\n", ours.pages, ref.pages, texts.pages);
            return 1;
        }
        ourRates.push_back(ours.pages / ours.seconds);
        refRates.push_back(ref.pages / ref.seconds);
        ourMb.push_back(ours.maxRssKb / 1024.0);
        refMb.push_back(ref.maxRssKb / 1024.0);
        speed.push_back(ourRates.back() / refRates.back());
        memory.push_back(ourMb.back() / refMb.back());
    }
    std::printf("report to PDF, %d pages (grouped, %d rows), %d rounds, CPU time\n", texts.pages, kRows, rounds);
    std::printf("  engine (layout + PDF):   %8.1f pages/s median   peak RSS %6.1f MB median\n", median(ourRates),
                median(ourMb));
    std::printf("  plain QPdfWriter:        %8.1f pages/s median   peak RSS %6.1f MB median\n", median(refRates),
                median(refMb));
    std::printf("  speed  engine/reference: %.2f max / %.2f median   (goal >= 0.7)\n",
                *std::max_element(speed.begin(), speed.end()), median(speed));
    std::printf("  memory engine/reference: %.2f min / %.2f median   (goal <= 1.3)\n",
                *std::min_element(memory.begin(), memory.end()), median(memory));
    return 0;
}
