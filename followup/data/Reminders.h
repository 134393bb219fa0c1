#pragma once
// Reminders to suppliers for what is late, per item line. A line is due for its next level when it is still
// pending (ordered minus received) on a sent order that is not written off, its expected date (the first
// future delivery not yet covered by what was received, else the order's) is at least the level's days
// away, and the level before was sent at least the company's interval before. One message goes per company,
// supplier and level, with the pending-orders report of exactly its lines, by e-mail or through the
// notification queue as the company sends its pending orders. Every message is recorded per line and level
// under a key that lets each level of a line go once, whoever sends it and however many run at once.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace followup {

// One late item line.
struct ReminderLine {
    qint64 item = 0;                  // ID_ITEM_COMPRA
    double year = 0, number = 0;      // its order
    QString document, process, material, unit;
    double pending = 0;               // ordered minus received
    QDate expected;                   // the date the level's days count from
};

// The lines of one supplier due for one level of one company.
struct ReminderMessage {
    double company = 0, supplier = 0;
    int level = 0;
    QString supplierName;
    QList<ReminderLine> lines;
};

// Which lines are looked at: 0 means every company the user may use, every supplier.
struct ReminderScope {
    double company = 0;
    double supplier = 0;
};

// The messages due on `today`, by company, supplier and level.
QList<ReminderMessage> dueReminders(const ReminderScope& scope, const QDate& today);
// The statement behind it (binds CODIGO_EMPRESA, FORNECEDOR and HOJE), one row per due line.
QStringList dueReminderLinesSql();

// What a message is about: its supplier, its level (0 for the pending-orders e-mail) and its item lines.
// The supplier's confirmation page links a message to exactly these lines.
struct MessageLines {
    double company = 0, supplier = 0;
    int level = 0;
    QList<qint64> items;
};
MessageLines messageLines(const ReminderMessage& message);
// The lines of a recorded reminder (empty items when there is no such reminder).
MessageLines reminderLines(qint64 idLembrete);

// The list of lines as the message's body shows it, one line of text per item line.
QString reminderLineList(const ReminderMessage& message);

// Sending one message. The lines are first reserved under their level (a line already reserved or sent by
// anyone else leaves the message to that one); the report is printed; the message is mailed or queued; only
// then the reminder is recorded as sent and each order's observation notes it. A failure leaves the lines
// free for the next run, with the attempt and its reason kept.
struct ReminderOutcome {
    enum class Kind { Mailed, Queued, Taken, Failed };
    Kind kind = Kind::Failed;
    qint64 id = 0;             // ID_LEMBRETE_FOLLOW_UP
    QString recipients;        // to, then copies, ";"-separated
    QString error;             // why it failed
};
ReminderOutcome sendReminder(const ReminderMessage& message, const QDateTime& now);
// Why the session user may not send reminders (they add history and change orders' observations); empty
// when the user may.
QString reminderRightsProblem();

// Reservations of runs that stopped halfway (older than the longest a send takes) stop holding their lines;
// the attempt stays in the history as failed. Returns how many.
int releaseStaleReminders(const QDateTime& now);

// The message's recipients as they would be used: the supplier's follow-up address (or, on the notification
// path, its purchasing addresses) and the level's copies. Empty to when the supplier has none.
struct ReminderRecipients {
    bool queued = false;   // through the notification queue
    QString to;
    QString copies;
};
ReminderRecipients reminderRecipients(const ReminderMessage& message);

} // namespace followup
