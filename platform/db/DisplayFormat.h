#pragma once
// Delphi-style display patterns, printed with Brazilian separators ("." thousands, "," decimals).
// In a pattern "0" is a required digit, "#" an optional one, "." the decimal point and "," asks for
// thousands grouping; ";" separates the positive, negative and zero sections; other characters are literal
// ("##0.00 %", "#.## Kb"). An empty pattern prints the shortest exact text with a decimal comma.
#include "platform/db/FieldType.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

QString formatNumber(double value, const QString& pattern);
// The most decimals a number pattern shows (its positive section); -1 for an empty pattern.
int patternDecimals(const QString& pattern);
// The text every control, grid and report shows for a value of a field of that type with that display
// pattern: NULL as nothing, numbers and dates through the pattern; without one, whole numbers plainly and
// dates as "dd/mm/yyyy", with " hh:nn:ss" when a date-time has a time of day. Unknown types go by the value.
QString displayText(const QVariant& value, FieldType type, const QString& pattern);
// "dd/mm/yyyy", "hh:nn", "dd/mm/yyyy hh:nn:ss" (Delphi letters: "nn" minutes, "mm" after "hh" minutes too).
QString formatDateTime(const QDateTime& value, const QString& pattern);
QString formatDate(const QDate& value);   // dd/mm/yyyy
// Reads "dd/mm/yyyy" (with optional " hh:nn[:ss]"); invalid QDateTime when the text is not a date.
QDateTime parseDateTime(const QString& text);
// Reads a number typed with Brazilian separators ("1.234,50"); ok=false when it is not a number.
double parseNumber(const QString& text, bool* ok = nullptr);

} // namespace db
