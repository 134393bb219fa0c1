#pragma once
// Writing a purchase order off (closing it by hand with a justification) and reversing it. Shared by the
// write-off dialog, the detail screen and the command-line tool.
#include <QDate>
#include <QString>

namespace followup {

struct OrderKey {
    double year = 0;
    double number = 0;
};

// Which orders may be written off or reopened: the order's follow-up state as the detail computes it (an
// order sent, with approved items, not written off and with something still to receive - the detail's open
// and overdue orders - may be written off; only a written-off one may be reopened). The require* forms
// first apply the company and update right rule of host/data/OrderAccess.h (on the detail screen) and throw
// db::DatabaseError with the reason.
bool mayWriteOff(const OrderKey& order);
bool mayReopen(const OrderKey& order);
void requireWriteOff(const OrderKey& order);
void requireReopen(const OrderKey& order);

// Why a justification cannot be stored (it holds a control character: a line break, a tab, an escape
// sequence would reach every screen and listing that shows it); empty when it can.
QString justificationProblem(const QString& justification);

// Both are one db::Transaction that locks the order's row, checks requireWriteOff / requireReopen on it
// and writes; a refusal or any failure leaves everything as it was. The write-off also refuses a
// justification with a problem.
// Re-validates the order's entry notes, closes the divergences of the notes whose divergences all come
// from purchase orders, then writes the order off.
void writeOffOrder(const OrderKey& order, const QString& justification, const QString& user, const QDate& today);

// Clears the write-off and restores the redispatch situation the order's dates give. Entry notes stay.
void reopenOrder(const OrderKey& order);

} // namespace followup
