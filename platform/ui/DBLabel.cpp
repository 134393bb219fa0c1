/*
 * Sets the label's text at each data change of its link; no field shows empty.
 */
#include "platform/ui/DBLabel.h"
#include "platform/db/Field.h"

namespace ui {

DBLabel::DBLabel(QWidget* parent) : QLabel(parent)
{
    link_.onDataChange = [this] {
        db::Field* f = link_.field();
        setText(f ? f->displayText() : QString());
    };
}

} // namespace ui
