// Statement rewrites of searches and sorts: only what follows the markers changes; the oldest lookup's
// ascending/descending toggle works on the text itself.
#include "framework/SqlMarkers.h"
#include "tests/framework/Printers.h"
#include <gtest/gtest.h>

using namespace sqlmarkers;

TEST(SqlMarkers, SearchConditionReplacesOnlyThePreviousOne)
{
    QStringList sql = wrapped({"select a \"Nome\" from t"}, "SELECT * FROM (", ")", " Nome ");
    EXPECT_EQ(sql, (QStringList{"SELECT * FROM (", "select a \"Nome\" from t", ")", whereMarker(), orderByMarker(),
                                "ORDER BY \"Nome\""}));
    sql = withCondition(sql, {"WHERE Upper(\"Nome\") LIKE :P"});
    sql = withCondition(sql, {"WHERE \"Nome\" = :P", " AND ATIVO = 1 "});
    EXPECT_EQ(sql, (QStringList{"SELECT * FROM (", "select a \"Nome\" from t", ")", whereMarker(),
                                "WHERE \"Nome\" = :P", " AND ATIVO = 1 ", orderByMarker(), "ORDER BY \"Nome\""}));
    // Sorting a lookup never adds a WHERE marker and keeps the condition.
    sql = sortedBy(sql, "Có\"digo", false);
    EXPECT_EQ(sql.mid(3, 3), (QStringList{whereMarker(), "WHERE \"Nome\" = :P", " AND ATIVO = 1 "}));
    EXPECT_EQ(sql.last(), "ORDER BY \"Có\"\"digo\"");
    EXPECT_EQ(sql.count(whereMarker()), 1);
}

TEST(SqlMarkers, ToggledOrderAlternatesAndKeepsTheCondition)
{
    const QString base = "select nome \"Nome\", codigo \"Código\" from t\nwhere nome like :wordsearch\n";
    const QString asc = toggledOrder(base, "Nome");
    EXPECT_EQ(asc, "select nome \"Nome\", codigo \"Código\" from t\n where nome like :wordsearch"
                   " order by \"Nome\" ASC /* ORDER ASC */");
    const QString desc = toggledOrder(asc, "Nome");
    EXPECT_TRUE(desc.endsWith(" where nome like :wordsearch order by \"Nome\" DESC /* ORDER DESC */")) << desc.toStdString();
    EXPECT_TRUE(toggledOrder(desc, "Nome").endsWith("order by \"Nome\" ASC /* ORDER ASC */"));
    // Another column starts ascending again.
    EXPECT_TRUE(toggledOrder(asc, "Código").endsWith("order by \"Código\" ASC /* ORDER ASC */"));
    // Without a condition, no where is written.
    EXPECT_EQ(toggledOrder("select x \"X\" from t order by 1", "X"), "select x \"X\" from t  order by \"X\" ASC /* ORDER ASC */");
}
