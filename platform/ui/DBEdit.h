#pragma once
// A line edit on one field. Typing starts editing the dataset; the text goes into the field when the focus
// leaves (a refused value keeps the focus) or when the dataset posts. Read-only keeps the edit focusable;
// disabled does not.
#include "platform/ui/EditBinding.h"
#include <QLineEdit>

class QValidator;

namespace db {
class DataSource;
}

namespace ui {

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* ds) { binding_.link.setDataSource(ds); }
    db::DataSource* dataSource() const { return binding_.link.dataSource(); }
    void setDataField(const QString& name) { binding_.link.setFieldName(name); }
    const QString& dataField() const { return binding_.link.fieldName(); }
    db::Field* field() const { return binding_.link.field(); }
    DataLink& link() { return binding_.link; }

    // Writes a pending change into the field now (what leaving the edit does); throws what the field throws.
    void updateRecord() { binding_.updateRecord(); }
    bool modified() const { return binding_.modified(); }
    // Shows the field's value again, dropping what was typed.
    void reset() { binding_.reset(); }
    // A number field's edit takes digits, separators and a minus as typed; an unsigned one no minus.
    void setUnsigned(bool on) { unsigned_ = on; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showValue(db::Field* f);
    EditBinding binding_;
    QValidator* numbers_ = nullptr;
    bool unsigned_ = false;
};

} // namespace ui
