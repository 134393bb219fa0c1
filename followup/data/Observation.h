#pragma once
// The follow-up observation of a purchase order: free text of any length kept whole in the order (the
// order lists show its first 250 characters). Shared by the detail screen's dialog and the command-line
// tool; both check the user's right to the order's company first.
#include <QString>
#include <QStringList>

namespace db {
class Query;
class UpdateSql;
} // namespace db

namespace followup {

// The one order row being annotated ("select o.*" by the key), opened after the access check.
void openObservation(db::Query& query, double year, double number);
// Writes OBSERVACAO_FOLLOWUP of the row by its old key.
void prepareObservationWrite(db::UpdateSql& update);

// The whole text (empty when there is none).
QString readObservation(double year, double number);
// Replaces the text in one transaction; an empty text clears it.
void writeObservation(double year, double number, const QString& text);

// Adds a line at the end of the text (the follow-up's history of what happened to the order), in the
// caller's transaction when one is open. The caller has checked the order's company.
void appendObservationNote(double year, double number, const QString& note);

} // namespace followup
