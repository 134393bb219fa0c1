/*
 * Rounds, compares, prints and sums doubles as decimals. Rounding and comparing at a scale go
 * through roundAt, which works on a value's fifteen significant digits as text, while DecimalSum
 * turns each double into a whole number of 1e-18 units and returns to binary only when its value
 * is asked for. The only state kept between calls is a DecimalSum's own totals.
 */
#include "platform/db/Number.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace db {

namespace {

constexpr int kSignificant = 15;   // digits a double always carries exactly
constexpr int kFixedDecimals = 18; // DecimalSum's fixed point

// Lets strtod pick the nearest double to the decimal; multiplying by a power of ten would add an
// error of its own.
double decimalToDouble(long long digits, int exponent)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%llde%d", digits, exponent);
    return std::strtod(buf, nullptr);
}

// Rounds on printed digits, not on v times a power of ten. For 1.005 at scale 2 the digits are
// 1005 and zeros with exponent 0, so keep = 3, n = 100, next = 5, and the result is 101e-2 = 1.01.
double roundAt(double v, int scale, bool halfEven)
{
    if (!std::isfinite(v) || v == 0)
        return v == 0 ? 0.0 : v;
    // d.dddddddddddddde±X: the fifteen significant digits of |v|.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", kSignificant - 1, std::fabs(v));
    int digit[kSignificant];
    digit[0] = buf[0] - '0';
    for (int i = 1; i < kSignificant; ++i)
        digit[i] = buf[i + 1] - '0';
    // Index 17 holds the exponent's sign, after one digit, the point, fourteen digits and the 'e'.
    const int exponent = std::atoi(buf + kSignificant + 2);
    const int keep = exponent + 1 + scale;   // leading digits that stay
    const double sign = v < 0 ? -1.0 : 1.0;
    if (keep >= kSignificant)
        return sign * std::strtod(buf, nullptr);
    // Here |v| is below a tenth of the last place kept. keep == 0 must go on: 0.005 at scale 2 has
    // n = 0 and next = 5, and becomes 0.01.
    if (keep < 0)
        return 0.0;
    long long n = 0;
    for (int i = 0; i < keep; ++i)
        n = n * 10 + digit[i];
    const int next = digit[keep];
    bool restNonZero = false;
    for (int i = keep + 1; i < kSignificant; ++i)
        restNonZero = restNonZero || digit[i] != 0;
    // To even, 0.125 at scale 2 stays 0.12 (n = 12) and 0.135 becomes 0.14 (n = 13).
    const bool up = halfEven ? (next > 5 || (next == 5 && (restNonZero || n % 2 != 0))) : next >= 5;
    if (up)
        ++n;
    return n == 0 ? 0.0 : sign * decimalToDouble(n, -scale);
}

__int128 pow10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

double roundHalfAway(double v, int scale) { return roundAt(v, scale, false); }

double roundHalfEven(double v, int scale) { return roundAt(v, scale, true); }

bool sameAtScale(double a, double b, int scale) { return roundHalfAway(a, scale) == roundHalfAway(b, scale); }

int compareAtScale(double a, double b, int scale)
{
    const double x = roundHalfAway(a, scale), y = roundHalfAway(b, scale);
    return x < y ? -1 : (x > y ? 1 : 0);
}

QString textAtScale(double v, int scale)
{
    const double r = roundHalfAway(v, scale);
    return QString::number(r == 0 ? 0.0 : r, 'f', scale);
}

QString textAtDigits(double v, int digits)
{
    // Noise beyond fifteen digits first, so that two sums of the same decimals print alike.
    const double clean = std::isfinite(v) ? QByteArray::number(v, 'g', kSignificant).toDouble() : v;
    return QString::number(clean == 0 ? 0.0 : clean, 'g', digits);
}

void DecimalSum::add(double v, int sign)
{
    count_ += sign;
    // Below 1e19 a value takes under 1e37 units, which fits a 128-bit integer.
    if (!std::isfinite(v) || std::fabs(v) >= 1e19) {
        overflow_ += sign * v;
        return;
    }
    static const double p10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    // Fast path: the fewest decimals k whose integer m reads back as v (every value stored at a scale).
    for (int k = 0; k < int(sizeof p10 / sizeof p10[0]); ++k) {
        const double m = std::nearbyint(v * p10[k]);
        if (std::fabs(m) >= 9.0e15)
            break;
        // 12.34 fails at k = 0 and 1, then 1234 / 100 reads back equal, so 1234 * 10^16 units are
        // added.
        if (m / p10[k] == v) {
            units_ += sign * __int128(static_cast<long long>(m)) * pow10(kFixedDecimals - k);
            return;
        }
    }
    // Otherwise the shortest decimal text of v, cut to the fixed point's decimals.
    const QByteArray t = QByteArray::number(std::fabs(v), 'e', QLocale::FloatingPointShortest);
    const int e = int(t.indexOf('e'));
    QByteArray digits = t.left(e);
    digits.remove(1, 1);   // the decimal point after the first digit
    // For 1.25e-14 the digits are 125 and shift = -14 - 2 + 18 = 2, giving 12500 units.
    const int shift = t.mid(e + 1).toInt() - int(digits.size() - 1) + kFixedDecimals;
    __int128 n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    if (shift >= 0)
        n *= pow10(shift);
    else if (shift > -38)
        n = (n + pow10(-shift) / 2) / pow10(-shift);
    else
        n = 0;
    units_ += (v < 0 ? -sign : sign) * n;
}

double DecimalSum::value() const
{
    __int128 u = units_ < 0 ? -units_ : units_;
    char buf[64];
    int len = 0;
    do {
        buf[len++] = char('0' + int(u % 10));
        u /= 10;
    } while (u != 0);
    QByteArray text;
    if (units_ < 0)
        text += '-';
    while (len > 0)
        text += buf[--len];
    text += "e-" + QByteArray::number(kFixedDecimals);
    return std::strtod(text.constData(), nullptr) + overflow_;
}

} // namespace db
