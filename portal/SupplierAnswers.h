#pragma once
// A supplier's answers on its page: per pending line, a confirmation of the expected date or new dates,
// optionally splitting the pending quantity, with a short comment. The rules are those of future
// deliveries: never more than is pending, no date in the past (the database's today). Every answer is
// checked again against what is stored when it arrives and recorded as a proposal for the buyer.
#include "platform/db/Errors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace portal {

struct LinkInfo;

// One pending line of a link as the supplier sees it, with its latest answer.
struct LinkLine {
    double idItem = 0;
    QString order, document;
    double material = 0;
    QString materialName, unit;
    double pending = 0;
    QDate expected;
    QChar answerState;          // null: no answer; 'P' waiting, 'A' accepted, 'R' rejected
    QChar answerKind;           // 'C' confirmation, 'N' new dates
    QDate answeredOn, decidedOn;
    QString answerDates;        // "30/06/2025: 2; 15/07/2025: 1,5"
    QString comment;
};
// The link's lines still pending now, by order and item.
QList<LinkLine> linkLines(double linkId);

struct ProposedDelivery {
    QDate date;
    double quantity = 0;
};
struct LineAnswer {
    enum class Kind { Confirm, NewDates };
    double idItem = 0;
    Kind kind = Kind::Confirm;
    QList<ProposedDelivery> deliveries;
    QString comment;
};

constexpr int kMaxDatesPerLine = 4;
constexpr int kMaxCommentLength = 500;
// Dates further away than this are taken for typing mistakes.
constexpr int kMaxDaysAhead = 3 * 366;

// A refusal for the supplier, in its words. `gone` tells that the link itself no longer opens (expired,
// revoked or unknown), so the page must not be shown again.
class AnswerRefused : public db::DatabaseError {
public:
    explicit AnswerRefused(const QString& message, bool gone = false) : db::DatabaseError(message), gone_(gone) {}
    bool gone() const { return gone_; }

private:
    bool gone_;
};

// Records the answers all together or not at all, in one transaction that first locks the link and each
// line's item (two answers to one line queue behind each other) and checks everything again: the link still
// open, each line one of the link's and still pending, one answer per line, dates from today on, quantities
// above zero with at most four decimals that together stay within the pending quantity, the comment's size
// and characters. An answer replaces the line's earlier answer still waiting for the buyer. For each new
// proposal `recorded` runs inside the same transaction, with the company of the line's order. Returns the
// new proposals' keys.
using RecordedHook = std::function<void(double idProposal, bool confirmsOnly, double company)>;
QList<double> recordAnswers(const QString& token, const QList<LineAnswer>& answers, const RecordedHook& recorded = {});

// The form's texts: dates "dd/mm/aaaa" (or "aaaa-mm-dd"), quantities "2,5", "1.234,5" or "2.5".
std::optional<QDate> parseAnswerDate(const QString& text);
std::optional<double> parseAnswerQuantity(const QString& text);
// Why a comment cannot be stored (too long, control characters), or empty.
QString commentProblem(const QString& text);
// The one-letter codes of the tables (null for an empty text).
inline QChar firstChar(const QString& text) { return text.isEmpty() ? QChar() : text.front(); }
// A quantity as the page shows it ("1.234,5").
QString quantityText(double quantity);

} // namespace portal
