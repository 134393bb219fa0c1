#pragma once
// Links that let a supplier answer for the pending lines of one message. A link carries a random token of
// 256 bits; the database keeps only its SHA-256, with the supplier, the company, the message's lines, an
// expiry (the company's setting, 30 days by default) and a revocation. A token opens only its own lines.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace db { class Query; }

namespace portal {

// What sent the link.
enum class Origin : char { PendingOrders = 'P', Reminder = 'L' };

struct OrderKey {
    double year = 0, number = 0;
};

struct NewLink {
    double id = 0;
    QString token;   // shown once, in the message; never stored
    QString url;
    QDate expires;
};

// The portal's public address (empty while no portal was started on this database).
QString publicUrl();
// Records it (the portal does when it starts). An address must be https, or http on this machine.
void recordPublicUrl(const QString& url);
// Why an address cannot be the portal's, or empty when it can.
QString publicUrlProblem(const QString& url);

// Makes a link for the supplier's lines of the orders that are still pending (approved items with a
// quantity still to deliver, of sent orders not written off). Nothing when the portal has no address or no
// line is pending: the message then goes without a link. The user must be allowed every order's company.
std::optional<NewLink> createLink(double company, double supplier, const QList<OrderKey>& orders, Origin origin);
// The same for the lines (ID_ITEM_COMPRA) a message lists, as a reminder does; lines of other suppliers or
// no longer pending are left out.
std::optional<NewLink> createLinkForLines(double company, double supplier, const QList<double>& items, Origin origin);
// The paragraph a message carries for it.
QString linkParagraph(const NewLink& link);

// The stored form of a token, and whether a text has a token's form (others never reach the database).
QString tokenHash(const QString& token);
bool wellFormedToken(const QString& token);

enum class LinkState { Valid, Unknown, Expired, Revoked };
struct LinkInfo {
    LinkState state = LinkState::Unknown;
    double id = 0, company = 0, supplier = 0;
    QDate expires;
    QString supplierName, companyName;
};
// The link of a token as the database has it now.
LinkInfo findLink(const QString& token);

// The buyer's side: the links of a supplier (0: all) of the user's companies, newest first, and revoking
// one (refused when the user may not use its company; revoking twice keeps the first revocation).
void openLinks(db::Query& query, double supplier);
void revokeLink(double id);

} // namespace portal
