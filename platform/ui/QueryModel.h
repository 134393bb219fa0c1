#pragma once
// Table model over a dataset's rows. Rows are read from the dataset in batches as the view scrolls
// (canFetchMore / fetchMore), so a view over a large result shows its first screen at once.
// It may show only the rows whose key matches a master value (detail levels), one detail row under an
// expanded row, and a new-row line at the end.
#include "platform/ui/DataLink.h"
#include "platform/ui/GridColumn.h"
#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace db {
class Field;
}

namespace ui {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowKind { Data, Detail, NewRow, None };
    struct RowRef { RowKind kind = RowKind::None; int dataRow = -1; };

    static constexpr int FetchBatch = 256;

    explicit QueryModel(std::vector<std::unique_ptr<Column>>* columns, QObject* parent = nullptr);

    void setDataSource(db::DataSource* ds);
    db::DataSource* dataSource() const { return link_.dataSource(); }
    db::Query* dataSet() const { return link_.dataSet(); }
    bool active() const { return link_.active(); }

    // The columns shown: the view's, or one per visible field when the view defines none.
    int columnCountShown() const { return int(shown_.size()); }
    Column* column(int c) const { return c >= 0 && c < int(shown_.size()) ? shown_[size_t(c)] : nullptr; }
    db::Field* fieldOf(int c) const;
    // Call after changing the view's columns.
    void columnsChanged();

    RowRef rowAt(int viewRow) const;
    int viewRowOf(int dataRow) const;   // -1 when not shown
    int dataRowCount() const { return int(map_.empty() && filterField_.isEmpty() ? rows_ : int(map_.size())); }

    // Only rows whose field equals the value (a detail level under a master row).
    void setFilter(const QString& fieldName, const QVariant& value);
    void clearFilter() { setFilter({}, {}); }
    const QVariant& filterValue() const { return filterValue_; }

    void setExpandedRow(int dataRow);   // -1: none
    int expandedRow() const { return expanded_; }
    void setNewRowLine(bool on, const QString& text);
    QString newRowText() const { return newRowText_; }

    // Display text of a cell from the row's stored value and the field's display settings.
    QString displayText(int dataRow, int column) const;
    QVariant value(int dataRow, int column) const;

    bool readOnly = false;

    // Reads the dataset again (after the row set changed in a way the notifications do not tell).
    void resync();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The dataset's current record moved (or the rows changed): the view follows.
    void recordChanged();
    // A cell write failed and was reported; the view restores the cell.
    void writeRefused();

private:
    void dataChangedNotice();
    void followDataSet();
    void rebuildColumns();
    void rebuildMap();
    bool writeCell(int dataRow, int column, const QVariant& v, bool post);

    DataLink link_;
    std::vector<std::unique_ptr<Column>>* columns_;
    std::vector<std::unique_ptr<Column>> autoColumns_;
    std::vector<Column*> shown_;
    std::vector<int> fieldIndex_;
    int rows_ = 0;
    bool wasActive_ = false;
    int lastCur_ = -1;
    bool wasInserting_ = false;
    QString filterField_;
    QVariant filterValue_;
    std::vector<int> map_;
    int expanded_ = -1;
    bool newRowLine_ = false;
    QString newRowText_;
    bool writing_ = false;
    // A notice that arrives while the model is telling the view of a change (the view moved the record
    // from inside it) is followed once that change is complete.
    bool following_ = false;
    bool noticeAgain_ = false;
};

} // namespace ui
