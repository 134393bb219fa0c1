#pragma once
// What a data-aware control keeps of its data source: the listeners, the field it shows and the edit rules.
// A link notices when its data source is destroyed first and then simply stops.
#include <QString>
#include <functional>
#include <memory>

namespace db {
class DataSource;
class Field;
class Query;
} // namespace db

namespace ui {

class DataLink {
public:
    DataLink();
    ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void setDataSource(db::DataSource* ds);
    db::DataSource* dataSource() const { return ds_; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return fieldName_; }

    db::Query* dataSet() const;
    bool active() const;             // the data source is enabled and its dataset open
    db::Field* field() const;        // nullptr while inactive or when the dataset has no such field
    bool editing() const;            // the dataset is in edit or insert state
    // Whether the user may change the field: active, writable field, dataset editable.
    bool canModify() const;
    // Puts the dataset in edit state when browsing and autoEdit allows it; true when it is editing.
    bool edit();

    // Typing into a control starts editing its dataset (false: the screen starts editing itself).
    bool autoEdit = true;

    // The record or the field changed: the control shows the field again.
    std::function<void()> onDataChange;
    std::function<void()> onStateChange;
    // A post is coming: the control writes its pending text into the field.
    std::function<void()> onUpdateData;

private:
    struct Sentinel;
    void attach();
    void detach();

    db::DataSource* ds_ = nullptr;
    QString fieldName_;
    std::weak_ptr<Sentinel> sentinel_;
    int ids_[3] = {0, 0, 0};
};

// Whether edits of a dataset can go anywhere (local, cached or with an update object).
bool dataSetModifiable(db::Query* q);

} // namespace ui
