#pragma once
// The one rule for what a user may touch: a purchase order is usable only when its company is one the
// session user may use (the same server-side list the follow-up lists filter on), and a change needs the
// user's right to that kind of change on the screen it is made from. Every path that reads or changes one
// order - screens and commands alike - asks here first.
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

// The kinds of change a user may be allowed; the names the database's rights use.
enum class Right { Insert, Update, Delete };

// Raised when the session user lacks a right: "O usuário X não tem permissão para alterar registros."
class RightDenied : public db::DatabaseError {
public:
    explicit RightDenied(Right right);
};

// The screens whose changes the commands make, as the rights name them.
inline constexpr const char* kDetailScreen = "F_Detalhe_Follow_up";

// Whether the session user may perform the action ("insert", "delete", ...) on the screen: the ERP's
// rights per screen and action (VerificaPermissao).
bool hasPermission(const QString& action, const QString& screen);

// Whether the session user may make that kind of change on the screen (its component name): a right
// granted or withheld for that screen decides, else the user's insert/update/delete flags.
bool mayChange(Right right, const QString& screen);
// Throws RightDenied unless mayChange().
void requireRight(Right right, const QString& screen);

// Both checks of a change to one order: its company first (so another company's order is refused the same
// way whatever the right), then the right.
void requireOrderChange(double year, double number, Right right, const QString& screen);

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
