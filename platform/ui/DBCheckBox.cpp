/*
 * Keeps a check box and a field in step. A click writes the field and then runs showField, as a
 * data change does, so the box shows what the field holds, not what was clicked.
 */
#include "platform/ui/DBCheckBox.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

namespace ui {

namespace {
// Null matches only null. Numbers compare by value, so "1.0" equals 1; other values compare as
// text, so "s" equals "S".
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool na = false, nb = false;
    double da = a.toDouble(&na), db = b.toDouble(&nb);
    if (na && nb)
        return da == db;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}
} // namespace

DBCheckBox::DBCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    link_.onDataChange = [this] { showField(); };
}

void DBCheckBox::showField()
{
    db::Field* f = link_.field();
    bool on = f && sameValue(f->value(), valueChecked);
    if (on != isChecked())
        setChecked(on);
}

void DBCheckBox::nextCheckState()
{
    if (!link_.dataSource()) {
        QCheckBox::nextCheckState();
        return;
    }
    const bool on = !isChecked();
    const bool ok = guarded([&] {
        if (!link_.edit())
            throw db::Abort();
        link_.field()->setValue(on ? valueChecked : valueUnchecked);
    });
    // A refused edit ends here too, through the Abort thrown above.
    if (!ok)
        beep();
    showField();
}

} // namespace ui
