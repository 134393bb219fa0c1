#pragma once
// The plain data grid: one row per record of a dataset, read lazily; the current row follows the dataset's
// record and moving in the grid moves the dataset. Cells of writable columns are edited in place and written
// into the fields; the row is posted when the grid (or the dataset) leaves it.
#include "platform/ui/GridColumn.h"
#include <QTableView>
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Field;
class Query;
} // namespace db

namespace ui {

class QueryModel;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(db::DataSource* ds);
    db::DataSource* dataSource() const;
    db::Query* dataSet() const;
    QueryModel* queryModel() const { return model_; }

    // Columns; without any the grid shows every visible field of the dataset.
    Column& addColumn(const QString& fieldName, const QString& caption = {}, int width = 0);
    int columnCount() const { return int(columns_.size()); }
    Column& column(int i) { return *columns_[size_t(i)]; }
    Column* columnByField(const QString& fieldName);
    Column* columnByName(const QString& name);
    // Applies changes made to the columns (visibility, widths, captions).
    void columnsChanged();

    // The visible columns share the grid's width in proportion to their own widths, with no horizontal
    // scroll bar; they follow the grid when it is resized.
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return autoWidth_; }

    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    void setRowSelect(bool on);

    // The focused column (its position among all columns) and its field.
    int selectedIndex() const;
    void setSelectedIndex(int column);
    db::Field* selectedField() const;
    // Enter in a grid: the next visible column, from the last back to the first of the same row.
    void stepColumn();

signals:
    void titleClick(ui::Column& column);
    // Enter closed a cell's editor after writing its text (the key never reaches the grid itself).
    void editorEntered();
    // A double click anywhere in the grid, also on an empty one.
    void dblClick();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Esc belongs to the grid while it has something to undo: first the cell's editor, then the row's edit
    // (a new row is dropped); only then does it reach the screen.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Esc in a cell's editor (the grid filters its editors' keys): the edit is dropped, nothing more.
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool rowBeingEdited() const;
    // Whether a closing editor was ended by Enter in it (not by a move to another row, which submits too).
    bool closedByEnter(QAbstractItemDelegate::EndEditHint hint) const;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    // Moves the dataset to the record of a view row; false when the dataset refused.
    bool moveDataSet(int viewRow);
    virtual void followDataSet();
    void applyColumnLayout();
    void fitColumns();

    std::vector<std::unique_ptr<Column>> columns_;
    QueryModel* model_;
    bool readOnly_ = false;
    bool syncing_ = false;
    bool autoWidth_ = false;
    bool fitting_ = false;
    std::vector<int> designedWidths_;   // per shown column, before sharing the width
};

} // namespace ui
