#pragma once
// In-place editors of the grids: the masked date edit for date cells, a memo for memo columns, a line edit
// for the rest; an untouched editor writes nothing.
#include <QStyledItemDelegate>

namespace ui {

class QueryModel;

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(QueryModel* model, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool isDateCell(const QModelIndex& index) const;
    QueryModel* model_;
};

} // namespace ui
