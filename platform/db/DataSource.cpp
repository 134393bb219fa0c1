/*
 * Keeps one query linked to its listeners and passes the query's notifications on to them. All
 * four kinds of listener share one list and one id counter, each entry filling only its own
 * callback. Data, state and update notices stop while enabled is false; the destruction notice
 * does not.
 */
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

namespace db {

DataSource::DataSource(Query* dataSet) { setDataSet(dataSet); }

DataSource::~DataSource()
{
    // Listeners are told while dataSet() still returns the query; the copy lets them remove
    // themselves during the loop.
    const std::vector<Listener> list = listeners_;
    for (const Listener& l : list)
        if (l.destroyed)
            l.destroyed();
    setDataSet(nullptr);
}

void DataSource::setDataSet(Query* q)
{
    // Setting the same query again neither attaches twice nor notifies; a source built with null
    // also stops here.
    if (q == dataSet_)
        return;
    if (dataSet_)
        dataSet_->detachDataSource(this);
    dataSet_ = q;
    if (q)
        q->attachDataSource(this);
    // Sent after the link has changed, so listeners that ask for dataSet() see the new query, or
    // null.
    notifyStateChange();
    notifyDataChange(nullptr);
}

int DataSource::onDataChange(DataChange fn)
{
    // The entry gets the current id, then the counter moves on: the first listener of any kind is
    // 1, the next 2.
    listeners_.push_back({nextId_, std::move(fn), nullptr, nullptr, nullptr});
    return nextId_++;
}

int DataSource::onStateChange(StateChange fn)
{
    listeners_.push_back({nextId_, nullptr, std::move(fn), nullptr, nullptr});
    return nextId_++;
}

int DataSource::onUpdateData(UpdateData fn)
{
    listeners_.push_back({nextId_, nullptr, nullptr, std::move(fn), nullptr});
    return nextId_++;
}

int DataSource::onDestroyed(Destroyed fn)
{
    listeners_.push_back({nextId_, nullptr, nullptr, nullptr, std::move(fn)});
    return nextId_++;
}

void DataSource::removeListener(int id)
{
    // An unknown id removes nothing. A round already running works on its copy, so the removal
    // counts from the next one.
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// Listeners may add or remove listeners while being told: work on a copy.
void DataSource::notifyDataChange(const Field* field)
{
    if (!enabled)
        return;
    const std::vector<Listener> list = listeners_;
    for (const Listener& l : list)
        if (l.data)
            l.data(field);
    if (OnDataChange)
        OnDataChange(*this, field);
}

void DataSource::notifyStateChange()
{
    if (!enabled)
        return;
    const std::vector<Listener> list = listeners_;
    for (const Listener& l : list)
        if (l.state)
            l.state();
    if (OnStateChange)
        OnStateChange(*this);
}

void DataSource::notifyUpdateData()
{
    if (!enabled)
        return;
    const std::vector<Listener> list = listeners_;
    for (const Listener& l : list)
        if (l.update)
            l.update();
}

} // namespace db
