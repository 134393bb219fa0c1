#pragma once
// Links a dataset to the controls that show it: they listen here for record, data and state changes.
#include <functional>
#include <vector>

namespace db {

class Query;
class Field;

class DataSource {
public:
    explicit DataSource(Query* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* q);
    bool enabled = true;

    // field == nullptr: the whole record or the row set changed (open, scroll, post, cancel...).
    using DataChange = std::function<void(const Field* field)>;
    using StateChange = std::function<void()>;
    // Asked before a post so editing controls write their pending text into the fields.
    using UpdateData = std::function<void()>;
    // Told when the source is destroyed, so datasets that follow it as their master let go of it.
    using Destroyed = std::function<void()>;

    // Listeners; the returned id removes them.
    int onDataChange(DataChange fn);
    int onStateChange(StateChange fn);
    int onUpdateData(UpdateData fn);
    int onDestroyed(Destroyed fn);
    void removeListener(int id);

    // Called by the dataset.
    void notifyDataChange(const Field* field);
    void notifyStateChange();
    void notifyUpdateData();

    // The screens' own handlers, like the listeners above.
    std::function<void(DataSource&, const Field*)> OnDataChange;
    std::function<void(DataSource&)> OnStateChange;

private:
    struct Listener { int id; DataChange data; StateChange state; UpdateData update; Destroyed destroyed; };
    Query* dataSet_ = nullptr;
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

} // namespace db
