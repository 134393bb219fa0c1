#pragma once
// Statements are written one source line per line of SQL, as they read in the database's own tools.
#include <QStringList>
#include <initializer_list>

namespace purchase {

inline QStringList lines(std::initializer_list<const char*> parts)
{
    QStringList out;
    for (const char* p : parts)
        out << QString::fromUtf8(p);
    return out;
}

} // namespace purchase
