#pragma once
// Statements are written one source line per line of SQL, as they read in the database's own tools:
// q.setSql(db::lines({"SELECT ...", "  FROM ..."})).
#include <QStringList>
#include <initializer_list>

namespace db {

inline QStringList lines(std::initializer_list<const char*> parts)
{
    QStringList out;
    out.reserve(qsizetype(parts.size()));
    for (const char* p : parts)
        out << QString::fromUtf8(p);
    return out;
}

} // namespace db
