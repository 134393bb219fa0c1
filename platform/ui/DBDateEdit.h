#pragma once
// The date edit on one date field: shows the field's date, writes it (time 00:00, or NULL when empty) when the
// focus leaves or before a post.
#include "platform/ui/DataLink.h"
#include "platform/ui/DateEdit.h"

namespace ui {

class DBDateEdit : public DateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name) { link_.setFieldName(name); }
    const QString& dataField() const { return link_.fieldName(); }
    db::Field* field() const { return link_.field(); }
    DataLink& link() { return link_; }

    void updateRecord();
    bool modified() const { return modified_; }

private:
    void showField();
    DataLink link_;
    bool modified_ = false;
    bool showing_ = false;
};

} // namespace ui
