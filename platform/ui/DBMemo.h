#pragma once
// A multi-line text on one field; the text goes into the field on leaving or before a post.
#include "platform/ui/DataLink.h"
#include <QPlainTextEdit>

namespace ui {

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name) { link_.setFieldName(name); }
    const QString& dataField() const { return link_.fieldName(); }
    db::Field* field() const { return link_.field(); }
    DataLink& link() { return link_; }

    QString text() const { return toPlainText(); }
    void setText(const QString& t) { setPlainText(t); }
    void updateRecord();
    bool modified() const { return modified_; }

private:
    void showField();
    DataLink link_;
    bool modified_ = false;
    bool showing_ = false;
};

} // namespace ui
