#pragma once
// What the data-aware edits (line, memo, date) share on top of their link: a change the user types starts
// editing the dataset, or is undone with a beep when the dataset cannot be edited; the field is shown again
// when the record changes, except while the user's own change is pending; the pending change goes into the
// field when the focus leaves or before the dataset posts.
#include "platform/ui/DataLink.h"
#include <functional>

namespace ui {

class EditBinding {
public:
    // show puts the field's value (nullptr: none) into the control; write stores the control's value.
    EditBinding(std::function<void(db::Field*)> show, std::function<void(db::Field&)> write);

    DataLink link;

    // The control's text changed; changes made while showing the field are not the user's.
    void userChanged();
    // Shows the field, unless the user's change is pending in a record being edited.
    void showField();
    // Writes a pending change into the field (nothing when none is pending or the dataset is not editing).
    void updateRecord();
    // Drops the pending change and shows the field again.
    void reset();
    bool modified() const { return modified_; }

private:
    std::function<void(db::Field*)> show_;
    std::function<void(db::Field&)> write_;
    bool modified_ = false;
    bool showing_ = false;
};

} // namespace ui
