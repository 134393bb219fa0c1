#include "platform/ui/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

namespace ui {

// Captured by the listeners the link registers. The data source destroys its listeners with itself, so when
// the last copy goes while the link still counts on it, the data source is gone.
struct DataLink::Sentinel {
    DataLink* link = nullptr;
    ~Sentinel()
    {
        if (link) {
            link->ds_ = nullptr;
            link->ids_[0] = link->ids_[1] = link->ids_[2] = 0;
        }
    }
};

DataLink::DataLink() = default;

DataLink::~DataLink()
{
    detach();
}

void DataLink::setDataSource(db::DataSource* ds)
{
    if (ds == ds_)
        return;
    detach();
    ds_ = ds;
    attach();
    if (onDataChange)
        onDataChange();
}

void DataLink::setFieldName(const QString& name)
{
    fieldName_ = name;
    if (onDataChange)
        onDataChange();
}

void DataLink::attach()
{
    if (!ds_)
        return;
    auto s = std::make_shared<Sentinel>();
    s->link = this;
    sentinel_ = s;
    ids_[0] = ds_->onDataChange([this, s](const db::Field* f) {
        if (onDataChange && (!f || fieldName_.isEmpty() || f == field()))
            onDataChange();
    });
    ids_[1] = ds_->onStateChange([this, s] {
        if (onStateChange)
            onStateChange();
        if (onDataChange)
            onDataChange();
    });
    ids_[2] = ds_->onUpdateData([this, s] {
        if (onUpdateData)
            onUpdateData();
    });
}

void DataLink::detach()
{
    std::shared_ptr<Sentinel> s = sentinel_.lock();
    if (!s || !ds_) {
        ds_ = nullptr;
        return;
    }
    s->link = nullptr;   // our own removal is not the data source dying
    s.reset();
    for (int& id : ids_) {
        if (id)
            ds_->removeListener(id);
        id = 0;
    }
    ds_ = nullptr;
}

db::Query* DataLink::dataSet() const
{
    return ds_ ? ds_->dataSet() : nullptr;
}

bool DataLink::active() const
{
    db::Query* q = dataSet();
    return ds_ && ds_->enabled && q && q->active();
}

db::Field* DataLink::field() const
{
    if (!active() || fieldName_.isEmpty())
        return nullptr;
    return dataSet()->findField(fieldName_);
}

bool DataLink::editing() const
{
    if (!active())
        return false;
    db::DataSetState s = dataSet()->state();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

bool DataLink::canModify() const
{
    db::Field* f = field();
    return f && !f->readOnly && dataSetModifiable(dataSet());
}

bool dataSetModifiable(db::Query* q)
{
    // A statement without cached updates or an update object has nowhere to write its edits.
    return q && (q->isLocal() || q->cachedUpdates || q->updateObject());
}

bool DataLink::edit()
{
    if (!canModify())
        return false;
    if (editing())
        return true;
    if (!autoEdit)
        return false;
    dataSet()->edit();
    return editing();
}

} // namespace ui
