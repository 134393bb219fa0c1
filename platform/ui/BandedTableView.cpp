/*
 * Draws a two-row table header: section captions in the lower half, and in the upper half one cell
 * for each run of columns sharing a band. The view holds the list of bands, and a column refers to
 * its band by index. When painting, the header reads the columns from the model and the captions
 * and alignment from the view, so it keeps no band data of its own.
 */
#include "platform/ui/BandedTableView.h"
#include "platform/ui/QueryModel.h"
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace ui {

namespace {

// Column captions in the lower half, band captions across their columns in the upper half.
class BandHeader : public QHeaderView {
public:
    explicit BandHeader(BandedTableView* view) : QHeaderView(Qt::Horizontal, view), view_(view)
    {
        // A header made by hand is not clickable by default, and sectionClicked depends on it.
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(s.height() * 2);
        return s;
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        QRect lower = rect;
        // setTop keeps the bottom edge: a section of height 48 at top 0 is painted from 24 down.
        lower.setTop(rect.top() + rect.height() / 2);
        QHeaderView::paintSection(p, lower, logicalIndex);
    }

    void paintEvent(QPaintEvent* e) override
    {
        // The base paints the sections first, leaving the upper half for the band cells.
        QHeaderView::paintEvent(e);
        QPainter p(viewport());
        const int half = viewport()->height() / 2;
        QueryModel* m = view_->queryModel();
        const int n = m->columnCountShown();
        // Each run of adjacent visible columns of one band gets one band cell.
        int c = 0;
        while (c < n) {
            if (isSectionHidden(c)) {
                ++c;
                continue;
            }
            const int band = m->column(c)->band;
            int left = sectionViewportPosition(c);
            int right = left + sectionSize(c);
            int d = c + 1;
            // A hidden column never ends a run: bands 0, 1, 0 with the middle column hidden give
            // one cell over both outer columns.
            for (; d < n; ++d) {
                if (isSectionHidden(d))
                    continue;
                if (m->column(d)->band != band)
                    break;
                right = sectionViewportPosition(d) + sectionSize(d);
            }
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(left, 0, right - left, half);
            opt.section = c;
            opt.text = view_->bandCaptionOf(c);
            // band() does not check its index, so a column without a listed band is centred here
            // and gets an empty caption.
            opt.textAlignment = band >= 0 && band < view_->bandCount() ? view_->band(band).alignment : Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            c = d;
        }
    }

private:
    BandedTableView* view_;
};

} // namespace

BandedTableView::BandedTableView(QWidget* parent) : TableView(parent)
{
    auto* header = new BandHeader(this);
    setHorizontalHeader(header);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (Column* c = model_->column(section))
            emit titleClick(*c);
    });
}

int BandedTableView::addBand(const QString& caption)
{
    // Appending may move the list's storage, so a reference obtained from band() must not be kept
    // across this call.
    bands_.append(Band{caption});
    horizontalHeader()->viewport()->update();
    return int(bands_.size()) - 1;
}

QString BandedTableView::bandCaptionOf(int column) const
{
    Column* c = model_->column(column);
    if (!c || c->band < 0 || c->band >= bands_.size())
        return {};
    return bands_[c->band].caption;
}

Column& BandedTableView::addColumn(int band, const QString& fieldName, const QString& caption, Column::Editor editor)
{
    Column& c = TableView::addColumn(fieldName, caption, editor);
    c.band = band;
    return c;
}

} // namespace ui
