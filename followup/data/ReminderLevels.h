#pragma once
// The reminder levels a company escalates through, and its interval between two levels of one line. The
// register screen and the command line keep them with the same statements and the same checks.
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Query;
class UpdateSql;
} // namespace db

namespace followup {

constexpr int kMaxReminderLevel = 9;
constexpr int kReminderDaysLimit = 365;     // days before or after the expected date
constexpr int kDefaultReminderInterval = 3;

struct ReminderLevel {
    double company = 0;
    int level = 0;
    int days = 0;              // from the line's expected date; negative: before it
    bool copyBuyer = false;    // the company's buyer address in copy
    QString copyTo;            // fixed addresses in copy, ";"-separated
    QString subject, message;  // with the composer's tags and <LISTA_PENDENCIAS>
};

// The register's rows: the levels of the companies the user may use (or of one of them), with the company's
// interval.
QStringList reminderLevelsSql();
void prepareReminderLevels(db::Query& query, double company = 0);
void prepareReminderLevelWrites(db::UpdateSql& update);

ReminderLevel reminderLevelOf(db::Query& row);
// The levels of one company, in level order.
QList<ReminderLevel> reminderLevels(double company);

// The first thing wrong with a level as it would be stored, in the screens' words; empty when none. The
// company must be one the user may use; levels go 1, 2, 3... with growing days; addresses pass the
// composer's check. isNew: the level is being added (its number must be free).
QString checkReminderLevel(const ReminderLevel& level, bool isNew);
// Only the company's last level can go (the others are the steps up to it).
QString checkReminderLevelRemoval(double company, int level);
// Each ";"-separated address of a copy list, trimmed, passes the composer's check; empty when all do.
QString checkCopyAddresses(const QString& list);
// The list as stored: trimmed addresses joined by ";".
QString normalisedAddresses(const QString& list);

// Adds or replaces a level, checked, in one transaction; throws with the check's text.
void saveReminderLevel(const ReminderLevel& level);
void removeReminderLevel(double company, int level);

// Days between two levels of one line (the materials parameters', 3 when the company has none).
int reminderInterval(double company);
// Checked like a level (user's company, 0 to 365 days); in the caller's transaction when one is open.
void setReminderInterval(double company, int days);

} // namespace followup
