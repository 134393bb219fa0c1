#pragma once
// What the data commands share: the connection as a user of the ERP database, flag options, number
// options, and printing a dataset as CSV or as an aligned table.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "apps/followup-cli/Command.h"

class QTextStream;
namespace db { class Database; class Query; }

namespace cli {

// Opens "Data_Base" on the file as the user; one clear error for a missing file or an unknown user.
std::unique_ptr<db::Database> openAs(const QString& file, const QString& user);

// Today as the database server has it.
QDate serverDate();

// The first line of standard input; typed at a terminal it is not echoed.
QString readPassword();

// Removes "--name" from args and tells whether it was there.
bool takeFlag(QStringList& args, const QString& name);

// A number option ("12", "1.234"): fallback when absent, UsageError when not a number.
double number(const Options& opts, const QString& name, double fallback);
QDate date(const Options& opts, const QString& name, const QDate& fallback);
// "YEAR/NUMBER" of an order.
void orderKey(const QString& text, double& year, double& number);

// Prints every row of an open dataset, read forward only (see Query::setForwardOnly): csv (field names,
// C-notation numbers, dd/mm/yyyy dates, nulls empty) or table (aligned columns with the fields' display
// formats).
void printDataset(db::Query& query, const QString& format);
// Text from the database or from a failure as it may reach a terminal: control characters (an escape
// sequence, a carriage return) escaped as \xHH (line breaks and tabs kept when asked) and the password of
// any server URL hidden.
QString printable(const QString& text, bool keepLineBreaks = false);
QString shown(const QString& message);
void writeDataset(db::Query& query, const QString& format, QTextStream& out);
QString checkedFormat(const Options& opts);

} // namespace cli
