/*
 * Edits statements either as lists of lines, where marker comments show which tail may be
 * replaced, or, in toggledOrder, as one plain text. wrapped lays out a statement with both
 * markers, withCondition fills the gap between them, and sortedBy replaces what follows the ORDER
 * BY marker. These rewrites return a new list or text; sortQuery alone puts one into a query and
 * reopens it.
 */
#include "framework/SqlMarkers.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Hourglass.h"

namespace sqlmarkers {

QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

static int lastLineWith(const QStringList& lines, const QString& marker)
{
    // Scans from the end, so a marker appended last wins over the same text inside the caller's
    // statement.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marker))
            return i;
    return -1;
}

QStringList sortedBy(const QStringList& lines, const QString& fieldName, bool appendWhereMarker)
{
    QStringList out = lines;
    const int at = lastLineWith(out, orderByMarker());
    if (at > 0)
        out = out.mid(0, at);
    else if (appendWhereMarker)
        out << whereMarker();
    out << orderByMarker() << QStringLiteral("ORDER BY ") + quoted(fieldName);
    return out;
}

QStringList wrapped(const QStringList& statement, const QString& opening, const QString& closing,
                    const QString& orderField)
{
    QStringList out;
    out << opening << statement << closing << whereMarker() << orderByMarker();
    if (!orderField.trimmed().isEmpty())
        out << QStringLiteral("ORDER BY ") + quoted(orderField.trimmed());
    return out;
}

QStringList withCondition(const QStringList& lines, const QStringList& conditionLines)
{
    QStringList out = lines;
    int where = lastLineWith(out, whereMarker());
    const int order = lastLineWith(out, orderByMarker());
    if (where >= 0 && order > where) {
        out.erase(out.begin() + where, out.begin() + order);
    } else if (where < 0) {
        // No WHERE marker: the condition goes before the ordering, or at the end.
        where = order >= 0 ? order : int(out.size());
    } else {
        out.removeAt(where);
    }
    QStringList insert;
    insert << whereMarker() << conditionLines;
    for (int i = 0; i < insert.size(); ++i)
        out.insert(where + i, insert[i]);
    return out;
}

QString toggledOrder(const QString& text, const QString& fieldName)
{
    QString body = text;
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    const int where = text.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const int order = text.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);

    int baseEnd = int(text.size());
    if (where >= 0)
        baseEnd = where;
    if (order >= 0 && order < baseEnd)
        baseEnd = order;
    const QString base = text.left(baseEnd);

    QString condition;
    if (where >= 0) {
        // Skips the 6 characters of "where "; the 9 below skip "order by ".
        const int from = where + 6;
        const int to = order > where ? order : int(body.size());
        condition = body.mid(from, std::max(0, to - from)).trimmed();
    }
    QString oldOrdering;
    if (order >= 0)
        oldOrdering = body.mid(order + 9);

    const QString col = quoted(fieldName);
    QString out = base;
    if (!condition.isEmpty())
        out += QStringLiteral(" where ") + condition;
    // A first click on Nome gives ASC, the next finds that exact text and gives DESC, and a third
    // gives ASC again.
    const QString direction =
        text.contains(QStringLiteral(" order by ") + col + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (oldOrdering != col)
        out += QStringLiteral(" order by ") + col + direction;
    return out;
}

void sortQuery(db::Query& query, const QString& fieldName)
{
    ui::Hourglass wait;
    query.setSql(sortedBy(query.sql(), fieldName, true));
    query.open();
}

void sortGrid(ui::DataGrid* grid, const ui::Column& column)
{
    if (db::Query* q = grid->dataSet())
        sortQuery(*q, column.fieldName);
}

} // namespace sqlmarkers
