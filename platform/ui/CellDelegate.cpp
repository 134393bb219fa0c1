/*
 * Chooses and serves the in-place editors of grid cells. createEditor picks the widget from the
 * column's setting and the field's type; setEditorData and setModelData then recognise it by its
 * class alone, so a new kind of editor may need a branch in all three. Values travel through the
 * model's EditRole.
 */
#include "platform/ui/CellDelegate.h"
#include "platform/db/Field.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/QueryModel.h"
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

CellDelegate::CellDelegate(QueryModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

// The column's setting is asked first, then the field's type, so a Text column on a DateTime field
// still counts as a date cell. createEditor calls this before its memo test, so a date field wins
// over Memo too.
bool CellDelegate::isDateCell(const QModelIndex& index) const
{
    Column* col = model_->column(index.column());
    if (col && col->editor == Column::Editor::Date)
        return true;
    db::Field* f = model_->fieldOf(index.column());
    return f && (f->dataType() == db::FieldType::Date || f->dataType() == db::FieldType::DateTime);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = nullptr;
    const Column* col = model_->column(index.column());
    if (isDateCell(index)) {
        auto* e = new DateEdit(parent);
        e->setMaximumWidth(QWIDGETSIZE_MAX);
        editor = e;
    } else if (col && col->editor == Column::Editor::Memo) {
        auto* memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true);
        memo->setFrameShape(QFrame::NoFrame);
        editor = memo;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The grid sees the editor's keys first (Esc drops the cell's edit there).
    if (editor)
        if (auto* grid = qobject_cast<QWidget*>(this->parent()))
            editor->installEventFilter(grid);
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* e = qobject_cast<DateEdit*>(editor)) {
        e->setDate(index.data(Qt::EditRole).toDate());
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* e = qobject_cast<DateEdit*>(editor)) {
        // There is text but no valid date. Going on would compare an invalid date with the stored
        // one and overwrite it with an empty value.
        if (!e->isEmpty() && !e->date().isValid())
            return;   // its exit check has refused it
        // Only the day is compared, so a value of 5 March 14:30 under an untouched editor keeps
        // its time.
        if (e->date() != index.data(Qt::EditRole).toDate())
            model->setData(index, e->date(), Qt::EditRole);
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        // A null value reads as an empty string, so an empty memo leaves it null.
        if (memo->toPlainText() != index.data(Qt::EditRole).toString())
            model->setData(index, memo->toPlainText(), Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        if (line->text() == index.data(Qt::EditRole).toString())
            return;   // untouched: nothing to write
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace ui
