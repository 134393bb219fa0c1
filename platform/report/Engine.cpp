// Lays a report out into pages of drawing commands: bands flow down the page between the page header
// and the page footer; stretching memos split onto the next page; groups kept together restart on a
// new page when they would cross one.
#include "platform/report/Engine.h"
#include "platform/db/Clock.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/report/TextLayout.h"
#include "platform/db/DayNumber.h"
#include "platform/db/DisplayFormat.h"
#include <QDate>

namespace report {

// An absent or null value prints as nothing, and a boolean as Sim or Não whatever the pattern. The
// date rule looks at the value's own type as well as the field's, so a QDate from a field of
// another type still gets "dd/mm/yyyy".
QString formatValue(const QVariant& v, const QString& pattern, db::FieldType type)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    // Printed dates carry no time of day unless their pattern asks for it.
    const bool date = type == db::FieldType::Date || type == db::FieldType::DateTime
                      || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
    return db::displayText(v, type, pattern.isEmpty() && date ? QStringLiteral("dd/mm/yyyy") : pattern);
}

namespace {

// A tolerance in millimetres, so that rounding in sums of band heights does not push a band that
// exactly fits onto the next page.
constexpr double kEps = 1e-6;
// A control character marks where the number of pages belongs; run() replaces it once the last
// page is laid out.
const QChar kPageCountMark(0x1);

struct CalcRef {
    Calc* calc;
    RowSource* source;
    Report* owner;
};

// Progress through one report's rows, shared by the levels of runLevel(). breakLevel is the
// outermost group whose key changes after lastRec, or -1 for none; atEnd means the rows ran out.
struct Run {
    Report& report;
    RowSource* data;
    int breakLevel = -1;
    int lastRec = 0;
    bool atEnd = false;
};

// One element of a band being placed; stretching texts keep their lines across page splits.
struct Piece {
    Element* e;
    double top;            // mm from the segment's top
    QStringList lines;
    double lineHeight = 0;
    int next = 0;          // first line not yet placed
    bool stretch = false;
    bool isText = false;
};

bool truthy(const QVariant& v)
{
    if (v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("S") || s == QLatin1String("T") || s == QLatin1String("1")
            || s == QLatin1String("TRUE") || s == QLatin1String("Y");
    }
    return v.toDouble() != 0;
}

// Whether any band of the report (or of its sub-reports) prints the number of pages, which is only known
// once the last page is laid out.
bool printsPageTotal(Report& r)
{
    // Visibility is not asked about, because a beforePrint callback can still change it after
    // pages have been handed over.
    auto scan = [](Band& b) {
        for (auto& e : b.elements) {
            if (e->kind() == Element::Kind::SysData) {
                const auto what = static_cast<SysData*>(e.get())->what;
                if (what == SysData::What::PageCount || what == SysData::What::PageNofM) return true;
            } else if (e->kind() == Element::Kind::SubReport && printsPageTotal(static_cast<SubReport*>(e.get())->report())) {
                return true;
            }
        }
        return false;
    };
    if (scan(r.titleBand) || scan(r.pageHeader) || scan(r.columnHeader) || scan(r.detail) || scan(r.summary)
        || scan(r.pageFooter))
        return true;
    for (auto& g : r.groups())
        if (scan(g->header) || scan(g->footer)) return true;
    return false;
}

// Holds the state of one layout run. y_ is the position on the last page of doc_, where drawing
// goes, and pageTop_ the position just below that page's headers. runReport() walks the rows
// through runLevel(), which prints bands through printBand() and placeSegment(); the latter calls
// newPage() when room runs out. newPage() finishes the page or, inside a kept-together group,
// throws Restart for runGroupInstance() to catch. run() moves doc_ out, so an Engine serves one
// run.
class Engine {
public:
    // With a sink, each page is handed over as soon as nothing can change it any more and then dropped,
    // so a long report never holds more than the page being laid out.
    explicit Engine(Report& r, const PageSink* sink = nullptr) : main_(r), ps_(r.page), sink_(sink)
    {
        now_ = r.printTime.isValid() ? r.printTime : db::now();
        // A printed page total forces the pages to be kept until run() has filled it in; they then
        // go to the sink one after another at the end.
        streaming_ = sink_ && !printsPageTotal(r);
    }

    Document run()
    {
        doc_.title = main_.title;
        collectCalcs(main_);
        runReport(main_, true);
        if (!doc_.pages.empty()) {
            finishPage();
            // Which page is last is known only now, so its footer was printed like the others, and
            // its commands are cut out again by their recorded range.
            if (!main_.pageFooter.printOnLastPage && lastFooter_.first >= 0) {
                auto& cmds = doc_.pages.back().commands;
                cmds.erase(cmds.begin() + lastFooter_.first, cmds.begin() + lastFooter_.second);
            }
        }
        const QString total = QString::number(doc_.pages.size());
        for (auto& page : doc_.pages)
            for (auto& c : page.commands)
                if (c.text.contains(kPageCountMark))
                    c.text.replace(kPageCountMark, total);
        if (sink_) {
            for (size_t i = flushed_; i < doc_.pages.size(); ++i)
                handOver(i);
        }
        return std::move(doc_);
    }

private:
    // ---- calcs ----------------------------------------------------------------------------------
    void collectCalcs(Report& r)
    {
        auto scan = [&](Band& b) {
            for (auto& e : b.elements) {
                if (e->kind() == Element::Kind::Calc) {
                    auto* c = static_cast<Calc*>(e.get());
                    calcs_.push_back({c, c->source ? c->source : r.data, &r});
                } else if (e->kind() == Element::Kind::SubReport) {
                    collectCalcs(static_cast<SubReport*>(e.get())->report());
                }
            }
        };
        scan(r.titleBand); scan(r.pageHeader); scan(r.columnHeader); scan(r.detail);
        scan(r.summary); scan(r.pageFooter);
        for (auto& g : r.groups()) { scan(g->header); scan(g->footer); }
    }

    // Matches by source, not by owner, so a Calc in a main-report band can follow a sub-report's
    // rows. Null values leave it unchanged.
    void accumulate(RowSource* src)
    {
        for (auto& c : calcs_) {
            if (c.source != src) continue;
            Calc& k = *c.calc;
            if (k.function == Calc::Function::Count) {
                if (k.field.isEmpty() || !src->value(k.field).isNull()) k.value += 1;
            } else {
                const QVariant v = src->value(k.field);
                if (!v.isNull()) k.value += v.toDouble();
            }
        }
    }

    // ---- pages ----------------------------------------------------------------------------------
    double footerHeight() const { return main_.pageFooter.visible ? main_.pageFooter.height : 0; }
    double flowBottom() const { return ps_.size().height() - ps_.marginBottom - footerHeight(); }
    bool atPageTop() const { return y_ <= pageTop_ + kEps; }

    // Pages before the current one are final: a group kept together never rewinds past a page break.
    void handOver(size_t index)
    {
        (*sink_)(doc_.pages[index]);
        // Swapping with an empty vector frees the memory at once, which clear() would not do. The
        // Page itself stays, because page numbers and the total come from the size of doc_.pages.
        std::vector<DrawCommand>().swap(doc_.pages[index].commands);
        flushed_ = index + 1;
    }

    void startPage()
    {
        // Must be read before handOver() empties that page's commands. A page with 200 commands
        // makes the next one reserve 250; the first page reserves 80.
        const size_t previous = doc_.pages.empty() ? 64 : doc_.pages.back().commands.size();
        if (streaming_ && !doc_.pages.empty())
            handOver(doc_.pages.size() - 1);
        doc_.pages.push_back(Page{ps_.size(), {}});
        doc_.pages.back().commands.reserve(previous + previous / 4);   // pages are alike: grow once
        y_ = ps_.marginTop;
        if (doc_.pages.size() > 1 || main_.pageHeader.printOnFirstPage)
            printFixed(main_.pageHeader, main_);
        printFixed(main_.columnHeader, main_);
        // Set after the headers, so atPageTop() means that no flowing band has taken space on this
        // page yet.
        pageTop_ = y_;
    }

    // Prints the footer at its fixed place and puts y_ back, so the flow position is unaffected.
    // The range of its commands is noted for run(), which may have to remove them.
    void finishPage()
    {
        Band& f = main_.pageFooter;
        const double keep = y_;
        y_ = ps_.size().height() - ps_.marginBottom - f.height;
        const int before = int(doc_.pages.back().commands.size());
        printFixed(f, main_);
        lastFooter_ = {before, int(doc_.pages.back().commands.size())};
        y_ = keep;
    }

    void newPage()
    {
        // A group kept together that started below a page top restarts on a fresh page as soon as it
        // crosses one: the outermost such group under way is unwound now instead of after laying out
        // the rest of it.
        if (!keeping_.empty())
            throw Restart{keeping_.front()};
        finishPage();
        startPage();
    }

    // ---- reports and groups -----------------------------------------------------------------------
    void runReport(Report& r, bool isMain)
    {
        if (r.beforePrint) r.beforePrint(r);
        // Clears this report's own run totals each time it runs: a sub-report's start anew with
        // each printing of its band, while a parent's Calc fed by the same rows goes on adding.
        for (auto& c : calcs_)
            if (c.owner == &r && !c.calc->resetGroup) c.calc->value = 0;
        RowSource* d = r.data;
        bool empty = true;
        if (d) {
            d->first();
            empty = d->eof();
        }
        // A report without a data source is not treated as empty: its title and summary still
        // print.
        if (empty && d && !r.printIfEmpty)
            return;
        if (isMain) startPage();
        printBand(r.titleBand, r);
        // The main report's column header comes from startPage() on each page; a sub-report's is
        // printed once, in the flow.
        if (!isMain) printBand(r.columnHeader, r);
        if (!empty) {
            Run run{r, d};
            runLevel(run, 0);
        }
        printBand(r.summary, r);
    }

    QVariantList keysOf(Run& run)
    {
        QVariantList keys;
        for (auto& g : run.report.groups()) keys << run.data->value(g->field);
        return keys;
    }

    // Compares from the outermost group inwards, so an outer change wins: going from keys (A, 2)
    // to (B, 2) gives 0 and ends the inner group too, although its own key is the same.
    int firstChanged(Run& run, const QVariantList& keys)
    {
        auto& gs = run.report.groups();
        for (int i = 0; i < int(gs.size()); ++i)
            if (run.data->value(gs[i]->field) != keys[i]) return i;
        return -1;
    }

    // Level n loops over the instances of group n; the level past the last group loops over detail
    // rows. For rows (A, 1), (A, 2), (B, 2) the first change has level 1 and is handled by the
    // inner loop. The second has level 0, so the inner loop returns, the outer footer prints, and
    // the outer loop goes on at the third row.
    void runLevel(Run& run, int level)
    {
        RowSource* d = run.data;
        auto& gs = run.report.groups();
        if (level == int(gs.size())) {
            for (;;) {
                // Added before printing, so a Calc in the detail band already includes the current
                // row.
                accumulate(d);
                printBand(run.report.detail, run.report);
                const int r = d->recNo();
                const QVariantList keys = keysOf(run);
                d->next();
                if (d->eof()) {
                    run.atEnd = true;
                    // Goes back to the last row, so that the footers and the summary still have
                    // its fields to read.
                    if (d->recNo() != r) d->setRecNo(r);
                    return;
                }
                const int changed = firstChanged(run, keys);
                if (changed >= 0) {
                    // Footers print with the group's last row current.
                    run.breakLevel = changed;
                    run.lastRec = r;
                    d->setRecNo(r);
                    return;
                }
            }
        }
        for (;;) {
            runGroupInstance(run, level);
            // A break further out than this level belongs to the caller, whose footer must print
            // before the source moves on.
            if (run.atEnd || run.breakLevel < level) return;
            d->setRecNo(run.lastRec + 1);
            run.breakLevel = -1;
        }
    }

    // What a kept-together attempt may have to take back. The row position is not part of it:
    // runGroupInstance() keeps that itself, and a sub-report goes back to first() whenever it
    // runs.
    struct Snapshot {
        size_t pages, cmds, bands;
        double y, pageTop;
        std::vector<double> calcs;
        std::pair<int, int> lastFooter;
    };

    Snapshot snapshot() const
    {
        Snapshot s{doc_.pages.size(), doc_.pages.back().commands.size(), doc_.bands.size(), y_, pageTop_, {},
                   lastFooter_};
        for (auto& c : calcs_) s.calcs.push_back(c.calc->value);
        return s;
    }

    void restore(const Snapshot& s)
    {
        doc_.pages.resize(s.pages);
        doc_.pages.back().commands.resize(s.cmds);
        doc_.bands.resize(s.bands);
        y_ = s.y;
        pageTop_ = s.pageTop;
        lastFooter_ = s.lastFooter;
        for (size_t i = 0; i < calcs_.size(); ++i) calcs_[i].calc->value = s.calcs[i];
    }

    // A kept-together group that starts below a page top is laid out as an attempt. If it needs a
    // new page, what it printed is undone and it is laid out again from a fresh page, where it may
    // cross pages if it is too long for one. The beforePrint callbacks of its bands then run
    // again, so they must not count on being called once.
    void runGroupInstance(Run& run, int level)
    {
        Group& g = *run.report.groups()[level];
        const bool check = g.keepTogether && !atPageTop();
        const int startRec = run.data->recNo();
        // Totals tied to the group are cleared before its header, and its footer prints while the
        // group's last row is still current.
        auto body = [&] {
            for (auto& c : calcs_)
                if (c.calc->resetGroup == &g) c.calc->value = 0;
            printBand(g.header, run.report);
            runLevel(run, level + 1);
            printBand(g.footer, run.report);
        };
        if (!check) {
            body();
            return;
        }
        const Snapshot s = snapshot();
        const int attempt = ++attempts_;
        try {
            // The guard takes the attempt off keeping_ both on a normal return and while Restart
            // unwinds, before the handler runs.
            struct Keeping {
                std::vector<int>& list;
                ~Keeping() { list.pop_back(); }
            } keeping{keeping_};
            keeping_.push_back(attempt);
            body();
            return;
        } catch (const Restart& r) {
            // newPage() names the outermost attempt, so inner groups pass the exception on.
            if (r.attempt != attempt) throw;
        }
        restore(s);
        run.data->setRecNo(startRec);
        run.atEnd = false;
        run.breakLevel = -1;
        // keeping_ is empty here, so this call cannot throw Restart; it finishes the page on which
        // the group had first started.
        newPage();
        body();
    }

    // ---- bands ------------------------------------------------------------------------------------
    // Placements are kept for whoever reads the whole document; a streamed report has no such reader.
    void recordPlacement(const Band& b, double height)
    {
        // Has to be called before y_ moves on, because it records the band's top.
        if (!sink_) doc_.bands.push_back({b.name, int(doc_.pages.size()) - 1, y_, height});
    }

    // For page headers, column headers and footers: no check for room and no splitting, and the
    // band's set height is used even when a text in it is longer. The callback runs for a hidden
    // band too, so it can switch it on.
    void printFixed(Band& b, Report& owner)
    {
        if (b.beforePrint) b.beforePrint(b);
        if (!b.visible || (b.height <= 0 && b.elements.empty())) return;
        std::vector<Element*> els;
        for (auto& e : b.elements) els.push_back(e.get());
        auto pieces = makePieces(els, 0, owner);
        emitChunk(b, pieces, true, b.height, -1);
        recordPlacement(b, b.height);
        y_ += b.height;
    }

    // A hidden band is skipped without its callback; a callback that runs may still hide the band.
    // The first visible sub-report divides the band: elements starting above its top edge print
    // first, then the child's rows flow, and the rest follows, measured from the sub-report's
    // bottom edge.
    void printBand(Band& b, Report& owner)
    {
        if (!b.visible) return;
        if (b.beforePrint) b.beforePrint(b);
        if (!b.visible || (b.height <= 0 && b.elements.empty())) return;
        SubReport* sub = nullptr;
        for (auto& e : b.elements)
            if (e->kind() == Element::Kind::SubReport && e->visible) { sub = static_cast<SubReport*>(e.get()); break; }
        if (!sub) {
            std::vector<Element*> els;
            for (auto& e : b.elements) els.push_back(e.get());
            placeSegment(b, owner, els, 0, b.height);
            return;
        }
        const double subTop = sub->geometry.top(), subBottom = sub->geometry.bottom();
        std::vector<Element*> above, below;
        for (auto& e : b.elements) {
            if (e.get() == sub) continue;
            (e->geometry.top() < subTop ? above : below).push_back(e.get());
        }
        if (subTop > 0 || !above.empty()) placeSegment(b, owner, above, 0, subTop);
        runReport(sub->report(), false);
        if (b.height - subBottom > kEps || !below.empty())
            placeSegment(b, owner, below, subBottom, qMax(0.0, b.height - subBottom));
    }

    QString textOf(Element* e, Report& owner)
    {
        switch (e->kind()) {
        case Element::Kind::Label:
            return static_cast<Label*>(e)->caption;
        case Element::Kind::DBText: {
            auto* t = static_cast<DBText*>(e);
            RowSource* src = t->source ? t->source : owner.data;
            // A source without rows prints blank. After the last row, runLevel() has put the
            // cursor back, so footers and summary print that row's values.
            if (!src || (src->eof() && src->recNo() == 0)) return {};
            const QString fmt = t->displayFormat.isEmpty() ? src->displayFormat(t->field) : t->displayFormat;
            return formatValue(src->value(t->field), fmt, src->fieldType(t->field));
        }
        case Element::Kind::SysData: {
            auto* s = static_cast<SysData*>(e);
            QString v;
            switch (s->what) {
            case SysData::What::Date: v = db::formatDateTime(now_, s->format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : s->format); break;
            case SysData::What::Time: v = db::formatDateTime(now_, s->format.isEmpty() ? QStringLiteral("hh:nn") : s->format); break;
            case SysData::What::DateTime: v = db::formatDateTime(now_, s->format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : s->format); break;
            case SysData::What::PageNumber: v = QString::number(doc_.pages.size()); break;
            case SysData::What::PageCount: v = kPageCountMark; break;
            case SysData::What::PageNofM: v = QString::number(doc_.pages.size()) + QStringLiteral(" de ") + kPageCountMark; break;
            }
            return s->prefix + v;
        }
        case Element::Kind::Calc: {
            auto* c = static_cast<Calc*>(e);
            return db::formatNumber(c->value, c->displayFormat);
        }
        default:
            return {};
        }
    }

    // cut is where the segment begins within the band, so an element at 12 mm in a segment cut at
    // 10 is placed 2 mm down. Texts are evaluated once here, so a memo split over pages keeps the
    // value it had at the start.
    std::vector<Piece> makePieces(const std::vector<Element*>& els, double cut, Report& owner)
    {
        std::vector<Piece> out;
        for (Element* e : els) {
            if (!e->visible) continue;
            Piece p{e, e->geometry.top() - cut, {}};
            if (auto* t = dynamic_cast<TextElement*>(e)) {
                p.isText = true;
                const QString text = textOf(e, owner);
                p.lines = t->wordWrap ? wrapText(t->font, text, e->geometry.width()) : text.split(QLatin1Char('\n'));
                p.lineHeight = metricsOf(t->font).lineHeight;
                p.stretch = t->stretch;
            } else if (e->kind() == Element::Kind::CheckBox) {
                auto* c = static_cast<CheckBox*>(e);
                if (!c->field.isEmpty() && owner.data) c->checked = truthy(owner.data->value(c->field));
            }
            out.push_back(std::move(p));
        }
        return out;
    }

    // A 5 mm band with a stretching text 1 mm down that fills three 4 mm lines becomes 1 + 12 = 13
    // mm high. The result is at least the designed height.
    static double stretchedHeight(const std::vector<Piece>& pieces, double height)
    {
        double h = height;
        for (auto& p : pieces)
            if (p.stretch) h = qMax(h, p.top + qMax(p.e->geometry.height(), p.lines.size() * p.lineHeight));
        return h;
    }

    // Prints the segment whole if it fits, else on a new page if that is enough, else split. Say
    // 30 mm are left, an empty page offers 40, and a memo 2 mm down has ten 4 mm lines, 42 mm in
    // all: seven lines go here (28 / 4) and the other three need 12 mm on the next page. Without a
    // stretching text of two or more lines nothing can split, so the segment prints at a page top
    // even when it is too tall.
    void placeSegment(Band& b, Report& owner, const std::vector<Element*>& els, double cut, double height)
    {
        std::vector<Piece> pieces = makePieces(els, cut, owner);
        const double bandH = stretchedHeight(pieces, height);
        bool splittable = false;
        for (auto& p : pieces) splittable = splittable || (p.stretch && p.lines.size() > 1);
        bool first = true;
        for (;;) {
            const double avail = flowBottom() - y_;
            double need = bandH;
            if (!first) {
                need = 0;
                for (auto& p : pieces)
                    if (p.stretch) need = qMax(need, (p.lines.size() - p.next) * p.lineHeight);
            }
            if (need <= avail + kEps || (!splittable && atPageTop())) {
                emitChunk(b, pieces, first, need, -1);
                recordPlacement(b, need);
                y_ += need;
                return;
            }
            const double fresh = flowBottom() - pageTop_;
            if (first && !atPageTop() && (bandH <= fresh + kEps || !splittable)) {
                newPage();
                continue;
            }
            // Split: as many lines of each stretching text as fit; the rest continues on the next page.
            bool placed = false;
            for (auto& p : pieces) {
                if (!p.stretch) continue;
                const double top = first ? p.top : 0;
                int n = int((avail - top + kEps) / p.lineHeight);
                n = qBound(0, n, int(p.lines.size()) - p.next);
                placed = placed || n > 0;
            }
            // Not even one line would fit, so the segment moves on whole. At a page top moving on
            // would gain nothing, and a chunk is emitted instead.
            if (!placed && !atPageTop()) {
                newPage();
                continue;
            }
            emitChunk(b, pieces, first, avail, avail);
            recordPlacement(b, avail);
            y_ += avail;
            newPage();
            first = false;
        }
    }

    // Emits one chunk of a band at y_. limit >= 0 bounds the stretching texts' lines to that height.
    void emitChunk(Band& b, std::vector<Piece>& pieces, bool first, double height, double limit)
    {
        auto& cmds = doc_.pages.back().commands;
        const double x0 = ps_.marginLeft;
        if (b.background.isValid() && height > 0) {
            DrawCommand bg;
            bg.type = DrawCommand::Type::Rect;
            bg.rect = QRectF(x0, y_, ps_.printableWidth(), height);
            bg.pen = QColor();
            bg.brush = b.background;
            bg.element = b.name;
            cmds.push_back(bg);
        }
        for (auto& p : pieces) {
            // Continuations carry only the stretching texts; the other elements were drawn whole
            // with the first chunk.
            if (!p.stretch && !first) continue;
            Element* e = p.e;
            const double top = y_ + (first ? p.top : 0);
            QRectF r(x0 + e->geometry.left(), top, e->geometry.width(), e->geometry.height());
            if (p.isText) {
                auto* t = static_cast<TextElement*>(e);
                int from = p.stretch ? p.next : 0;
                int to = int(p.lines.size());
                if (p.stretch && limit >= 0) {
                    const double room = limit - (first ? p.top : 0);
                    to = qMin(to, from + qMax(0, int((room + kEps) / p.lineHeight)));
                    // A line taller than the room at a page top is printed anyway; otherwise
                    // placeSegment() would turn pages without end.
                    if (to == from && from < int(p.lines.size()) && atPageTop() && room > 0) to = from + 1;
                }
                if (t->background.isValid() && first) {
                    DrawCommand bg;
                    bg.type = DrawCommand::Type::Rect;
                    bg.rect = r;
                    bg.pen = QColor();
                    bg.brush = t->background;
                    bg.element = e->name;
                    cmds.push_back(bg);
                }
                for (int i = from; i < to; ++i) {
                    // A blank line draws nothing but keeps its height, since the positions come
                    // from i.
                    if (p.lines[i].isEmpty()) continue;
                    DrawCommand c;
                    c.type = DrawCommand::Type::Text;
                    c.rect = QRectF(r.left(), top + (i - from) * p.lineHeight, r.width(), p.lineHeight);
                    c.text = p.lines[i];
                    c.font = t->font;
                    c.alignment = t->alignment;
                    c.element = e->name;
                    cmds.push_back(std::move(c));
                }
                if (p.stretch) p.next = to;
                continue;
            }
            DrawCommand c;
            c.element = e->name;
            c.rect = r;
            switch (e->kind()) {
            case Element::Kind::Shape: {
                auto* s = static_cast<Shape*>(e);
                c.pen = s->pen;
                c.brush = s->brush;
                c.penWidth = s->penWidth;
                switch (s->type) {
                case Shape::Type::Rectangle: c.type = DrawCommand::Type::Rect; break;
                case Shape::Type::RoundRect: c.type = DrawCommand::Type::RoundRect; break;
                case Shape::Type::Ellipse: c.type = DrawCommand::Type::Ellipse; break;
                case Shape::Type::HLine:
                    c.type = DrawCommand::Type::Line;
                    c.rect = QRectF(r.topLeft(), QPointF(r.right(), r.top()));
                    break;
                case Shape::Type::VLine:
                    c.type = DrawCommand::Type::Line;
                    c.rect = QRectF(r.topLeft(), QPointF(r.left(), r.bottom()));
                    break;
                }
                break;
            }
            case Element::Kind::Image: {
                auto* im = static_cast<Image*>(e);
                if (im->picture.isNull()) continue;
                c.type = DrawCommand::Type::Image;
                c.image = im->picture;
                if (!im->stretch) {
                    // Takes the largest size that fits the frame: a 200 x 100 picture in a 40 x 40
                    // mm frame prints 40 x 20, centred.
                    QSizeF s = QSizeF(im->picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    c.rect = QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s);
                }
                break;
            }
            case Element::Kind::CheckBox:
                c.type = DrawCommand::Type::CheckBox;
                c.checked = static_cast<CheckBox*>(e)->checked;
                break;
            default:
                continue;
            }
            cmds.push_back(std::move(c));
        }
    }

    Report& main_;
    PageSetup ps_;
    const PageSink* sink_ = nullptr;
    bool streaming_ = false;
    size_t flushed_ = 0;     // pages already handed to the sink
    QDateTime now_;
    Document doc_;
    double y_ = 0;
    double pageTop_ = 0;
    std::pair<int, int> lastFooter_{-1, -1};
    std::vector<CalcRef> calcs_;
    struct Restart {
        int attempt;
    };
    std::vector<int> keeping_;   // keep-together groups under way that started below a page top, outermost first
    int attempts_ = 0;
};

} // namespace

Document Report::render()
{
    return Engine(*this).run();
}

int Report::render(const PageSink& sink)
{
    return Engine(*this, &sink).run().pageCount();
}

} // namespace report
