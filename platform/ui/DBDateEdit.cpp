#include "platform/ui/DBDateEdit.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include <QDateTime>

namespace ui {

DBDateEdit::DBDateEdit(QWidget* parent) : DateEdit(parent)
{
    link_.onDataChange = [this] { showField(); };
    link_.onUpdateData = [this] {
        // A post must not store half a date.
        if (modified_ && !isEmpty() && !date().isValid())
            throw db::Abort();
        updateRecord();
    };
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (showing_ || !link_.dataSource())
            return;
        // Marked first: starting the edit refreshes the controls, which must keep what was typed.
        modified_ = true;
        bool ok = false;
        guarded([&] { ok = link_.edit(); });
        if (!ok) {
            modified_ = false;
            beep();
            showField();
            return;
        }
    });
    setExitCheck(this, [this] {
        if (!checkDate())
            return false;
        try {
            updateRecord();
        } catch (...) {
            selectAll();
            throw;
        }
        return true;
    });
}

void DBDateEdit::updateRecord()
{
    if (!modified_)
        return;
    db::Field* f = link_.field();
    if (!f || !link_.editing())
        return;
    QDate d = date();
    f->setAsDateTime(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime());
    modified_ = false;
}

void DBDateEdit::showField()
{
    if (modified_ && link_.editing())
        return;
    modified_ = false;
    db::Field* f = link_.field();
    showing_ = true;
    setDate(f && !f->isNull() ? f->asDateTime().date() : QDate());
    showing_ = false;
}

} // namespace ui
