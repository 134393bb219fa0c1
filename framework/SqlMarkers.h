#pragma once
// Rewrites of statement texts at run time. Search and sort code touches only what follows the marker
// lines, so the statement a screen wrote stays as it is.
#include <QString>
#include <QStringList>

namespace db {
class Query;
}
namespace ui {
class DataGrid;
struct Column;
} // namespace ui

namespace sqlmarkers {

inline const QString whereMarker() { return QStringLiteral("/* Clausula WHERE */"); }
inline const QString orderByMarker() { return QStringLiteral("/* Clausula ORDER BY */"); }

// A column name in double quotes, with inner double quotes doubled.
QString quoted(const QString& name);

// Sorts by a column: drops the last ORDER BY marker line (unless it is the first line) and everything after
// it, appends the WHERE marker when there was no such line and appendWhereMarker is set, then the ORDER BY
// marker and "ORDER BY "<column>.
QStringList sortedBy(const QStringList& lines, const QString& fieldName, bool appendWhereMarker);
// A grid's title click: its query sorted by the column, ascending (the WHERE marker appended), and reopened.
void sortQuery(db::Query& query, const QString& fieldName);
void sortGrid(ui::DataGrid* grid, const ui::Column& column);

// The caller's statement wrapped for searching: opening, statement, closing, both markers and, when
// orderField is not blank, the ORDER BY line.
QStringList wrapped(const QStringList& statement, const QString& opening, const QString& closing,
                    const QString& orderField = QString());

// Replaces the search condition: whatever lies between the last WHERE marker and a later ORDER BY marker
// goes, and the WHERE marker is followed by the given condition lines.
QStringList withCondition(const QStringList& lines, const QStringList& conditionLines);

// Ascending/descending toggle that works on the statement text itself (the oldest lookup's sorting).
QString toggledOrder(const QString& text, const QString& fieldName);

} // namespace sqlmarkers
