#include "platform/ui/DBEdit.h"
#include "platform/db/Field.h"
#include "platform/ui/Focus.h"
#include <QKeyEvent>

namespace ui {

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent),
      binding_([this](db::Field* f) { showValue(f); }, [this](db::Field& f) { f.setAsString(text()); })
{
    connect(this, &QLineEdit::textEdited, this, [this] { binding_.userChanged(); });
    setExitCheck(this, [this] {
        try {
            updateRecord();
        } catch (...) {
            selectAll();
            throw;
        }
        return true;
    });
}

void DBEdit::showValue(db::Field* f)
{
    QString t;
    if (f)
        t = hasFocus() && binding_.link.canModify() ? f->text() : f->displayText();
    if (f) {
        if (f->size > 0)
            setMaxLength(f->size);
        Qt::Alignment a = f->alignment & Qt::AlignHorizontal_Mask;
        const bool number = f->dataType() == db::FieldType::Integer || f->dataType() == db::FieldType::Float;
        if (number && a == Qt::AlignLeft)
            a = Qt::AlignRight;   // numbers stand right unless their field says otherwise
        setAlignment(a | Qt::AlignVCenter);
    }
    if (t != text())
        setText(t);
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    binding_.showField();
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    binding_.showField();
}

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && modified()) {
        reset();
        selectAll();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace ui
