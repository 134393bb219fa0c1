/*
 * Writes a click straight into the linked field, then sets the choice again from that field, so a
 * refused edit falls back to the stored value.
 */
#include "platform/ui/DBRadioGroup.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

namespace ui {

DBRadioGroup::DBRadioGroup(const QString& caption, QWidget* parent) : RadioGroup(caption, parent)
{
    link_.onDataChange = [this] { showField(); };
    connect(this, &RadioGroup::clicked, this, [this](int index) {
        const bool ok = guarded([&] {
            // Leaves before the field is touched; the beep and showField() below follow.
            if (!link_.edit())
                throw db::Abort();
            link_.field()->setAsString(index >= 0 && index < values_.size() ? values_[index] : items()[index]);
        });
        if (!ok)
            beep();
        showField();
    });
}

void DBRadioGroup::setValues(const QStringList& values)
{
    values_ = values;
    // The unchanged field value may now match another item.
    showField();
}

QString DBRadioGroup::value() const
{
    const int i = itemIndex();
    if (i < 0)
        return {};
    return i < values_.size() ? values_[i] : items()[i];
}

void DBRadioGroup::showField()
{
    db::Field* f = link_.field();
    const QString v = f ? f->asString() : QString();
    int index = -1;
    if (f && !f->isNull()) {
        // Without values the captions are the keys; a null field or an unmatched value gives -1,
        // no choice.
        const QStringList keys = values_.isEmpty() ? items() : values_;
        index = int(keys.indexOf(v));
    }
    setItemIndex(index);
}

} // namespace ui
