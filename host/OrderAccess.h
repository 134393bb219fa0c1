#pragma once
// The one rule for what a user may touch: a purchase order is usable only when its company is one the
// session user may use (the same server-side list the follow-up lists filter on). Every path that reads or
// changes one order - screens and commands alike - asks here first.
#include "platform/db/Errors.h"

namespace host {

// Raised when the session user may not use the order's company, or the order does not exist (the two are
// not told apart, so a refusal never reveals another company's orders).
class OrderAccessDenied : public db::DatabaseError {
public:
    OrderAccessDenied(double year, double number);
};

// Whether the order exists and belongs to a company the session user may use.
bool mayUseOrder(double year, double number);

// Throws OrderAccessDenied unless mayUseOrder().
void requireOrderAccess(double year, double number);

// Whether the company is one the session user may use; requireCompanyAccess throws a DatabaseError saying
// so otherwise (a company that does not exist is refused the same way).
bool mayUseCompany(double company);
void requireCompanyAccess(double company);

// The session user's rights on records (true: not allowed), as the server keeps them for the session.
struct RecordRights {
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
};
RecordRights recordRights();

} // namespace host
