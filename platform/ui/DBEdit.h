#pragma once
// A line edit on one field. Typing starts editing the dataset; the text goes into the field when the focus
// leaves (a refused value keeps the focus) or when the dataset posts. Read-only keeps the edit focusable;
// disabled does not.
#include "platform/ui/DataLink.h"
#include <QLineEdit>

namespace db {
class DataSource;
}

namespace ui {

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name) { link_.setFieldName(name); }
    const QString& dataField() const { return link_.fieldName(); }
    db::Field* field() const { return link_.field(); }
    DataLink& link() { return link_; }

    // Writes a pending change into the field now (what leaving the edit does); throws what the field throws.
    void updateRecord();
    bool modified() const { return modified_; }
    // Shows the field's value again, dropping what was typed.
    void reset();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showField();
    DataLink link_;
    bool modified_ = false;
    bool showing_ = false;
};

} // namespace ui
