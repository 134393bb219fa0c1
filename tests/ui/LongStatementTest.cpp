// A statement that runs long: busy cursor and status text after half a second, Esc interrupts it through
// the engine, and a query reopened that way keeps the rows it had.
#include "UiFixture.h"
#include "platform/db/Query.h"
#include "platform/db/StatementWatch.h"
#include "platform/ui/LongStatement.h"
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using LongStatements = DbFixture;

// Pairs of numbers up to the limit: quick for small limits, many minutes for the largest.
const char* const kSlow = "SELECT COUNT(*) N FROM nums a, nums b WHERE a.id <= :LIMITE AND b.id <= :LIMITE";

TEST_F(LongStatements, EscInterruptsAndTheQueryKeepsItsRows)
{
    rawExec("CREATE TABLE nums (id INTEGER PRIMARY KEY);"
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 100000)"
            " INSERT INTO nums SELECT n FROM s;");
    QWidget window;
    window.resize(500, 300);
    auto* edit = new QLineEdit(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(edit);
    showActive(window);

    db::Query q;
    q.setSql(QString::fromLatin1(kSlow));
    q.paramByName(QStringLiteral("limite")).setAsFloat(30);
    q.open();
    ASSERT_EQ(q.field(0).asInteger(), 900);

    bool sawStatus = false, sawBusyCursor = false;
    QTimer::singleShot(800, [&] {
        const auto* status = window.findChild<QLabel*>(QStringLiteral("LongStatementStatus"));
        sawStatus = status && status->isVisible() && status->text().contains(QStringLiteral("Esc"));
        sawBusyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::keyClicks(edit, QStringLiteral("abc"));   // input other than Esc waits, it is not typed
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    q.paramByName(QStringLiteral("limite")).setAsFloat(100000);
    QElapsedTimer t;
    t.start();
    {
        ui::LongStatement wait(&window);
        try {
            q.reopen();
            FAIL() << "the statement should have been interrupted";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(db::isInterruption(e)) << e.what();
        }
        EXPECT_TRUE(wait.cancelled());
    }
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(sawStatus);
    EXPECT_TRUE(sawBusyCursor);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LongStatementStatus")), nullptr);
    ASSERT_TRUE(q.active());
    EXPECT_EQ(q.field(0).asInteger(), 900) << "the rows before the interrupted run stay";

    // The guard left no watcher behind, and reopening works as before.
    q.paramByName(QStringLiteral("limite")).setAsFloat(300);
    q.reopen();
    EXPECT_EQ(q.field(0).asInteger(), 90000);
    EXPECT_FALSE(db::hasStatementWatcher());
}

} // namespace
