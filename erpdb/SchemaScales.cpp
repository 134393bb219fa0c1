// Measures at their column's scale on the file, as the server's NUMBER(p,s) keeps them: a column declared
// REAL(p,s) gets triggers that round what a statement wrote (half away from zero, the engine's decimal
// ROUND), whoever wrote it: the module, a server-side object or a tool.
#include "erpdb/SchemaParts.h"

#include <QRegularExpression>
#include <QString>
#include <sqlite3.h>

#include <map>

namespace erpdb::schema {

namespace {

// Works out the rounding from the table declarations themselves: an in-memory database holding the
// current tables is searched for REAL(p,s) columns, and the resulting list is kept for the life of
// the process. Grouped by table, that list feeds two paths, one that creates triggers for later
// writes and one that runs a single UPDATE per table over rows already stored. Both build their
// SQL from the same ROUND expression, so they agree on which values are off scale.
std::vector<ScaledColumn> readScaledColumns()
{
    const ReferenceDatabase guard = referenceDatabase();
    sqlite3* ref = guard.get();
    static const QRegularExpression declared(QStringLiteral("^REAL\\((\\d+),(\\d+)\\)$"));
    std::vector<ScaledColumn> out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(ref,
                       "SELECT m.name, c.name, c.type FROM sqlite_master m, pragma_table_info(m.name) c "
                       "WHERE m.type = 'table' ORDER BY m.name, c.cid",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        auto text = [s](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))); };
        // Case and spaces are dropped first, so real(12, 4) is read as REAL(12,4), precision 12
        // and scale 4; a plain REAL does not match and is left out.
        const auto m = declared.match(text(2).toUpper().remove(QLatin1Char(' ')));
        if (m.hasMatch())
            out.push_back({text(0).toStdString(), text(1).toStdString(), m.captured(1).toInt(), m.captured(2).toInt()});
    }
    sqlite3_finalize(s);
    return out;
}

std::map<std::string, std::vector<ScaledColumn>> byTable()
{
    std::map<std::string, std::vector<ScaledColumn>> tables;
    for (const ScaledColumn& c : scaledColumns())
        tables[c.table].push_back(c);
    return tables;
}

std::string rounded(const std::string& ref, const ScaledColumn& c)
{
    return "ROUND(" + ref + "\"" + c.column + "\", " + std::to_string(c.scale) + ")";
}

} // namespace

const std::vector<ScaledColumn>& scaledColumns()
{
    static const std::vector<ScaledColumn> columns = readScaledColumns();
    return columns;
}

void createScaleTriggers(sqlite3* db)
{
    for (const auto& [table, cols] : byTable()) {
        std::string offScale, assign, names;
        for (const ScaledColumn& c : cols) {
            // IS NOT treats two nulls as equal, so a null measure stays null without setting off
            // the update; at scale 2, 1.2367 differs from its rounded 1.24 and does.
            offScale += (offScale.empty() ? "" : " OR ") + ("NEW.\"" + c.column + "\" IS NOT ") + rounded("NEW.", c);
            assign += (assign.empty() ? "" : ", ") + ("\"" + c.column + "\" = ") + rounded("", c);
            names += (names.empty() ? "\"" : ", \"") + c.column + "\"";
        }
        // The UPDATE in the body can fire the update trigger in turn, but by then the values equal
        // their rounded form, so WHEN is false and the chain ends.
        const std::string body = " WHEN " + offScale + " BEGIN UPDATE \"" + table + "\" SET " + assign +
                                 " WHERE rowid = NEW.rowid; END;";
        exec(db, ("CREATE TRIGGER IF NOT EXISTS \"" + table + "__ESCALA_I\" AFTER INSERT ON \"" + table + "\"" + body)
                     .c_str());
        exec(db, ("CREATE TRIGGER IF NOT EXISTS \"" + table + "__ESCALA_U\" AFTER UPDATE OF " + names + " ON \"" +
                  table + "\"" + body)
                     .c_str());
    }
}

void roundToScales(sqlite3* db)
{
    for (const auto& [table, cols] : byTable()) {
        std::string offScale, assign;
        for (const ScaledColumn& c : cols) {
            offScale += (offScale.empty() ? "" : " OR ") + ("\"" + c.column + "\" IS NOT ") + rounded("", c);
            assign += (assign.empty() ? "" : ", ") + ("\"" + c.column + "\" = ") + rounded("", c);
        }
        // The WHERE leaves rows already at scale unwritten, so running this again changes nothing.
        exec(db, ("UPDATE \"" + table + "\" SET " + assign + " WHERE " + offScale).c_str());
    }
}

} // namespace erpdb::schema
