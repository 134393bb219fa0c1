#pragma once
// Oracle's number and date conversions on day numbers (days from 30/12/1899, time as the fraction).
// Internal to the SQLite driver's built-ins; errors are thrown as std::runtime_error with Oracle's text.
#include <QString>

namespace db::sqlite::oraformat {

struct Nls {
    QChar decimal = u'.';
    QChar group = u',';
    bool portuguese = false;   // month and day names
};

// Reads "NLS_NUMERIC_CHARACTERS=',.'" and "NLS_DATE_LANGUAGE=..." settings over a base.
Nls parseNls(const QString& settings, Nls base);

QString numberToText(double v);   // Oracle's implicit conversion: 0.5 -> ".5", 2 -> "2"
bool isNumberFormat(const QString& fmt);
QString formatNumber(double v, const QString& fmt, const Nls& nls);
QString formatDate(double day, const QString& fmt, const Nls& nls);
// now: the session's SYSDATE, for the fields the text leaves out (year, month).
double parseDate(const QString& text, const QString& fmt, double now);
double parseDateDefault(const QString& text, double now);
double parseNumber(const QString& text, const Nls& nls);

double truncDate(double day, const QString& fmt);
double truncNumber(double v, int digits);
double addMonths(double day, int months);
double lastDay(double day);
double monthsBetween(double a, double b);

} // namespace db::sqlite::oraformat
