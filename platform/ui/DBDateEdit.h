#pragma once
// The date edit on one date field: shows the field's date, writes it (time 00:00, or NULL when empty) when the
// focus leaves or before a post.
#include "platform/ui/EditBinding.h"
#include "platform/ui/DateEdit.h"

namespace ui {

class DBDateEdit : public DateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { binding_.link.setDataSource(ds); }
    db::DataSource* dataSource() const { return binding_.link.dataSource(); }
    void setDataField(const QString& name) { binding_.link.setFieldName(name); }
    const QString& dataField() const { return binding_.link.fieldName(); }
    db::Field* field() const { return binding_.link.field(); }
    DataLink& link() { return binding_.link; }

    void updateRecord() { binding_.updateRecord(); }
    bool modified() const { return binding_.modified(); }

private:
    EditBinding binding_;
};

} // namespace ui
