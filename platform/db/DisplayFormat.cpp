// Delphi-style number and date patterns with Brazilian separators.
#include "platform/db/DisplayFormat.h"
#include "platform/db/DayNumber.h"
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace db {

namespace {

enum class Tok { Digit, Zero, Point, Literal };

// For "#,##0.00##" a Section holds grouping, intPlaces 4, minInt 1, maxDec 4 and minDec 2; the
// comma itself leaves no token.
struct Token {
    Tok kind;
    QString text;   // for literals
};

struct Section {
    QList<Token> before;   // tokens left of the decimal point
    QList<Token> after;    // tokens right of it
    bool hasPoint = false;
    bool grouping = false;
    int intPlaces = 0;     // digit placeholders left of the point
    int minInt = 0;        // required digits: from the first '0' to the point
    int maxDec = 0;        // placeholders right of the point
    int minDec = 0;        // up to the last '0' right of the point
};

// Splits at ';' outside quoted text.
QStringList splitSections(const QString& pattern)
{
    // Quotes stay in the pieces because parseSection reads them again. A quote left open runs to
    // the end, so a ';' after it is text. The last piece is added even when empty, so sections[0]
    // exists for any pattern.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Reads one section from left to right, adding each token to before or after; dst changes lists at
// the first '.', and a later '.' is plain text.
Section parseSection(const QString& s)
{
    Section sec;
    QList<Token>* dst = &sec.before;
    bool seenZero = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            const int end = s.indexOf(c, i + 1);
            const QString lit = end < 0 ? s.mid(i + 1) : s.mid(i + 1, end - i - 1);
            dst->append({Tok::Literal, lit});
            i = end < 0 ? s.size() : end;
        } else if (c == u'0' || c == u'#' || c == u'9') {
            const bool zero = c == u'0';
            dst->append({zero ? Tok::Zero : Tok::Digit, {}});
            if (!sec.hasPoint) {
                ++sec.intPlaces;
                if (zero)
                    seenZero = true;
                // Once a '0' is seen, each later placeholder counts as required too, so "#0#" has
                // minInt 2 and 7 prints as "07".
                if (seenZero)
                    ++sec.minInt;
            } else {
                ++sec.maxDec;
                if (zero)
                    sec.minDec = sec.maxDec;
            }
        } else if (c == u'.' && !sec.hasPoint) {
            sec.hasPoint = true;
            dst = &sec.after;
        } else if (c == u',') {
            sec.grouping = true;   // anywhere in the pattern, as Delphi reads it
        } else {
            dst->append({Tok::Literal, QString(c)});
        }
    }
    return sec;
}

// |value| rounded half away from zero to `decimals` places, as integer digits (no leading zeros, "" for 0)
// and exactly `decimals` fraction digits. Works on the 15 significant digits a double holds, so 2.345
// rounds to 2.35 as a person expects.
void roundDecimal(double value, int decimals, QString& intDigits, QString& fracDigits)
{
    // For 2.345 and two decimals the digits are "234500000000000" with exponent 0, giving ip "2"
    // and fp "34500000000000"; fp[2] is '5', so "234" is carried up to "235" and split back into
    // "2" and "35".
    const QString e = QString::number(std::fabs(value), 'e', 14);   // d.dddddddddddddde±xx
    const int ePos = e.indexOf(u'e');
    QString digits = e.left(ePos).remove(u'.');
    const int exp = e.mid(ePos + 1).toInt();
    QString ip, fp;
    if (exp >= 0) {
        if (digits.size() < exp + 1)
            digits += QString(exp + 1 - digits.size(), u'0');
        ip = digits.left(exp + 1);
        fp = digits.mid(exp + 1);
    } else {
        // The zeros between the point and the first digit are put back: 0.05 has exponent -2, so
        // one '0' goes in front and fp starts with "05". ip stays empty.
        fp = QString(-exp - 1, u'0') + digits;
    }
    // Must be read before the truncation below removes the digit that decides it.
    bool carry = fp.size() > decimals && fp[decimals] >= u'5';
    if (fp.size() < decimals)
        fp += QString(decimals - fp.size(), u'0');
    fp.truncate(decimals);
    QString all = ip + fp;
    // Integer and fraction digits are one string here so that a carry can cross the point. 9.996
    // to two decimals turns "999" into "000" with the carry still set, and the '1' put in front
    // makes "1000", that is "10" and "00".
    for (int i = all.size() - 1; carry && i >= 0; --i) {
        if (all[i] == u'9') {
            all[i] = u'0';
        } else {
            all[i] = QChar(all[i].unicode() + 1);
            carry = false;
        }
    }
    // Also covers an empty string: 0.5 to no decimals leaves no digit to add to, and the '1'
    // becomes the whole result.
    if (carry)
        all.prepend(u'1');
    intDigits = all.left(all.size() - decimals);
    fracDigits = all.right(decimals);
    int lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == u'0')
        ++lead;
    intDigits = intDigits.mid(lead);
}

// Judges the value as this section's decimals would print it: -0.004 is zero for "0.00" but not
// for "0.000". formatNumber uses it to pick a section and to drop the minus sign.
bool roundsToZero(double value, const Section& sec)
{
    QString ip, fp;
    roundDecimal(value, sec.maxDec, ip, fp);
    if (!ip.isEmpty())
        return false;
    for (QChar c : fp)
        if (c != u'0')
            return false;
    return true;
}

QString render(double value, const Section& sec)
{
    QString ip, fp;
    roundDecimal(value, sec.maxDec, ip, fp);
    while (fp.size() > sec.minDec && fp.endsWith(u'0'))
        fp.chop(1);
    if (ip.size() < sec.minInt)
        ip.prepend(QString(sec.minInt - ip.size(), u'0'));

    // With "#,##0.00" and 1234567.891 there are four places and seven digits. The first
    // placeholder prints 1, 2, 3 and then its own 4, the others 5, 6 and 7, and a dot follows
    // positions 6 and 3: "1.234.567,89".
    QString out;
    // Integer digits are placed from the right; digits beyond the placeholders go at the first one.
    auto emitDigit = [&](int posFromRight) {
        out += ip[ip.size() - 1 - posFromRight];
        if (sec.grouping && posFromRight > 0 && posFromRight % 3 == 0)
            out += u'.';
    };
    int place = sec.intPlaces;
    bool first = true;
    for (const Token& t : sec.before) {
        if (t.kind == Tok::Literal) {
            out += t.text;
            continue;
        }
        --place;
        if (first) {
            for (int p = ip.size() - 1; p > place; --p)
                emitDigit(p);
            first = false;
        }
        if (place < ip.size())
            emitDigit(place);
    }
    if (sec.intPlaces == 0 && !ip.isEmpty()) {
        // A pattern without integer placeholders (".00") still prints the integer part.
        QString digits;
        for (int p = ip.size() - 1; p >= 0; --p) {
            digits += ip[ip.size() - 1 - p];
            if (sec.grouping && p > 0 && p % 3 == 0)
                digits += u'.';
        }
        out.prepend(digits);
    }
    // The comma depends on decimals being left, not on the pattern having a point: 5 with "#.##
    // Kb" gives "5 Kb".
    if (!fp.isEmpty())
        out += u',';
    int j = 0;
    for (const Token& t : sec.after) {
        if (t.kind == Tok::Literal)
            out += t.text;
        else if (j < fp.size())
            out += fp[j++];
        else
            ++j;
    }
    return out;
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 gives "0,3"; from 1e15 up the text
// turns to exponent form.
QString plainNumber(double value)
{
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', u',');
    return s;
}

} // namespace

namespace {

// A pattern read once: positive, negative and zero sections (absent ones not set).
struct Pattern {
    Section pos;
    std::optional<Section> neg;
    std::optional<Section> zero;
};

// The reference points into this thread's cache and holds only until the next call here, which may
// clear or move the entries. formatNumber can keep one because render and roundsToZero do not call
// back.
const Pattern& parsedPattern(const QString& text)
{
    // Reports and grids format thousands of values with the same handful of patterns.
    thread_local QHash<QString, Pattern> cache;
    auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 256)
        cache.clear();
    const QStringList sections = splitSections(text);
    Pattern p;
    p.pos = parseSection(sections[0]);
    if (sections.size() > 1 && !sections[1].isEmpty())
        p.neg = parseSection(sections[1]);
    if (sections.size() > 2 && !sections[2].isEmpty())
        p.zero = parseSection(sections[2]);
    return *cache.insert(text, std::move(p));
}

} // namespace

int patternDecimals(const QString& pattern)
{
    return pattern.isEmpty() ? -1 : parsedPattern(pattern).pos.maxDec;
}

// With "0.00;(0.00);zero", -1.5 gives "(1,50)" and 0 gives "zero". -0.004 skips the negative
// section because it would print "(0,00)", then rounds to zero in pos and gives "zero" as well.
QString formatNumber(double value, const QString& pattern)
{
    if (std::isnan(value))
        return {};
    if (pattern.isEmpty())
        return plainNumber(value);
    const Pattern& p = parsedPattern(pattern);
    if (value < 0 && p.neg && !roundsToZero(value, *p.neg))
        return render(-value, *p.neg);
    if (p.zero && roundsToZero(value, p.pos))
        return render(0, *p.zero);
    const QString body = render(value, p.pos);
    // The minus goes before leading literals, as in "-R$ 1,50", and is left out when the printed
    // digits are all zero, so -0.004 with "0.00" gives "0,00".
    return value < 0 && !roundsToZero(value, p.pos) ? QStringLiteral("-") + body : body;
}

QString displayText(const QVariant& value, FieldType type, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int id = value.typeId();
    const bool numberValue = id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Int
                             || id == QMetaType::UInt || id == QMetaType::LongLong || id == QMetaType::ULongLong;
    const bool dateValue = id == QMetaType::QDateTime || id == QMetaType::QDate;
    // Settles a missing type from the value before the branches below; a value that is neither
    // date nor number stays Unknown and ends as text.
    if (type == FieldType::Unknown)
        type = dateValue ? FieldType::DateTime : numberValue ? FieldType::Float : FieldType::Unknown;
    if (type == FieldType::Date || type == FieldType::DateTime) {
        // Dates arrive as date-times, dates, or the day numbers the database stores. A plain date is shown
        // as it is: no time zone, so no local-time lookup per value (and no midnight lost to a clock change).
        const QDateTime dt = id == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)
                             : numberValue          ? fromDayNumber(value.toDouble())
                                                    : value.toDateTime();
        if (!dt.isValid())
            return {};
        if (!pattern.isEmpty())
            return formatDateTime(dt, pattern);
        // A DateTime at exact midnight prints as a date alone, and a Date field drops any time it
        // carries.
        return type == FieldType::DateTime && dt.time() != QTime(0, 0)
                   ? formatDateTime(dt, QStringLiteral("dd/mm/yyyy hh:nn:ss"))
                   : formatDate(dt.date());
    }
    bool numeric = numberValue;
    if (!numeric && (type == FieldType::Integer || type == FieldType::Float))
        value.toDouble(&numeric);   // a number column holding text that reads as one
    if (numeric) {
        // Integers skip the double so that values above 2^53 keep every digit.
        if (pattern.isEmpty() && numberValue && id != QMetaType::Double && id != QMetaType::Float)
            return QString::number(value.toLongLong());
        return formatNumber(value.toDouble(), pattern);
    }
    if (id == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Walks the pattern by runs of one letter, in either case; the run length picks the padding. Other
// characters are copied, so words holding d, m, y, h, n, s or z need quotes.
QString formatDateTime(const QDateTime& value, const QString& pattern)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Tells whether the next "mm" is minutes: "dd/mm hh:mm" prints the month first and the minutes
    // second.
    bool afterHour = false;
    auto count = [&](int i, QChar c) {
        int n = 0;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c)
            ++n;
        return n;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        if (c == u'\'' || c == u'"') {
            const int end = pattern.indexOf(pattern[i], i + 1);
            out += end < 0 ? pattern.mid(i + 1) : pattern.mid(i + 1, end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        const int n = (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's' || c == u'z')
                          ? count(i, c) : 0;
        if (n == 0) {
            out += pattern[i++];
            continue;
        }
        switch (c.unicode()) {
        case 'd': out += n >= 2 ? two(d.day()) : QString::number(d.day()); break;
        case 'y': out += n <= 2 ? two(d.year() % 100) : QString::number(d.year()); break;
        case 'h': out += n >= 2 ? two(t.hour()) : QString::number(t.hour()); break;
        case 'n': out += n >= 2 ? two(t.minute()) : QString::number(t.minute()); break;
        case 's': out += n >= 2 ? two(t.second()) : QString::number(t.second()); break;
        case 'z': out += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QChar(u'0')) : QString::number(t.msec()); break;
        case 'm':
            if (afterHour)
                out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
            else
                out += n >= 2 ? two(d.month()) : QString::number(d.month());
            break;
        }
        if (c == u'h')
            afterHour = true;
        // "mm" right after an hour means minutes; a date letter ends that.
        if (c == u'd' || c == u'y' || c == u'm')
            afterHour = false;
        i += n;
    }
    return out;
}

QString formatDate(const QDate& value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDateTime parseDateTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    // QDate takes year, month, day, the reverse of the text, and is invalid for days such as
    // 31/02.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    // Length 0 means the time was left out. Missing seconds read as 0 because toInt of an empty
    // capture gives 0; a time such as 25:00 makes the whole text invalid.
    if (m.capturedLength(4) > 0) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}

double parseNumber(const QString& text, bool* ok)
{
    // Dots only as thousands separators in whole groups of three, so "1.5" is not read as 15.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([-+]?)(\\d{1,3}(?:\\.\\d{3})+|\\d+)?(?:,(\\d+))?\\s*$"));
    const auto m = re.match(text);
    // Both digit groups are optional in the expression, so "" and "-" match it and are turned down
    // here.
    const bool good = m.hasMatch() && (m.capturedLength(2) > 0 || m.capturedLength(3) > 0);
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    QString c = m.captured(1) + m.captured(2).remove(u'.');
    if (m.capturedLength(2) == 0)
        c += u'0';
    if (m.capturedLength(3) > 0)
        c += u'.' + m.captured(3);
    return c.toDouble();
}

} // namespace db
