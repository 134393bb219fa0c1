#pragma once
// A check box on one field, with the values it stores when checked and unchecked (1/0, "S"/"N"...).
// A click writes the value into the field at once.
#include "platform/ui/DataLink.h"
#include <QCheckBox>
#include <QVariant>

namespace ui {

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& caption = {}, QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name) { link_.setFieldName(name); }
    const QString& dataField() const { return link_.fieldName(); }
    db::Field* field() const { return link_.field(); }
    DataLink& link() { return link_; }

    QVariant valueChecked = 1;
    QVariant valueUnchecked = 0;

protected:
    void nextCheckState() override;

private:
    void showField();
    DataLink link_;
};

} // namespace ui
