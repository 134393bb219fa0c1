#pragma once
// A radio group on one field: item i stores values[i]. A click writes the value into the field at once.
#include "platform/ui/DataLink.h"
#include "platform/ui/RadioGroup.h"

namespace ui {

class DBRadioGroup : public RadioGroup {
    Q_OBJECT
public:
    explicit DBRadioGroup(const QString& caption = {}, QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name) { link_.setFieldName(name); }
    const QString& dataField() const { return link_.fieldName(); }
    db::Field* field() const { return link_.field(); }
    DataLink& link() { return link_; }

    void setValues(const QStringList& values);
    QStringList values() const { return values_; }
    // The value of the chosen item ("" when none).
    QString value() const;

private:
    void showField();
    DataLink link_;
    QStringList values_;
};

} // namespace ui
