// The demo database holds the role password's hash only when the deployment gives the password.
#include "SqlHelpers.h"

#include "erpdb/DemoData.h"
#include "erpdb/ServerSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds one demo database with the password variable unset and one with it set, and reads the
// hash back with plain SQL. The helper returns an empty string when there is no row or the value
// is null. The shared state is the process environment, which the test saves first and restores
// last.
QString storedHash(const QString& path)
{
    erpdbtest::Connection db(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT SENHA_HASH FROM ORVIK__PAPEL_SENHA WHERE PAPEL = 'ORVIK_USER'", -1, &st, nullptr);
    QString hash;
    if (st && sqlite3_step(st) == SQLITE_ROW)
        hash = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return hash;
}

} // namespace

TEST(DemoDataBuild, rolePasswordHashComesFromTheEnvironmentOnly)
{
    QTemporaryDir dir;
    // A null array means the variable was unset, which differs from set but empty; the restore at
    // the end relies on that.
    const QByteArray saved = qgetenv("FOLLOWUP_ROLE_PASSWORD");
    erpdb::DemoOptions o;
    o.today = QDate(2025, 6, 15);

    qunsetenv("FOLLOWUP_ROLE_PASSWORD");
    o.outFile = dir.filePath(QStringLiteral("without.db"));
    erpdb::generateDemoDatabase(o);
    EXPECT_TRUE(storedHash(o.outFile).isEmpty());

    qputenv("FOLLOWUP_ROLE_PASSWORD", "s3cret-from-deploy");
    o.outFile = dir.filePath(QStringLiteral("with.db"));
    erpdb::generateDemoDatabase(o);
    const QString hash = storedHash(o.outFile);
    EXPECT_TRUE(erpdb::verifyRolePassword(QStringLiteral("s3cret-from-deploy"), hash)) << hash.toStdString();
    // The stored text must not carry the password in readable form.
    EXPECT_FALSE(hash.contains(QLatin1String("s3cret")));

    if (saved.isNull())
        qunsetenv("FOLLOWUP_ROLE_PASSWORD");
    else
        qputenv("FOLLOWUP_ROLE_PASSWORD", saved);
}
