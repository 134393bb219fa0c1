#pragma once
// A label showing one field's display text (the data-aware text of the screens).
#include "platform/ui/DataLink.h"
#include <QLabel>

namespace ui {

class DBLabel : public QLabel {
    Q_OBJECT
public:
    explicit DBLabel(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name) { link_.setFieldName(name); }
    const QString& dataField() const { return link_.fieldName(); }
    db::Field* field() const { return link_.field(); }

private:
    DataLink link_;
};

using DBText = DBLabel;

} // namespace ui
