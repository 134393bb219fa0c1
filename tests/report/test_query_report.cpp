// A report over a query on a real database file: groups step back and forth through the dataset.
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

// Renders a grouped report with a nested one over two queries on a temporary database file, and
// compares the whole first page as text lines. The master query gives orders sorted by supplier,
// and the group footer prints the supplier and the sum of its orders. For each order the nested
// report reopens the item query with that order's number. Queries, row adapters and report must
// therefore stay alive until rendering ends.
TEST(ReportFromQuery, GroupsSubReportsAndTotalsOverDatabaseRows)
{
    // Declared first so that it is destroyed last: the queries and the database are gone before
    // the folder is removed.
    QTemporaryDir dir;
    db::Database base(QStringLiteral("Data_Base"));
    base.setParams({"SERVER NAME=" + dir.filePath("r.db"), "CREATE=TRUE", "USER NAME=tester"});
    base.open();
    base.execute("CREATE TABLE ordem (numero INTEGER, fornecedor VARCHAR(40), valor REAL)");
    base.execute("CREATE TABLE item (numero INTEGER, material VARCHAR(40), qtde REAL)");
    // Two orders share a supplier and order 2 has no items, which covers both a real group total
    // and an empty nested report.
    const QList<QVariantList> orders = {{1, "Alfa", 10.0}, {2, "Alfa", 20.0}, {3, "Beta", 5.5}};
    for (auto& o : orders)
        base.execute("INSERT INTO ordem VALUES (:n, :f, :v)", {{"n", o[0]}, {"f", o[1]}, {"v", o[2]}});
    for (auto& it : QList<QVariantList>{{1, "Parafuso", 3.0}, {1, "Porca", 4.0}, {3, "Arruela", 1.5}})
        base.execute("INSERT INTO item VALUES (:n, :m, :q)", {{"n", it[0]}, {"m", it[1]}, {"q", it[2]}});

    db::Query q;
    // Sorting by supplier first keeps a group's rows together. A group ends when the value
    // changes, so unsorted rows could split one supplier into several groups.
    q.setSql("SELECT numero, fornecedor, valor FROM ordem ORDER BY fornecedor, numero");
    q.addField("VALOR", db::FieldType::Float).displayFormat = ",0.00";
    q.open();
    db::Query items;
    items.setSql("SELECT material, qtde FROM item WHERE numero = :numero ORDER BY material");
    QueryRows master(&q), detail(&items);

    Report r;
    r.data = &master;
    Group& g = r.addGroup("Fornecedor", "FORNECEDOR");
    g.footer.height = 5;
    // Must print the supplier of the group that just ended: Alfa's footer says Alfa although the
    // next row belongs to Beta.
    g.footer.addText({0, 0, 30, 5}, "FORNECEDOR");
    auto& sum = g.footer.add<Calc>({40, 0, 30, 5});
    sum.field = "VALOR";
    sum.displayFormat = ",0.00";
    // Starts the sum again for each supplier: 10 + 20 gives 30,00 for Alfa, then Beta shows 5,50
    // and not 35,50.
    sum.resetGroup = &g;
    r.detail.height = 6;
    r.detail.addText({0, 0, 20, 5}, "NUMERO");
    r.detail.addText({40, 0, 30, 5}, "VALOR");   // the field's own format
    auto& sub = r.detail.add<SubReport>({0, 5, 190, 1});
    Report& child = sub.report();
    child.data = &detail;
    // Runs before the nested report for each order, while the master query stands on that order.
    // The item query is closed, given the new number and opened again, so its rows match the
    // current order.
    child.beforePrint = [&](Report&) {
        items.close();
        items.paramByName("numero").setValue(q.fieldByName("NUMERO").value());
        items.open();
    };
    child.detail.height = 4;
    child.detail.addText({10, 0, 40, 4}, "MATERIAL");
    child.detail.addText({60, 0, 20, 4}, "QTDE", "0.0");

    // Texts on one row are joined by a bar. Order 2 is followed directly by Alfa's footer, since
    // its nested report has no rows.
    EXPECT_EQ(r.render().lines(0), (QStringList{"1 | 10,00", "Parafuso | 3,0", "Porca | 4,0", "2 | 20,00", "Alfa | 30,00",
                                                "3 | 5,50", "Arruela | 1,5", "Beta | 5,50"}));
}
