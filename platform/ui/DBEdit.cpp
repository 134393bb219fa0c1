#include "platform/ui/DBEdit.h"
#include "platform/db/Field.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include <QKeyEvent>

namespace ui {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    link_.onDataChange = [this] { showField(); };
    link_.onUpdateData = [this] { updateRecord(); };
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (showing_ || !link_.dataSource())
            return;
        // Marked first: starting the edit refreshes the controls, which must keep what was typed.
        modified_ = true;
        bool ok = false;
        guarded([&] { ok = link_.edit(); });
        if (!ok) {
            modified_ = false;
            // The dataset cannot be edited: the text must not pretend otherwise.
            beep();
            showField();
            return;
        }
    });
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

void DBEdit::updateRecord()
{
    if (!modified_)
        return;
    db::Field* f = link_.field();
    if (!f || !link_.editing())
        return;
    f->setAsString(text());
    modified_ = false;
}

void DBEdit::reset()
{
    modified_ = false;
    showField();
}

void DBEdit::showField()
{
    if (modified_ && link_.editing())
        return;   // keep what is being typed
    modified_ = false;
    db::Field* f = link_.field();
    QString t;
    if (f)
        t = hasFocus() && link_.canModify() ? f->text() : f->displayText();
    if (f) {
        if (f->size > 0)
            setMaxLength(f->size);
        Qt::Alignment a = f->alignment & Qt::AlignHorizontal_Mask;
        const bool number = f->dataType() == db::FieldType::Integer || f->dataType() == db::FieldType::Float;
        if (number && a == Qt::AlignLeft)
            a = Qt::AlignRight;   // numbers stand right unless their field says otherwise
        setAlignment(a | Qt::AlignVCenter);
    }
    showing_ = true;
    if (t != text())
        setText(t);
    showing_ = false;
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    showField();
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    showField();
}

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && modified_) {
        reset();
        selectAll();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace ui
