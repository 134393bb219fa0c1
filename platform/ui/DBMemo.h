#pragma once
// A multi-line text on one field; the text goes into the field on leaving or before a post.
#include "platform/ui/EditBinding.h"
#include <QPlainTextEdit>

namespace ui {

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { binding_.link.setDataSource(ds); }
    db::DataSource* dataSource() const { return binding_.link.dataSource(); }
    void setDataField(const QString& name) { binding_.link.setFieldName(name); }
    const QString& dataField() const { return binding_.link.fieldName(); }
    db::Field* field() const { return binding_.link.field(); }
    DataLink& link() { return binding_.link; }

    QString text() const { return toPlainText(); }
    void setText(const QString& t) { setPlainText(t); }
    void updateRecord() { binding_.updateRecord(); }
    bool modified() const { return binding_.modified(); }

private:
    EditBinding binding_;
};

} // namespace ui
