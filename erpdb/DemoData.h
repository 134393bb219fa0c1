#pragma once
// The demo-data generator: a complete ERP database with realistic Brazilian companies, suppliers,
// materials and two years of purchase orders in every follow-up state. The same seed, scale and reference
// date give the same database content.
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace erpdb {

struct DemoOptions {
    QString outFile;
    int scale = 1;       // 1: a pleasant demo (tens of suppliers); 100: about a million order items
    quint64 seed = 1;
    QDate today;         // reference date the two years of orders lead up to; invalid: the clock's day
    bool keepToday = false;   // the database pins the clock of whoever opens it to that day (noon)
    // Called with 0..100 and the step being built; may throw to cancel the build.
    std::function<void(int percent, const QString& step)> progress;
};

// Builds the database in a temporary file beside outFile and renames it over outFile at the end, so an
// interrupted or failed build leaves no half-built file under that name (the temporary file is removed
// on failure). The finished file is in WAL mode. Throws db::DatabaseError on bad options or failures.
void generateDemoDatabase(const DemoOptions& options);

} // namespace erpdb
