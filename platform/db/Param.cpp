/*
 * Finds the bind parameters named in a statement text and keeps one entry per name with its type
 * and value. parseSql rebuilds the list from what parameterNamesOf returns and carries old entries
 * over through find, the lookup without letter case that byName and add also use. The pointers and
 * references handed out point into the list, so a later parseSql, add or clear can invalidate
 * them.
 */
#include "platform/db/Param.h"
#include "platform/db/Errors.h"

namespace db {

void Param::setValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) {
        // A plain date is held as midnight of that day, and an invalid one as null; either way an
        // Unknown type becomes Date.
        value_ = v.toDate().isValid() ? QVariant(QDateTime(v.toDate(), QTime(0, 0))) : QVariant();
        if (type_ == FieldType::Unknown)
            type_ = FieldType::Date;
        return;
    }
    value_ = v;
    // A null says nothing about the type, so an Unknown one stays open for the next real value to
    // settle.
    if (type_ != FieldType::Unknown || v.isNull())
        return;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: type_ = FieldType::Float; break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long: type_ = FieldType::Integer; break;
    case QMetaType::QDateTime: type_ = FieldType::DateTime; break;
    case QMetaType::QByteArray: type_ = FieldType::Blob; break;
    case QMetaType::Bool: type_ = FieldType::Boolean; break;
    default: type_ = FieldType::String; break;
    }
}

Param* Params::find(const QString& name)
{
    for (Param& p : list_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param* Params::find(const QString& name) const
{
    return const_cast<Params*>(this)->find(name);
}

Param& Params::byName(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Param& Params::add(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    list_.append(Param(name));
    return list_.last();
}

void Params::parseSql(const QString& sql)
{
    QList<Param> rebuilt;
    for (const QString& name : parameterNamesOf(sql)) {
        Param p(name);
        if (const Param* old = find(name)) {
            // The type goes in before the value, so that setValue keeps it and guesses only where
            // it was still Unknown.
            p.setDataType(old->dataType());
            p.setValue(old->value());
        }
        rebuilt.append(p);
    }
    list_ = std::move(rebuilt);
}

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

QStringList parameterNamesOf(const QString& sql)
{
    QStringList names;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // strings and quoted identifiers; a doubled quote stays inside
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    // Both quotes of a pair are skipped together, so in 'it''s :x' the string does
                    // not end early and :x is not taken for a name.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // A comment that is never closed runs to the end of the text.
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                // ":Valor" followed by ":VALOR" gives one name, spelled "Valor" as first met.
                for (const QString& s : std::as_const(names))
                    if (s.compare(name, Qt::CaseInsensitive) == 0)
                        seen = true;
                if (!seen)
                    names << name;
            }
            i = j == i + 1 ? i + 1 : j;   // ":=" and a lone ":" name nothing
        } else {
            ++i;
        }
    }
    return names;
}

} // namespace db
