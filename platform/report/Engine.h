#pragma once
// Internal: text of the elements that print values, shared by the layout and the listings.
#include "platform/db/FieldType.h"
#include <QVariant>

namespace report {

// A value as a report prints it: numbers and dates through the display pattern, dates "dd/mm/yyyy"
// when no pattern is given, NULL as nothing.
QString formatValue(const QVariant& v, const QString& pattern, db::FieldType type = db::FieldType::Unknown);

} // namespace report
