/*
 * Keeps the view's current row and the dataset's record in step. A row change in the view runs
 * through currentChanged and moveDataSet to the dataset; the model's recordChanged comes back
 * through followDataSet, and syncing_ stops the echo. A model reset lays the columns out again,
 * with fitColumns sharing the width when autoWidth_ is on. Esc is caught in event before shortcuts
 * see it, in eventFilter for an open editor and in keyPressEvent for the row's edit, so one press
 * undoes one level.
 */
#include "platform/ui/DataGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/CellDelegate.h"
#include "platform/ui/Guard.h"
#include "platform/ui/QueryModel.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

// columns_ is declared before model_, so it is already constructed when its address is passed
// here.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new QueryModel(&columns_, this))
{
    setModel(model_);
    setItemDelegate(new CellDelegate(model_, this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (Column* c = model_->column(section))
            guarded([&] { emit titleClick(*c); });
    });
    connect(model_, &QueryModel::recordChanged, this, [this] { followDataSet(); });
    // Widths and hidden flags belong to the view's header, so they are applied again after a
    // reset.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyColumnLayout(); });
    connect(model_, &QueryModel::writeRefused, this, [this] { viewport()->update(); });
}

DataGrid::~DataGrid()
{
    // The model's listeners must go before the columns they read.
    setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

void DataGrid::setDataSource(db::DataSource* ds)
{
    model_->setDataSource(ds);
    applyColumnLayout();
}

db::DataSource* DataGrid::dataSource() const { return model_->dataSource(); }
db::Query* DataGrid::dataSet() const { return model_->dataSet(); }

Column& DataGrid::addColumn(const QString& fieldName, const QString& caption, int width)
{
    auto c = std::make_unique<Column>();
    c->fieldName = fieldName;
    c->caption = caption;
    c->width = width;
    columns_.push_back(std::move(c));
    model_->columnsChanged();
    // The vector holds pointers, so this reference survives later additions; call columnsChanged()
    // after changing the column through it.
    return *columns_.back();
}

// Ignores case, unlike columnByName; with two columns on one field the first wins.
Column* DataGrid::columnByField(const QString& fieldName)
{
    for (auto& c : columns_)
        if (c->fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

Column* DataGrid::columnByName(const QString& name)
{
    for (auto& c : columns_)
        if (c->name == name)
            return c.get();
    return nullptr;
}

void DataGrid::columnsChanged()
{
    model_->columnsChanged();
}

void DataGrid::applyColumnLayout()
{
    const int charWidth = fontMetrics().averageCharWidth();
    // Hidden columns get an entry too, so an index here is also the model's column number.
    designedWidths_.clear();
    for (int i = 0; i < model_->columnCountShown(); ++i) {
        Column* c = model_->column(i);
        setColumnHidden(i, !c->visible);
        int w = c->width;
        // Without a set width the field decides. A String field of size 60 with no displayWidth
        // gives chars = 60, capped at 40; at 7 pixels a character that is 40 * 7 + 8 = 288. A
        // title 50 pixels wide needs only 66, so w is 288.
        if (w <= 0) {
            db::Field* f = model_->fieldOf(i);
            int chars = f && f->displayWidth > 0 ? f->displayWidth : 12;
            if (f && f->displayWidth <= 0 && f->size > 0 && f->dataType() == db::FieldType::String)
                chars = f->size;
            const int title = fontMetrics().horizontalAdvance(model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
            w = qMax(qMin(chars, 40) * charWidth + 8, title + 16);
        }
        setColumnWidth(i, w);
        designedWidths_.push_back(w);
    }
    if (autoWidth_)
        fitColumns();
}

void DataGrid::setColumnAutoWidth(bool on)
{
    autoWidth_ = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    horizontalHeader()->setStretchLastSection(false);
    // Starts from the designed widths again, so switching off also undoes the earlier sharing.
    applyColumnLayout();
}

void DataGrid::fitColumns()
{
    // fitting_ stops a second run if setting a width resizes the viewport and leads back here.
    if (fitting_ || designedWidths_.empty())
        return;
    // The stored widths can lag behind the model until the next layout; the smaller count keeps
    // both indexes in range.
    const int n = qMin(int(designedWidths_.size()), model_->columnCount());
    int total = 0, last = -1;
    for (int i = 0; i < n; ++i)
        if (!isColumnHidden(i)) {
            total += designedWidths_[size_t(i)];
            last = i;
        }
    const int room = viewport()->width();
    if (total <= 0 || room <= 0)
        return;
    fitting_ = true;
    int used = 0;
    // Designed widths 100, 50 and 70 (total 220) in a room of 400 become 181, 90 and 400 - 271 =
    // 129. Working from the designed widths, not the current ones, keeps rounding from building up
    // over repeated resizes.
    for (int i = 0; i < n; ++i) {
        if (isColumnHidden(i))
            continue;
        // The last visible column takes what rounding left, so the columns end at the grid's edge.
        const int w = i == last ? room - used : int(qint64(designedWidths_[size_t(i)]) * room / total);
        setColumnWidth(i, qMax(w, 8));
        used += w;
    }
    fitting_ = false;
}

bool DataGrid::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Resize && autoWidth_)
        fitColumns();
    return QTableView::viewportEvent(e);
}

void DataGrid::setReadOnly(bool on)
{
    // rowBeingEdited() reads this too, so a read-only grid leaves Esc to the screen even while its
    // dataset is being edited.
    readOnly_ = on;
    model_->readOnly = on;
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

int DataGrid::selectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setSelectedIndex(int column)
{
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (model_->rowCount() == 0 || column < 0 || column >= model_->columnCount())
        return;
    setCurrentIndex(model_->index(row, column));
}

db::Field* DataGrid::selectedField() const
{
    return model_->fieldOf(selectedIndex());
}

void DataGrid::stepColumn()
{
    const int n = model_->columnCount();
    if (n == 0 || model_->rowCount() == 0)
        return;
    const QModelIndex cur = currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    const int from = cur.isValid() ? cur.column() : -1;
    // With column 2 of 0 to 3 hidden, column 1 steps to 3, and from 3 the first loop finds
    // nothing, so the second wraps to 0. If all are hidden, next stays -1 and the cell does not
    // move.
    int next = -1;
    for (int c = from + 1; c < n && next < 0; ++c)
        if (!isColumnHidden(c))
            next = c;
    for (int c = 0; c < n && next < 0; ++c)
        if (!isColumnHidden(c))
            next = c;
    if (next >= 0)
        setCurrentIndex(model_->index(row, next));
}

bool DataGrid::moveDataSet(int viewRow)
{
    const QueryModel::RowRef r = model_->rowAt(viewRow);
    // A row that holds no record counts as success: the grid may stand on it while the dataset
    // stays where it is.
    if (r.kind != QueryModel::RowKind::Data || !model_->active())
        return true;
    db::Query* q = dataSet();
    // recNo counts from 1 and dataRow from 0, so dataRow 4 is record 5.
    if (q->recNo() == r.dataRow + 1)
        return true;
    return guarded([&] { q->setRecNo(r.dataRow + 1); });
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Under syncing_ the dataset has already moved, and moving it again from here would be an
    // echo.
    if (syncing_ || !current.isValid())
        return;
    // Moving between cells of one row leaves the dataset and its pending edit alone.
    if (previous.isValid() && current.row() == previous.row())
        return;
    if (!moveDataSet(current.row()))
        followDataSet();   // the dataset stayed: so does the grid
    verticalHeader()->viewport()->update();
}

bool DataGrid::closedByEnter(QAbstractItemDelegate::EndEditHint hint) const
{
    // sender() is the delegate only while its closeEditor signal is being delivered, so this
    // answer holds only inside that call.
    return hint == QAbstractItemDelegate::SubmitModelCache && qobject_cast<QAbstractItemDelegate*>(sender());
}

bool DataGrid::rowBeingEdited() const
{
    const db::Query* q = model_->active() ? dataSet() : nullptr;
    return q && !readOnly_ && (q->state() == db::DataSetState::Edit || q->state() == db::DataSetState::Insert);
}

bool DataGrid::event(QEvent* e)
{
    // The key comes here from an open editor too, which would not take it from the screen's shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier
            && (state() == QAbstractItemView::EditingState || rowBeingEdited())) {
            // Accepting the override makes Qt deliver Esc as an ordinary key press instead of
            // firing a shortcut.
            e->accept();
            return true;
        }
    }
    return QTableView::event(e);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && watched->isWidgetType()
        && viewport()->isAncestorOf(static_cast<QWidget*>(watched))) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            e->accept();   // neither the screen's shortcut nor its parents see this Esc
            // The override that comes before the press is only accepted; closing on both would
            // handle one Esc twice.
            if (e->type() == QEvent::KeyPress) {
                auto* editor = static_cast<QWidget*>(watched);
                closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                if (editor->hasFocus()) {
                    // The view had let go of it when its value was refused on leaving: it goes now.
                    setFocus();
                    // The focus is moved first, because hiding a focused widget lets Qt choose
                    // where it goes. Deletion is deferred, as the editor's own key event is still
                    // being delivered.
                    editor->hide();
                    editor->deleteLater();
                }
            }
            return true;
        }
    }
    return QTableView::eventFilter(watched, e);
}

void DataGrid::keyPressEvent(QKeyEvent* e)
{
    const bool esc = e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier;
    if (esc && state() != QAbstractItemView::EditingState && rowBeingEdited()) {
        guarded([&] { dataSet()->cancel(); });
        // Accepted even if the cancel fails, so this Esc does not go on to the parent widgets.
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A cancelled editor shows the cell's value again first, so its exit check has nothing to refuse.
    if (hint == QAbstractItemDelegate::RevertModelCache && editor) {
        const QModelIndex at = currentIndex();
        if (at.isValid())
            itemDelegateForIndex(at)->setEditorData(editor, at);
    }
    const bool entered = closedByEnter(hint);
    QTableView::closeEditor(editor, hint);
    // Emitted after the base class has closed the editor, so a listener can move to another cell.
    if (entered)
        guarded([&] { emit editorEntered(); });
}

void DataGrid::followDataSet()
{
    if (!model_->active())
        return;
    const int row = model_->viewRowOf(dataSet()->recNo() - 1);
    // The record has no row in the view, so the current cell stays.
    if (row < 0)
        return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == row)
        return;
    // Keeps the user's column, moving right past hidden ones.
    int col = cur.isValid() ? cur.column() : 0;
    while (col < model_->columnCount() - 1 && isColumnHidden(col))
        ++col;
    // setCurrentIndex calls currentChanged before it returns; the flag makes that call stop short
    // of moveDataSet.
    syncing_ = true;
    setCurrentIndex(model_->index(row, col));
    syncing_ = false;
    // currentChanged returned before its own repaint of the row header, so it is done here.
    verticalHeader()->viewport()->update();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    // The base class has run first, so a cell editor may already be open when listeners are
    // called.
    guarded([&] { emit dblClick(); });
}

} // namespace ui
