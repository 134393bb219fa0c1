/*
 * Shows a string list as radio buttons and keeps the chosen position when the items or the column
 * count change. A button's id in the QButtonGroup is its item index, so checkedId() is directly
 * the chosen index, or -1 for none. The buttons are deleted and made again on each rebuild, so
 * pointers from button() last only until the next setItems() or setColumns().
 */
#include "platform/ui/RadioGroup.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace ui {

RadioGroup::RadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    new QGridLayout(this);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { emit clicked(id); });
}

void RadioGroup::setItems(const QStringList& items)
{
    items_ = items;
    rebuild();
}

void RadioGroup::setColumns(int columns)
{
    columns_ = qMax(1, columns);
    rebuild();
}

void RadioGroup::rebuild()
{
    // Read before the buttons go, as only they hold the checked state; the position is kept, not
    // the text.
    const int chosen = itemIndex();
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rounded up: 5 items in 2 columns give 3 rows, so item 3 lands at row 0 of column 1.
    const int rows = (int(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        b->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
        group_->addButton(b, i);
        // Items run down the first column, then down the next.
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        buttons_.append(b);
    }
    setItemIndex(chosen < items_.size() ? chosen : -1);
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < buttons_.size()) {
        buttons_[index]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button directly.
    group_->setExclusive(false);
    for (QRadioButton* b : buttons_)
        b->setChecked(false);
    group_->setExclusive(true);
}

QRadioButton* RadioGroup::button(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void RadioGroup::setTabStop(bool on)
{
    tabStop_ = on;
    for (QRadioButton* b : buttons_)
        b->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace ui
