#pragma once
// A drop-down list of the rows of a lookup dataset (listSource): each row shows listField and stands for its
// keyField. keyValue is the chosen key. Bound to a field (dataSource + dataField) it stores the key there;
// unbound, choosing an item moves the lookup dataset to that row.
#include "platform/ui/DataLink.h"
#include <QComboBox>
#include <QVariant>

namespace ui {

class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::DataSource* ds);
    db::DataSource* listSource() const { return list_.dataSource(); }
    void setKeyField(const QString& name);
    const QString& keyField() const { return keyField_; }
    void setListField(const QString& name);
    const QString& listField() const { return listField_; }

    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name) { link_.setFieldName(name); }
    const QString& dataField() const { return link_.fieldName(); }

    QVariant keyValue() const;
    // Chooses the item of that key (none when no row has it). Does not emit keyValueChanged.
    void setKeyValue(const QVariant& key);
    // Reads the lookup rows again.
    void reload();

signals:
    // The user chose another item.
    void keyValueChanged(const QVariant& key);

private:
    void choose(int index);
    void showField();
    int indexOfKey(const QVariant& key) const;

    DataLink list_;
    DataLink link_;
    QString keyField_;
    QString listField_;
    QVariantList keys_;
    bool loading_ = false;
    bool loaded_ = false;
};

} // namespace ui
