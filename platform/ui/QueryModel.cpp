/*
 * Translates between three row numberings: dataset rows, the filtered list in map_, and view rows,
 * which add a detail row and a new-row line. rows_ is the number of dataset rows the view has been
 * told of, so it may change only between matching begin and end calls. Dataset notices enter
 * through dataChangedNotice, and followDataSet turns the difference into inserts, removals or a
 * full reset. Edits run the other way: setData converts the input, writeCell stores it in the
 * current record, and the resulting notice refreshes the view.
 */
#include "platform/ui/QueryModel.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include <QColor>
#include <QFont>

namespace ui {

namespace {

// Null matches only null. Values that both convert to numbers are compared as numbers, so the text
// "7" equals 7.0 and also "007"; otherwise their texts are compared.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool na = false, nb = false;
    const double x = a.toDouble(&na), y = b.toDouble(&nb);
    if (na && nb)
        return x == y;
    return a.toString() == b.toString();
}

bool isNumeric(db::FieldType t) { return t == db::FieldType::Integer || t == db::FieldType::Float; }
bool isDate(db::FieldType t) { return t == db::FieldType::Date || t == db::FieldType::DateTime; }

QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

} // namespace

QueryModel::QueryModel(std::vector<std::unique_ptr<Column>>* columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns)
{
    link_.onDataChange = [this] { dataChangedNotice(); };
}

void QueryModel::setDataSource(db::DataSource* ds)
{
    beginResetModel();
    wasActive_ = false;
    rows_ = 0;
    map_.clear();
    expanded_ = -1;
    // The callback is detached during the switch, because a notice now would start a second model
    // change inside the open reset. The state is read by hand just below instead.
    link_.onDataChange = nullptr;
    link_.setDataSource(ds);
    link_.onDataChange = [this] { dataChangedNotice(); };
    if (link_.active()) {
        wasActive_ = true;
        rows_ = dataSet()->fetchedCount();
        rebuildMap();
    }
    rebuildColumns();
    endResetModel();
    emit recordChanged();
}

// Null for a column without a field, a closed dataset, or a stored index that is beyond the
// query's present field count.
db::Field* QueryModel::fieldOf(int c) const
{
    if (c < 0 || c >= int(fieldIndex_.size()) || fieldIndex_[size_t(c)] < 0 || !link_.active())
        return nullptr;
    db::Query* q = dataSet();
    return fieldIndex_[size_t(c)] < q->fieldCount() ? &q->field(fieldIndex_[size_t(c)]) : nullptr;
}

void QueryModel::columnsChanged()
{
    beginResetModel();
    rebuildColumns();
    endResetModel();
    emit recordChanged();
}

void QueryModel::rebuildColumns()
{
    // shown_ holds plain pointers into columns_ or autoColumns_, so it is emptied before the
    // automatic columns are destroyed.
    shown_.clear();
    fieldIndex_.clear();
    db::Query* q = link_.active() ? dataSet() : nullptr;
    if (columns_ && !columns_->empty()) {
        for (auto& c : *columns_)
            shown_.push_back(c.get());
    } else {
        autoColumns_.clear();
        if (q)
            for (db::Field* f : q->fields()) {
                if (!f->visible)
                    continue;
                auto c = std::make_unique<Column>();
                c->fieldName = f->fieldName();
                autoColumns_.push_back(std::move(c));
            }
        for (auto& c : autoColumns_)
            shown_.push_back(c.get());
    }
    // A column whose field is not found stays visible with index -1; value() and fieldOf() then
    // return nothing, so its cells are empty and cannot be edited.
    for (size_t i = 0; i < shown_.size(); ++i) {
        shown_[i]->index = int(i);
        db::Field* f = q ? q->findField(shown_[i]->fieldName) : nullptr;
        fieldIndex_.push_back(f ? f->index() : -1);
    }
}

// An empty map with a filter set means no rows, not all rows: dataRowCount looks at filterField_
// too. A closed dataset or an unknown filter field therefore shows an empty level.
void QueryModel::rebuildMap()
{
    map_.clear();
    if (filterField_.isEmpty() || !link_.active())
        return;
    db::Query* q = dataSet();
    db::Field* f = q->findField(filterField_);
    if (!f)
        return;
    const int n = q->recordCount();
    for (int r = 0; r < n; ++r)
        if (sameValue(q->valueAt(r, f->index()), filterValue_))
            map_.push_back(r);
}

// With 5 unfiltered rows and row 2 expanded, view row 3 is the detail row, and view row 4 is
// lowered to 3 and gives data row 3. View row 5 is data row 4, and view row 6 is the new-row line
// if that is on.
QueryModel::RowRef QueryModel::rowAt(int v) const
{
    const int n = dataRowCount();
    const int ep = expanded_ >= 0 ? viewRowOf(expanded_) : -1;
    if (ep >= 0) {
        if (v == ep + 1)
            return {RowKind::Detail, expanded_};
        if (v > ep + 1)
            --v;
    }
    if (v >= 0 && v < n)
        return {RowKind::Data, filterField_.isEmpty() ? v : map_[size_t(v)]};
    if (newRowLine_ && v == n)
        return {RowKind::NewRow, -1};
    return {};
}

// The inverse of rowAt for data rows. With map_ {3, 7, 9} and row 7 expanded, row 9 has list index
// 2 and row 7 has 1, so row 9 is at view row 3. The expanded row itself is never shifted, which
// rowAt relies on.
int QueryModel::viewRowOf(int dataRow) const
{
    int li = -1;
    if (filterField_.isEmpty()) {
        li = dataRow >= 0 && dataRow < rows_ ? dataRow : -1;
    } else {
        for (size_t i = 0; i < map_.size(); ++i)
            if (map_[i] == dataRow)
                li = int(i);
    }
    if (li < 0)
        return -1;
    if (expanded_ >= 0 && expanded_ != dataRow) {
        // Rows after the expanded one sit one lower, under its detail row.
        int ei = filterField_.isEmpty() ? expanded_ : -1;
        if (!filterField_.isEmpty())
            for (size_t i = 0; i < map_.size(); ++i)
                if (map_[i] == expanded_)
                    ei = int(i);
        if (ei >= 0 && ei < li)
            ++li;
    }
    return li;
}

void QueryModel::setFilter(const QString& fieldName, const QVariant& value)
{
    beginResetModel();
    filterField_ = fieldName;
    filterValue_ = value;
    // Collapsed because the expanded row may not belong to the new selection. An empty field name
    // removes the filter.
    expanded_ = -1;
    rebuildMap();
    endResetModel();
    emit recordChanged();
}

void QueryModel::setExpandedRow(int dataRow)
{
    if (dataRow == expanded_)
        return;
    // Only one row can be expanded, so the old detail row goes first and the new position is
    // computed without it. Moving from row 2 to row 4 removes view row 3, then inserts view row 5.
    // expanded_ changes between begin and end because rowCount depends on it.
    if (expanded_ >= 0) {
        const int v = viewRowOf(expanded_) + 1;
        beginRemoveRows({}, v, v);
        expanded_ = -1;
        endRemoveRows();
    }
    if (dataRow >= 0 && viewRowOf(dataRow) >= 0) {
        const int v = viewRowOf(dataRow) + 1;
        beginInsertRows({}, v, v);
        expanded_ = dataRow;
        endInsertRows();
    }
}

void QueryModel::setNewRowLine(bool on, const QString& text)
{
    newRowText_ = text;
    if (on == newRowLine_) {
        if (on)
            emit dataChanged(index(rowCount() - 1, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    // The position just after the last data or detail row, which is where the line is inserted and
    // also where it is found for removal.
    const int at = rowCount() - (newRowLine_ ? 1 : 0);
    if (on) {
        beginInsertRows({}, at, at);
        newRowLine_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, at, at);
        newRowLine_ = false;
        endRemoveRows();
    }
}

// expanded_ survives while the dataset is open; if that row is no longer shown, rowCount leaves
// its detail row out.
void QueryModel::resync()
{
    beginResetModel();
    wasActive_ = link_.active();
    rows_ = wasActive_ ? dataSet()->fetchedCount() : 0;
    if (!wasActive_)
        expanded_ = -1;
    rebuildColumns();
    rebuildMap();
    endResetModel();
    emit recordChanged();
}

void QueryModel::dataChangedNotice()
{
    if (following_) {
        noticeAgain_ = true;
        return;
    }
    // Clears the flag even when following throws; otherwise later notices would only be noted and
    // the view would stop following.
    struct Following {
        bool& flag;
        ~Following() { flag = false; }
    } following{following_};
    following_ = true;
    do {
        // Cleared before following, so a notice that arrives meanwhile causes another pass.
        // Several such notices are merged into one.
        noticeAgain_ = false;
        followDataSet();
    } while (noticeAgain_);
}

void QueryModel::followDataSet()
{
    if (writing_ && link_.active() && link_.active() == wasActive_) {
        // A cell being written: only its values changed.
        emit dataChanged(index(0, 0), index(qMax(0, rowCount() - 1), qMax(0, columnCount() - 1)));
        return;
    }
    db::Query* q = dataSet();
    const bool active = link_.active();
    if (active != wasActive_ || (active && !filterField_.isEmpty())) {
        if (active && wasActive_ && !filterField_.isEmpty()) {
            // Under a filter, a change may add or remove matching rows, so the map is built again
            // and compared. If it is the same, a repaint is enough and the view keeps its state.
            std::vector<int> before = map_;
            rebuildMap();
            std::vector<int> after = map_;
            if (before == after) {
                emit dataChanged(index(0, 0), index(qMax(0, rowCount() - 1), qMax(0, columnCount() - 1)));
                emit recordChanged();
                return;
            }
            // The old map is put back so that the model still describes the old rows when resync
            // begins its reset.
            map_ = before;
        }
        resync();
        return;
    }
    if (!active) {
        emit recordChanged();
        return;
    }
    const int n = q->fetchedCount();
    const int cur = q->recNo() - 1;
    const bool inserting = q->state() == db::DataSetState::Insert;
    // Unlike viewRowOf, this also accepts the position one past the last row, which appending
    // needs.
    auto viewPos = [this](int listIndex) {
        return listIndex + (expanded_ >= 0 && expanded_ < listIndex ? 1 : 0);
    };
    // One extra row in Insert state is the new record, placed at the current position. With cur 3
    // and row 5 expanded, the new row goes in at view row 3 and the expanded row becomes 6.
    if (n == rows_ + 1 && inserting && cur >= 0 && cur <= rows_) {
        const int v = viewPos(cur);
        beginInsertRows({}, v, v);
        if (expanded_ >= cur)
            ++expanded_;
        rows_ = n;
        endInsertRows();
    } else if (n > rows_) {
        // Any other growth is taken as rows fetched at the end: from 256 to 512 with nothing
        // expanded, view rows 256 to 511 are added.
        const int v = viewPos(rows_);
        beginInsertRows({}, v, v + (n - rows_) - 1);
        rows_ = n;
        endInsertRows();
    } else if (n == rows_ - 1 && lastCur_ >= 0 && lastCur_ < rows_) {
        // A single missing row is taken to be the one that was current at the previous notice. Its
        // detail row is closed first, while rows_ still counts the row, so the removal covers
        // exactly one view row.
        if (expanded_ == lastCur_)
            setExpandedRow(-1);
        const int v = viewPos(lastCur_);
        beginRemoveRows({}, v, v);
        if (expanded_ > lastCur_)
            --expanded_;
        rows_ = n;
        endRemoveRows();
    } else if (n != rows_) {
        // The difference cannot be tied to one place, so everything is reset. resync emits
        // recordChanged itself, hence the early return.
        resync();
        lastCur_ = cur;
        wasInserting_ = inserting;
        return;
    }
    // Kept for the next notice: after a deletion, recNo no longer tells which row went.
    lastCur_ = cur;
    wasInserting_ = inserting;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit recordChanged();
}

QVariant QueryModel::value(int dataRow, int column) const
{
    if (column < 0 || column >= int(fieldIndex_.size()) || fieldIndex_[size_t(column)] < 0 || !link_.active())
        return {};
    return dataSet()->valueAt(dataRow, fieldIndex_[size_t(column)]);
}

QString QueryModel::displayText(int dataRow, int column) const
{
    db::Field* f = fieldOf(column);
    if (!f)
        return {};
    // An onGetText handler works on the current record, so only that row can use it; other rows
    // are formatted from their stored value.
    if (f->onGetText && dataRow == dataSet()->recNo() - 1)
        return f->displayText();
    return db::displayText(value(dataRow, column), f->dataType(), f->displayFormat);
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return dataRowCount() + (expanded_ >= 0 && viewRowOf(expanded_) >= 0 ? 1 : 0) + (newRowLine_ ? 1 : 0);
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const RowRef r = rowAt(index.row());
    const int c = index.column();
    Column* col = column(c);
    if (r.kind == RowKind::NewRow) {
        if (role == Qt::DisplayRole && c == 0)
            return newRowText_;
        if (role == Qt::ForegroundRole)
            return QColor(Qt::gray);
        return {};
    }
    if (r.kind != RowKind::Data || !col)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return col->editor == Column::Editor::CheckBox ? QVariant() : QVariant(displayText(r.dataRow, c));
    // Dates go to the editor as QDate, invalid for null. Numbers go as text without the field's
    // display format, and null as an empty string.
    case Qt::EditRole: {
        const QVariant v = value(r.dataRow, c);
        db::Field* f = fieldOf(c);
        if (col->editor == Column::Editor::Date || (f && isDate(f->dataType())))
            return v.isNull() ? QVariant(QDate()) : QVariant(toDateTime(v).date());
        if (f && isNumeric(f->dataType()))
            return v.isNull() ? QString() : db::formatNumber(v.toDouble(), QString());
        return v.toString();
    }
    case Qt::CheckStateRole:
        if (col->editor != Column::Editor::CheckBox)
            return {};
        return sameValue(value(r.dataRow, c), col->valueChecked) ? Qt::Checked : Qt::Unchecked;
    // An alignment set on the column wins, even left for a number. The vertical part is always
    // replaced by centring.
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = col->alignment;
        if (!a) {
            // Numbers stand right unless their field says otherwise (a field's default is left).
            db::Field* f = fieldOf(c);
            a = f ? f->alignment : Qt::Alignment(Qt::AlignLeft);
            if (f && isNumeric(f->dataType()) && (a & Qt::AlignHorizontal_Mask) == Qt::AlignLeft)
                a = Qt::AlignRight;
        }
        return int((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        return col->background.isValid() ? QVariant(col->background) : QVariant();
    case Qt::ForegroundRole:
        return col->textColor.isValid() ? QVariant(col->textColor) : QVariant();
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical) {
        if (role == Qt::DisplayRole && link_.active() && rowAt(section).kind == RowKind::Data
            && rowAt(section).dataRow == dataSet()->recNo() - 1)
            return QStringLiteral("\u25B6");
        return {};
    }
    Column* col = column(section);
    if (!col)
        return {};
    if (role == Qt::DisplayRole) {
        // A caption that is empty but not null gives a blank header; only a null one falls back to
        // the field's label, then to the field name.
        if (!col->caption.isNull())
            return col->caption;
        db::Field* f = fieldOf(section);
        return f ? f->label() : col->fieldName;
    }
    if (role == Qt::TextAlignmentRole)
        return int(col->headerAlignment);
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    const RowRef r = rowAt(index.row());
    if (r.kind == RowKind::NewRow)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (r.kind != RowKind::Data)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Column* col = column(index.column());
    db::Field* f = fieldOf(index.column());
    if (readOnly || !col || col->readOnly || !f || f->readOnly || !dataSetModifiable(dataSet()))
        return fl;
    // Checkable but not editable, so the view toggles the cell without opening an editor; setData
    // accepts either flag.
    if (col->editor == Column::Editor::CheckBox)
        return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

// Input is converted and checked before the dataset is touched, so a refused text neither moves
// the record nor starts an edit. Blank input is stored as null for dates, numbers and text alike.
bool QueryModel::setData(const QModelIndex& index, const QVariant& v, int role)
{
    const RowRef r = rowAt(index.row());
    Column* col = column(index.column());
    db::Field* f = fieldOf(index.column());
    if (r.kind != RowKind::Data || !col || !f || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role == Qt::CheckStateRole) {
        const bool on = v.toInt() == Qt::Checked;
        return writeCell(r.dataRow, index.column(), on ? col->valueChecked : col->valueUnchecked, col->postAtOnce);
    }
    if (role != Qt::EditRole)
        return false;
    QVariant stored;
    if (isDate(f->dataType()) || col->editor == Column::Editor::Date) {
        QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (v.typeId() == QMetaType::QString && !v.toString().trimmed().isEmpty()) {
            d = db::parseDateTime(v.toString()).date();
            if (!d.isValid()) {
                MessageDlg(QStringLiteral("'%1' não é uma data válida.").arg(v.toString()), MsgKind::Error);
                emit writeRefused();
                return false;
            }
        }
        stored = d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    } else if (isNumeric(f->dataType())) {
        const QString text = v.toString().trimmed();
        if (!text.isEmpty()) {
            bool ok = false;
            const double x = v.typeId() == QMetaType::QString ? db::parseNumber(text, &ok) : v.toDouble(&ok);
            if (!ok) {
                MessageDlg(QStringLiteral("'%1' não é um valor válido.").arg(text), MsgKind::Error);
                emit writeRefused();
                return false;
            }
            // Integer fields drop the fraction: 2.7 is stored as 2.
            stored = f->dataType() == db::FieldType::Integer ? QVariant(qint64(x)) : QVariant(x);
        }
    } else {
        const QString text = v.toString();
        stored = text.isEmpty() ? QVariant() : QVariant(text);
    }
    return writeCell(r.dataRow, index.column(), stored, col->postAtOnce);
}

bool QueryModel::writeCell(int dataRow, int column, const QVariant& v, bool post)
{
    db::Query* q = dataSet();
    bool ok = guarded([&] {
        // recNo counts from 1 and dataRow from 0. The write goes to the current record, so the row
        // must be made current first.
        if (q->recNo() != dataRow + 1)
            q->setRecNo(dataRow + 1);
        if (!link_.editing()) {
            if (!link_.autoEdit)
                throw db::Abort();
            q->edit();
        }
        // Looked up only now, because notices from the move or the edit may have rebuilt the
        // columns.
        db::Field* f = fieldOf(column);
        if (!f)
            throw db::Abort();
        // Set only around setValue, so that its notice is treated as a cell change. Moving,
        // editing and posting can affect rows and are followed in full. The flag is lowered before
        // rethrowing, or later notices would be mistaken for cell writes.
        writing_ = true;
        try {
            f->setValue(v);
        } catch (...) {
            writing_ = false;
            throw;
        }
        writing_ = false;
        if (post)
            q->post();
    });
    if (!ok)
        emit writeRefused();
    return ok;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !link_.active() || !filterField_.isEmpty())
        return false;
    db::Query* q = dataSet();
    // The second test covers rows the dataset has already fetched but the view has not been told
    // of.
    return !q->fetchedAll() || q->fetchedCount() > rows_;
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    db::Query* q = dataSet();
    guarded([&] {
        if (q->fetchedCount() <= rows_)
            q->valueAt(rows_ + FetchBatch - 1, 0);
    });
    // Counted again after the fetch, because a notice during it may already have raised rows_, and
    // announcing the same rows twice would corrupt the view.
    const int n = q->fetchedCount();
    if (n <= rows_)
        return;
    // New rows go below the detail row: with row 10 expanded, growing from 256 to 512 inserts view
    // rows 257 to 512.
    const int v = rows_ + (expanded_ >= 0 && expanded_ < rows_ ? 1 : 0);
    beginInsertRows({}, v, v + (n - rows_) - 1);
    rows_ = n;
    endInsertRows();
}

} // namespace ui
