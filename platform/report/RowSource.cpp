/*
 * Walks rows held in memory with a position and a separate end flag, so value() still reads the
 * last row once eof is raised. Column names match in any case, and an unknown one reads as null,
 * no format or an unknown type.
 */
#include "platform/report/RowSource.h"

namespace report {

int MemoryRows::column(const QString& field) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MemoryRows::setDisplayFormat(const QString& field, const QString& fmt)
{
    int c = column(field);
    if (c < 0) return;
    while (formats_.size() <= c) formats_.append(QString());
    formats_[c] = fmt;
}

void MemoryRows::setFieldType(const QString& field, db::FieldType t)
{
    int c = column(field);
    if (c < 0) return;
    if (int(types_.size()) <= c) types_.resize(c + 1, db::FieldType::Unknown);
    types_[c] = t;
}

// Rows added to a new or cleared source stay behind eof until this or setRecNo() runs.
void MemoryRows::first()
{
    pos_ = 0;
    eof_ = rows_.empty();
}

void MemoryRows::next()
{
    // Like a dataset: stepping past the last row raises eof and stays on that row.
    if (pos_ + 1 < int(rows_.size())) ++pos_;
    else eof_ = true;
}

void MemoryRows::setRecNo(int recNo)
{
    if (rows_.empty()) return;
    // Clamped to the rows held: with 3 rows, 0 gives the first and 9 the last.
    pos_ = qBound(0, recNo - 1, int(rows_.size()) - 1);
    eof_ = false;
}

QVariant MemoryRows::value(const QString& field) const
{
    int c = column(field);
    if (c < 0 || rows_.empty()) return {};
    const QVariantList& row = rows_[pos_];
    // A row may be shorter than the column list; its absent cells read as null.
    return c < row.size() ? row[c] : QVariant();
}

QString MemoryRows::displayFormat(const QString& field) const
{
    int c = column(field);
    return c >= 0 && c < formats_.size() ? formats_[c] : QString();
}

db::FieldType MemoryRows::fieldType(const QString& field) const
{
    int c = column(field);
    return c >= 0 && c < int(types_.size()) ? types_[c] : db::FieldType::Unknown;
}

} // namespace report
