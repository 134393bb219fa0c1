#include "platform/ui/EditBinding.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

namespace ui {

EditBinding::EditBinding(std::function<void(db::Field*)> show, std::function<void(db::Field&)> write)
    : show_(std::move(show)), write_(std::move(write))
{
    link.onDataChange = [this] { showField(); };
    link.onUpdateData = [this] { updateRecord(); };
}

void EditBinding::userChanged()
{
    if (showing_ || !link.dataSource())
        return;
    // Marked first: starting the edit refreshes the controls, which must keep what was typed.
    modified_ = true;
    bool ok = false;
    guarded([&] { ok = link.edit(); });
    if (!ok) {
        modified_ = false;
        // The dataset cannot be edited: the control must not pretend otherwise.
        beep();
        showField();
    }
}

void EditBinding::showField()
{
    if (modified_ && link.editing())
        return;   // keep what is being typed
    modified_ = false;
    showing_ = true;
    try {
        show_(link.field());
    } catch (...) {
        showing_ = false;
        throw;
    }
    showing_ = false;
}

void EditBinding::updateRecord()
{
    if (!modified_)
        return;
    db::Field* f = link.field();
    if (!f || !link.editing())
        return;
    write_(*f);
    modified_ = false;
}

void EditBinding::reset()
{
    modified_ = false;
    showField();
}

} // namespace ui
