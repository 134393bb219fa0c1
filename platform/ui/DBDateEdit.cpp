/*
 * Joins the date edit to a field through a binding made of one function that shows the field and
 * one that writes it. The exit check and the link's onUpdateData both store through updateRecord.
 */
#include "platform/ui/DBDateEdit.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Focus.h"
#include <QDateTime>

namespace ui {

DBDateEdit::DBDateEdit(QWidget* parent)
    : DateEdit(parent),
      binding_([this](db::Field* f) { setDate(f && !f->isNull() ? f->asDateTime().date() : QDate()); },
               [this](db::Field& f) {
                   const QDate d = date();
                   f.setAsDateTime(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime());
               })
{
    binding_.link.onUpdateData = [this] {
        // A post must not store half a date.
        if (modified() && !isEmpty() && !date().isValid())
            throw db::Abort();
        updateRecord();
    };
    connect(this, &QLineEdit::textEdited, this, [this] { binding_.userChanged(); });
    setExitCheck(this, [this] {
        if (!checkDate())
            return false;
        try {
            updateRecord();
        } catch (...) {
            // Selected so that typing replaces the refused date; the exception still reaches the
            // caller.
            selectAll();
            throw;
        }
        return true;
    });
}

} // namespace ui
