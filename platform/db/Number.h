#pragma once
// Numbers as the ERP's server keeps them: a NUMBER(p,s) column holds decimals at its scale s, rounded half
// away from zero, and sums are decimal. A double carries binary noise (0.1 + 0.2 = 0.30000000000000004),
// so every rule that compares a sum against a quantity, a total or 100% compares at the column's scale
// through these routines, never the raw doubles.
#include <QString>

namespace db {

// Scales of the ERP's measure columns (the schema declares them as REAL(p,s) on the file and
// numeric(p,s) on the server).
namespace scale {
constexpr int money = 2;          // totals, freight, distribution amounts
constexpr int quantity = 4;       // item, lot, size-grade and delivery quantities
constexpr int unitPrice = 6;      // unit prices
constexpr int percent = 4;        // discounts, surcharge, IPI rate
constexpr int paymentPercent = 2; // a payment schedule line's share
} // namespace scale

// v at scale decimals, halves away from zero, decided on v's decimal value: digits beyond the fifteenth
// significant one are binary noise and dropped first, so 1.005 rounds to 1.01 and 0.1 + 0.2 to 0.3.
double roundHalfAway(double v, int scale);
// The same with halves to the even digit.
double roundHalfEven(double v, int scale);
// Whether a and b are the same number at scale decimals.
bool sameAtScale(double a, double b, int scale);
// -1, 0 or 1 as a is below, equal to or above b at scale decimals.
int compareAtScale(double a, double b, int scale);
// v at scale decimals in C notation ("1234.50", "-0.10"); the same text for the same decimal on any engine.
QString textAtScale(double v, int scale);
// v with at most digits significant digits in C notation, without trailing zeros ("2407082.54428888").
QString textAtDigits(double v, int digits);

// An exact decimal sum of doubles, each taken as the shortest decimal that reads back as it (what the user
// typed, what a NUMBER column holds), kept in fixed point to 18 decimals. Adding and removing are exact, so
// a sliding window gives the same sum as a fresh one.
class DecimalSum {
public:
    void add(double v) { add(v, 1); }
    void remove(double v) { add(v, -1); }
    // The nearest double to the decimal sum.
    double value() const;
    bool empty() const { return count_ == 0; }

private:
    void add(double v, int sign);
    __int128 units_ = 0;     // the sum in units of 1e-18
    double overflow_ = 0;    // values too large for the fixed point, added in binary
    long long count_ = 0;
};

} // namespace db
