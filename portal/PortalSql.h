#pragma once
// The portal's small statement helpers: named values bound by their type (numbers as floats, texts as
// strings, dates as dates), the next value of a sequence, and today. Used by
// the portal's data code and by the follow-up's decisions on the portal's proposals.
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace db { class Query; }

namespace portal::sql {

using Values = std::vector<std::pair<QString, QVariant>>;

void bind(db::Query& query, const Values& values);
// Runs a statement that returns no rows; returns the rows it changed.
qint64 exec(const QStringList& statement, const Values& values = {});
double nextValue(const QString& sequence);
// Today as the database has it (SYSDATE truncated), so every "not in the past" follows the one clock.
QDate today();

} // namespace portal::sql
