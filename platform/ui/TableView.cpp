/*
 * Extends DataGrid with per-cell colours, a summary footer, a new-row line and a detail view laid
 * over a line of the grid. The model maps view rows to data rows, the new-row line or the detail
 * line, so rowAt() is asked before a view row is treated as a record. Model changes and column
 * resizes run one refresh: drop cached summaries, repaint the footer, place the detail view, then
 * set the spans again. Painting goes through GridDelegate to cellStyle(), and GridFooter draws
 * what summaryText() returns.
 */
#include "platform/ui/TableView.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Field.h"
#include "platform/db/Number.h"
#include "platform/db/Query.h"
#include "platform/ui/CellDelegate.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Look.h"
#include "platform/ui/QueryModel.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace ui {

namespace {

// Shared by paint() and editorEvent(), so the area that reacts to a click is the one drawn. The
// button takes at most 18 pixels and never more than half the cell: a 30-pixel cell gives w = 15
// and a rectangle 14 wide.
QRect ellipsisRect(const QRect& cell)
{
    const int w = qMin(18, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
}

} // namespace

// Paints cells with the colouring callback and provides the date and ellipsis editors.
class GridDelegate : public CellDelegate {
public:
    explicit GridDelegate(TableView* view) : CellDelegate(view->queryModel(), view), view_(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QueryModel* m = view_->queryModel();
        const QueryModel::RowRef r = m->rowAt(index.row());
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (r.kind != QueryModel::RowKind::Data) {
            if (r.kind == QueryModel::RowKind::NewRow) {
                opt.font.setItalic(true);
                opt.state &= ~QStyle::State_Selected;
            }
            QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, view_);
            return;
        }
        const CellStyle st = view_->cellStyle(r.dataRow, index.column());
        // cellStyle() already carries the highlight in its colours. With the flag left on, the
        // style would paint its own selection and the callback's colours would be lost on the
        // focused row.
        opt.state &= ~QStyle::State_Selected;
        if (st.background.isValid())
            opt.backgroundBrush = st.background;
        opt.palette.setColor(QPalette::Text, st.text);
        opt.font.setBold(st.bold);
        Column* col = m->column(index.column());
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, view_);
        if (col && col->editor == Column::Editor::Ellipsis) {
            QStyleOptionButton b;
            b.rect = ellipsisRect(option.rect);
            b.text = QStringLiteral("...");
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p, view_);
        }
    }

    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        Column* col = view_->queryModel()->column(index.column());
        // Only a release inside the button rectangle with a handler set is consumed; other events
        // go on to CellDelegate.
        if (col && col->editor == Column::Editor::Ellipsis && e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (ellipsisRect(option.rect).contains(me->position().toPoint()) && col->onButtonClick) {
                guarded([&] { col->onButtonClick(*col); });
                return true;
            }
        }
        return CellDelegate::editorEvent(e, model, option, index);
    }

private:
    TableView* view_;
};

// The summary line under the rows, aligned with the columns.
class GridFooter : public QWidget {
public:
    explicit GridFooter(TableView* view) : QWidget(view), view_(view)
    {
        setAutoFillBackground(true);
        QFont f = font();
        f.setBold(true);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(rect().topLeft(), rect().topRight());
        QHeaderView* h = view_->horizontalHeader();
        // Section positions count from the viewport's left edge, while the footer paints from its
        // own. A viewport at x 17 and a footer at x 1 give an offset of 16; horizontal scrolling
        // is already in sectionViewportPosition().
        const int x0 = view_->viewport()->x() - x();
        p.setPen(palette().buttonText().color());
        for (int c = 0; c < view_->queryModel()->columnCountShown(); ++c) {
            Column* col = view_->queryModel()->column(c);
            if (!col || col->summary == SummaryKind::None || view_->isColumnHidden(c))
                continue;
            QRect cell(x0 + h->sectionViewportPosition(c), 1, h->sectionSize(c), height() - 2);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, view_->summaryText(c));
        }
    }

private:
    TableView* view_;
};

TableView::TableView(QWidget* parent) : DataGrid(parent)
{
    setItemDelegate(new GridDelegate(this));
    setRowSelect(true);
    setShowGrid(true);
    setWantsEnter(this, true);
    verticalHeader()->setFixedWidth(16);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int viewRow) {
        const QueryModel::RowRef r = model_->rowAt(viewRow);
        if (!detail_ || r.kind != QueryModel::RowKind::Data)
            return;
        if (expandedRow() == r.dataRow)
            collapse();
        else
            expand(r.dataRow);
    });
    auto refresh = [this] {
        summaryCache_.clear();
        if (footer_ && footer_->isVisible())
            footer_->update();
        placeDetail();
        applySpans();
    };
    connect(model_, &QAbstractItemModel::dataChanged, this, refresh);
    connect(model_, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(model_, &QAbstractItemModel::modelReset, this, refresh);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, refresh);
    // A reopened dataset's first record is a new focused record even at the same position.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { lastFocusedRow_ = -2; });
}

TableView::~TableView() = default;

Column& TableView::addColumn(const QString& fieldName, const QString& caption, Column::Editor editor)
{
    Column& c = DataGrid::addColumn(fieldName, caption);
    c.editor = editor;
    c.postAtOnce = editor == Column::Editor::CheckBox || editor == Column::Editor::Date;
    if (editor == Column::Editor::Ellipsis)
        c.readOnly = true;
    return c;
}

// Colours are settled in three steps, each over the last: the column's own or the palette's, the
// highlight for the focused row, then the callback, which can therefore override even the
// highlight.
CellStyle TableView::cellStyle(int row, int column) const
{
    CellStyle st;
    Column* col = model_->column(column);
    // recNo() counts from 1 and rows from 0: record 3 is row 2.
    st.selected = model_->active() && row == dataSet()->recNo() - 1;
    const QPalette& pal = palette();
    st.text = col && col->textColor.isValid() ? col->textColor : pal.color(QPalette::Text);
    st.background = col && col->background.isValid() ? col->background : pal.color(QPalette::Base);
    if (st.selected && selectionBehavior() == QAbstractItemView::SelectRows) {
        st.text = pal.color(QPalette::HighlightedText);
        st.background = pal.color(QPalette::Highlight);
    }
    if (onCustomDrawCell && col) {
        guarded([&] { onCustomDrawCell(row, *col, st); });
    }
    return st;
}

void TableView::setFooterVisible(bool on)
{
    if (on && !footer_)
        footer_ = new GridFooter(this);
    if (footer_)
        footer_->setVisible(on);
    updateGeometries();
}

bool TableView::footerVisible() const
{
    // isHidden() reflects the setting itself, so this is true even before the grid's window is on
    // screen, when isVisible() would be false.
    return footer_ && !footer_->isHidden();
}

double TableView::summaryValue(int column) const
{
    Column* col = model_->column(column);
    if (!col || !model_->active() || col->summary == SummaryKind::None)
        return 0;
    // The kind is part of the key, so changing a column's summary kind cannot return the old
    // figure: column 3 with a kind numbered 2 gives 3 * 256 + 2 = 770.
    const quint64 key = (quint64(column) << 8) | quint64(col->summary);
    if (auto it = summaryCache_.constFind(key); it != summaryCache_.constEnd())
        return *it;
    const double v = computeSummary(column);
    summaryCache_.insert(key, v);
    return v;
}

double TableView::computeSummary(int column) const
{
    Column* col = model_->column(column);
    db::Query* q = dataSet();
    db::DecimalSum sum;   // figures at a scale add up exactly
    double best = 0;
    int count = 0;
    guarded([&] {
        std::vector<int> rows;
        // With a filter or a master-detail link, view rows and dataset rows can differ, so the
        // model is asked line by line and only data lines count. Otherwise every record is taken
        // by number.
        if (model_->filterValue().isValid() || !masterKeyField_.isEmpty() || master_) {
            for (int v = 0; v < model_->rowCount(); ++v)
                if (model_->rowAt(v).kind == QueryModel::RowKind::Data)
                    rows.push_back(model_->rowAt(v).dataRow);
        } else {
            const int n = q->recordCount();
            for (int r = 0; r < n; ++r)
                rows.push_back(r);
        }
        for (int r : rows) {
            const QVariant v = model_->value(r, column);
            // Nulls count nowhere, so the average of 4, null and 6 is 10 / 2 = 5.
            if (v.isNull())
                continue;
            const double x = v.toDouble();
            // The first value seeds best; starting from 0 would give a Max of 0 for -5 and -2
            // instead of -2.
            if (count == 0 || (col->summary == SummaryKind::Min ? x < best : x > best))
                best = x;
            sum.add(x);
            ++count;
        }
    });
    switch (col->summary) {
    case SummaryKind::Sum: return sum.value();
    case SummaryKind::Count: return count;
    // No values gives 0 rather than a division by zero.
    case SummaryKind::Average: return count ? sum.value() / count : 0;
    case SummaryKind::Min:
    case SummaryKind::Max: return best;
    case SummaryKind::None: break;
    }
    return 0;
}

QString TableView::summaryText(int column) const
{
    Column* col = model_->column(column);
    if (!col || col->summary == SummaryKind::None)
        return {};
    const double v = summaryValue(column);
    // Text before the first pattern character is a caption ("Total:,0").
    const QString& f = col->summaryFormat;
    // For "Total:,0" the scan stops at i = 6, giving the caption "Total:" and the pattern ",0". A
    // caption therefore cannot hold #, 0, a comma or a period. Without a pattern character the
    // whole format is caption and the pattern is empty.
    int i = 0;
    while (i < f.size() && !QStringLiteral("#0,.").contains(f[i]))
        ++i;
    return f.left(i) + db::formatNumber(v, f.mid(i));
}

void TableView::setNewItemRow(bool visible, const QString& text)
{
    model_->setNewRowLine(visible, text);
    applySpans();
}

bool TableView::newItemRowVisible() const
{
    const int n = model_->rowCount();
    return n > 0 && model_->rowAt(n - 1).kind == QueryModel::RowKind::NewRow;
}

QString TableView::newItemRowText() const { return model_->newRowText(); }

void TableView::startInsert()
{
    if (!model_->active())
        return;
    guarded([&] {
        db::Query* q = dataSet();
        // Comes first because the key is written into the new record. Only a null field is filled,
        // so a key the record already has stays.
        q->append();
        // A detail row belongs to the expanded master row.
        if (master_ && !detailKeyField_.isEmpty() && !masterKey_.isNull())
            if (db::Field* f = q->findField(detailKeyField_); f && f->isNull())
                f->setValue(masterKey_);
    });
}

void TableView::setDetail(TableView* detail, const QString& masterKeyField, const QString& detailKeyField)
{
    // Done while detail_ still points to the old view, which has to be hidden.
    collapse();
    detail_ = detail;
    masterKeyField_ = masterKeyField;
    detailKeyField_ = detailKeyField;
    if (detail) {
        detail->master_ = this;
        detail->detailKeyField_ = detailKeyField;
        // As a child of the viewport it takes geometry in the coordinates visualRect() returns and
        // is clipped with the rows.
        detail->setParent(viewport());
        detail->hide();
    }
}

void TableView::expand(int dataRow)
{
    if (!detail_ || !model_->active())
        return;
    db::Field* key = dataSet()->findField(masterKeyField_);
    if (!key)
        return;
    const QVariant value = dataSet()->valueAt(dataRow, key->index());
    model_->setExpandedRow(dataRow);
    detail_->setMasterKey(value);
    // Order matters: the detail line exists once the expanded row is set, applySpans() gives it
    // its height, and placeDetail() reads that through visualRect().
    applySpans();
    placeDetail();
}

void TableView::collapse()
{
    if (model_->expandedRow() < 0)
        return;
    model_->setExpandedRow(-1);
    if (detail_)
        detail_->hide();
    applySpans();
}

int TableView::expandedRow() const { return model_->expandedRow(); }

void TableView::setMasterKey(const QVariant& key)
{
    masterKey_ = key;
    model_->setFilter(detailKeyField_, key);
    applyColumnLayout();
}

void TableView::applySpans()
{
    // Only the detail row and the new-row line span the columns.
    clearSpans();
    const int cols = model_->columnCount();
    if (cols <= 1)
        return;
    if (model_->expandedRow() >= 0) {
        const int v = model_->viewRowOf(model_->expandedRow()) + 1;
        if (v > 0) {
            setSpan(v, 0, 1, cols);
            setRowHeight(v, detail_ ? qMax(detail_->sizeHint().height(), 120) : 120);
        }
    }
    const int last = model_->rowCount() - 1;
    if (last >= 0 && model_->rowAt(last).kind == QueryModel::RowKind::NewRow)
        setSpan(last, 0, 1, cols);
}

void TableView::placeDetail()
{
    // placing_ stops re-entry: moving or showing the detail view can bring layout events back here
    // before this call is done.
    if (!detail_ || placing_)
        return;
    const int er = model_->expandedRow();
    if (er < 0) {
        detail_->hide();
        return;
    }
    placing_ = true;
    const int v = model_->viewRowOf(er) + 1;
    QRect r = visualRect(model_->index(v, 0));
    // A partly visible line still shows the detail; one scrolled wholly out above or below hides
    // it.
    if (r.isValid() && r.bottom() >= 0 && r.top() < viewport()->height()) {
        r.setLeft(r.left() + 20);
        detail_->setGeometry(r.adjusted(0, 1, -1, -1));
        detail_->show();
    } else {
        detail_->hide();
    }
    placing_ = false;
}

void TableView::placeFooter()
{
    if (!footer_ || footer_->isHidden())
        return;
    const int h = fontMetrics().height() + 8;
    QMargins m = viewportMargins();
    // Changing the margins lays the view out again and can lead back here through resizeEvent();
    // setting them only when they differ ends that loop.
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    // Read after the margins are set: the viewport now ends above the reserved strip, and the
    // footer starts just below it.
    const QRect vp = viewport()->geometry();
    footer_->setGeometry(frameWidth(), vp.bottom() + 1 + (horizontalScrollBar()->isVisible() ? 0 : 0),
                         width() - 2 * frameWidth(), h);
    footer_->raise();
    footer_->update();
}

void TableView::updateGeometries()
{
    // The base class goes first because it lays out headers and margins; placeFooter() then claims
    // the bottom margin again.
    DataGrid::updateGeometries();
    if (footer_ && !footer_->isHidden())
        placeFooter();
    placeDetail();
}

void TableView::scrollContentsBy(int dx, int dy)
{
    DataGrid::scrollContentsBy(dx, dy);
    // Scrolling can take the detail line in or out of view, and footer cells follow the horizontal
    // offset, so both are refreshed.
    placeDetail();
    if (footer_)
        footer_->update();
}

void TableView::resizeEvent(QResizeEvent* e)
{
    DataGrid::resizeEvent(e);
    placeFooter();
    placeDetail();
}

void TableView::stepCell()
{
    const int cols = model_->columnCount();
    if (cols == 0 || model_->rowCount() == 0)
        return;
    QModelIndex cur = currentIndex();
    int row = cur.isValid() ? cur.row() : 0;
    int from = cur.isValid() ? cur.column() : -1;
    // With columns 0, 1 and 2 and column 1 hidden, Enter goes from 0 to 2, then to column 0 of the
    // next data row.
    for (int c = from + 1; c < cols; ++c)
        if (!isColumnHidden(c)) {
            setCurrentIndex(model_->index(row, c));
            return;
        }
    int first = 0;
    while (first < cols - 1 && isColumnHidden(first))
        ++first;
    // Past the last cell: the next data row's first cell, or back to the first cell of this row.
    int next = row + 1;
    while (next < model_->rowCount() && model_->rowAt(next).kind == QueryModel::RowKind::Detail)
        ++next;
    // The new-row line is not stepped onto, since making it current would start an insert through
    // currentChanged(). From the last data row the step wraps within that row.
    if (next < model_->rowCount() && model_->rowAt(next).kind == QueryModel::RowKind::Data)
        row = next;
    setCurrentIndex(model_->index(row, first));
}

void TableView::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // From an open editor the key arrives before its queued commit, which steps once it has written.
        if (state() != QAbstractItemView::EditingState)
            stepCell();
        // Accepted even while editing; an ignored Enter would travel on to the parent, where a
        // dialog could press its default button.
        e->accept();
        return;
    }
    DataGrid::keyPressEvent(e);
}

void TableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool entered = closedByEnter(hint);
    // SubmitModelCache would make the view submit the model, so the base gets NoHint in its place.
    // The step comes only after the editor is closed.
    DataGrid::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (entered)
        stepCell();
}

void TableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    DataGrid::currentChanged(current, previous);
    if (syncing_ || !current.isValid())
        return;
    if (model_->rowAt(current.row()).kind == QueryModel::RowKind::NewRow)
        startInsert();
}

void TableView::followDataSet()
{
    DataGrid::followDataSet();
    const int row = focusedRow();
    if (row != lastFocusedRow_) {
        // Stored before the signal, so a handler that leads back here compares with this row and
        // does not repeat it.
        lastFocusedRow_ = row;
        guarded([&] { emit focusedRecordChanged(row); });
    }
}

void TableView::setColumnsCustomizable(bool on)
{
    QHeaderView* h = horizontalHeader();
    // Drops the earlier connection, so calling this twice with true does not open two menus. On
    // the first call the handle is empty and nothing happens.
    disconnect(customizeMenu_);
    h->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    if (!on)
        return;
    customizeMenu_ = connect(h, &QHeaderView::customContextMenuRequested, this, [this, h](const QPoint& at) {
        QMenu menu(this);
        for (int c = 0; c < model_->columnCountShown(); ++c) {
            Column* col = model_->column(c);
            QAction* a = menu.addAction(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            a->setCheckable(true);
            // Set before toggled is connected, so filling the menu does not itself hide or show
            // columns.
            a->setChecked(!isColumnHidden(c));
            connect(a, &QAction::toggled, this, [this, col, c](bool shown) {
                col->visible = shown;
                setColumnHidden(c, !shown);
                if (autoWidth_)
                    fitColumns();
            });
        }
        menu.exec(h->mapToGlobal(at));
    });
}

int TableView::focusedRow() const
{
    return model_->active() && !dataSet()->isEmpty() ? dataSet()->recNo() - 1 : -1;
}

} // namespace ui
