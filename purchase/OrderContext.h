#pragma once
// What the order screen's dialogs (item, payment line, cost distribution) use of it: the order and item
// datasets, the rows they bind to and the company's application type. The order screen hands it to the
// dialogs it creates, so they need neither its class nor a global.
#include <QString>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace purchase {

struct OrderContext {
    db::Query& order;              // the order header
    db::Query& items;              // its items
    db::DataSource& itemRow;       // the item row the item dialog edits
    db::DataSource& paymentRow;    // the schedule line the payment dialog edits
    const QString& applicationType;   // "I" when each item has its own cost distribution
};

} // namespace purchase
