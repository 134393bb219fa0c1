/*
 * Fills a combo box from a lookup dataset and ties the choice to a key. list_ drives reload, which
 * builds the items and keys_ side by side; link_ is the edited field, shown by showField and
 * written by choose. Without a data source on link_, a choice moves the lookup dataset to that row
 * instead.
 */
#include "platform/ui/DBLookupComboBox.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

namespace ui {

namespace {
// Null matches only null. Numeric keys compare by value, so the text "007" matches 7; other keys
// must match exactly, case included.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool na = false, nb = false;
    const double da = a.toDouble(&na), db = b.toDouble(&nb);
    if (na && nb)
        return da == db;
    return a.toString() == b.toString();
}
} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    list_.onStateChange = [this] { reload(); };
    list_.onDataChange = [this] {
        // Scrolls of the lookup dataset need no reload, a newly opened one does.
        if (!loaded_ && list_.active())
            reload();
    };
    link_.onDataChange = [this] { showField(); };
    connect(this, &QComboBox::activated, this, [this](int index) { choose(index); });
}

void DBLookupComboBox::setListSource(db::DataSource* ds)
{
    list_.setDataSource(ds);
    reload();
}

void DBLookupComboBox::setKeyField(const QString& name)
{
    keyField_ = name;
    reload();
}

void DBLookupComboBox::setListField(const QString& name)
{
    listField_ = name;
    reload();
}

void DBLookupComboBox::reload()
{
    // A notice from list_ during the fill would otherwise start a second fill over half-built
    // lists.
    if (loading_)
        return;
    loading_ = true;
    // Read before clear() drops the current index, so the same key can be selected again
    // afterwards.
    const QVariant kept = keyValue();
    clear();
    keys_.clear();
    // Stays false when the fill stops early, so the next data change of an active list tries
    // again.
    loaded_ = false;
    guarded([&] {
        db::Query* q = list_.dataSet();
        if (!list_.active() || keyField_.isEmpty())
            return;
        db::Field* key = q->findField(keyField_);
        db::Field* shown = q->findField(listField_.isEmpty() ? keyField_ : listField_);
        if (!key || !shown)
            return;
        const int rows = q->recordCount();
        for (int r = 0; r < rows; ++r) {
            // Key and item are added together, so keys_[i] belongs to item i.
            keys_.append(q->valueAt(r, key->index()));
            addItem(q->valueAt(r, shown->index()).toString());
        }
        loaded_ = true;
    });
    // A key no longer listed gives -1, no selection. Setting the index from code does not emit
    // activated, so choose does not run.
    setCurrentIndex(indexOfKey(kept));
    loading_ = false;
    showField();
}

int DBLookupComboBox::indexOfKey(const QVariant& key) const
{
    for (int i = 0; i < keys_.size(); ++i)
        if (sameKey(keys_[i], key))
            return i;
    return -1;
}

QVariant DBLookupComboBox::keyValue() const
{
    const int i = currentIndex();
    return i >= 0 && i < keys_.size() ? keys_[i] : QVariant();
}

void DBLookupComboBox::setKeyValue(const QVariant& key)
{
    const int i = indexOfKey(key);
    setCurrentIndex(i);
    // On a linked box only the shown choice changes; the field is not written.
    if (!link_.dataSource() && i >= 0)
        guarded([&] { list_.dataSet()->locate({keyField_}, {key}); });
}

void DBLookupComboBox::choose(int index)
{
    const QVariant key = index >= 0 && index < keys_.size() ? keys_[index] : QVariant();
    const bool ok = guarded([&] {
        if (link_.dataSource()) {
            if (!link_.edit())
                throw db::Abort();
            link_.field()->setValue(key);
        } else if (list_.active()) {
            list_.dataSet()->locate({keyField_}, {key});
        }
    });
    if (!ok) {
        beep();
        // The box already displays the refused choice, so a linked one goes back to its field's
        // value.
        showField();
        return;
    }
    emit keyValueChanged(key);
}

void DBLookupComboBox::showField()
{
    if (!link_.dataSource())
        return;
    db::Field* f = link_.field();
    setCurrentIndex(f ? indexOfKey(f->value()) : -1);
}

} // namespace ui
