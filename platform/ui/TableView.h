#pragma once
// The grid suite's table view: row selection, a colouring callback per cell, check-box and date columns
// whose edits are posted at once, an ellipsis button column, a summary footer, a new-row line, a detail level
// under the expanded master row, and Enter stepping from cell to cell (wrapping to the next row).
#include "platform/ui/DataGrid.h"
#include <QHash>
#include <QPointer>
#include <functional>

namespace ui {

class GridFooter;

class TableView : public DataGrid {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Check-box and date columns post their row as soon as the cell changes.
    Column& addColumn(const QString& fieldName, const QString& caption = {},
                      Column::Editor editor = Column::Editor::Text);

    // Called for every painted cell: row is the dataset row (0-based); style.selected tells whether the row is
    // the focused one. Changes to style's colours and boldness are drawn.
    std::function<void(int row, Column& column, CellStyle& style)> onCustomDrawCell;
    // The style a cell is painted with (the callback applied); for screens and tests.
    CellStyle cellStyle(int row, int column) const;

    // Summary footer under the rows.
    void setFooterVisible(bool on);
    bool footerVisible() const;
    // The value and the text of a column's summary over the rows shown.
    double summaryValue(int column) const;
    QString summaryText(int column) const;

    // A line after the last row that starts a new record when focused or clicked.
    void setNewItemRow(bool visible, const QString& text = QStringLiteral("Clique aqui para adicionar uma nova linha"));
    bool newItemRowVisible() const;
    QString newItemRowText() const;
    // Starts a new record (at the end), giving a detail level's row its master key.
    void startInsert();

    // Detail level: under an expanded row the detail view shows the rows of its dataset whose detailKeyField
    // equals this row's masterKeyField. One row is expanded at a time.
    void setDetail(TableView* detail, const QString& masterKeyField, const QString& detailKeyField);
    TableView* detailView() const { return detail_; }
    TableView* masterView() const { return master_; }
    void expand(int dataRow);
    void collapse();
    int expandedRow() const;
    // Keeps a detail level's rows to those of one master key (set by the master view).
    void setMasterKey(const QVariant& key);
    QVariant masterKey() const { return masterKey_; }

    // Enter in the view steps cells: next visible column, then the first column of the next row.
    void stepCell();

    // Lets the user hide and show columns from the header's context menu.
    void setColumnsCustomizable(bool on);

    // The focused dataset row (-1 none).
    int focusedRow() const;

signals:
    // The focused record changed (FocusedRecordChanged).
    void focusedRecordChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    void followDataSet() override;

private:
    friend class GridFooter;
    void placeDetail();
    void placeFooter();
    void applySpans();
    double computeSummary(int column) const;

    GridFooter* footer_ = nullptr;
    QPointer<TableView> detail_;
    TableView* master_ = nullptr;
    QString masterKeyField_;
    QString detailKeyField_;
    QVariant masterKey_;
    bool placing_ = false;
    int lastFocusedRow_ = -1;
    mutable QHash<quint64, double> summaryCache_;
    QMetaObject::Connection customizeMenu_;   // summaries read every row: once per change
};

} // namespace ui
