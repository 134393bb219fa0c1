/*
 * Turns numbers and day numbers into text and back by Oracle format models, and does calendar and
 * truncation arithmetic on day numbers. The date functions take a day number apart with split and
 * build their result again with join, so both must agree on the same base day and milliseconds.
 * Text for numbers starts from the digit strings of toDecimal, not from the binary value. Date
 * models are scanned from left to right against a table of elements in which the first match wins.
 * Nothing is kept between calls: session settings arrive as Nls or as the current day number, and
 * input that cannot be converted leaves through fail.
 */
#include "platform/db/sqlite/OracleFunctionsFormat.h"
#include <QDate>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace db::sqlite::oraformat {

namespace {

// Being noreturn lets truncDate end in this call without a return value.
[[noreturn]] void fail(const char* msg) { throw std::runtime_error(msg); }

// Day number 0. Adding a whole day number to it gives the Julian day that QDate works with.
const qint64 kBaseJulian = QDate(1899, 12, 30).toJulianDay();
constexpr qint64 kMsPerDay = 86400000;

struct DateTime {
    QDate date;
    // From 0 to 86399999; split carries a full day over into date.
    qint64 ms = 0;   // of the day
};

// Rounds down, not toward zero, so the time always counts forward from midnight: -0.25 is day -1
// plus 0.75, which is 29/12/1899 18:00.
DateTime split(double day)
{
    // Must come before the conversions to integer below, which have no defined result for NaN,
    // infinity or huge values.
    if (!std::isfinite(day) || std::fabs(day) > 3.0e6)
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    double whole = std::floor(day);
    // Rounding to whole milliseconds removes the noise of the binary fraction; cutting could show
    // 11:59:59 for a time stored as noon.
    qint64 ms = std::llround((day - whole) * double(kMsPerDay));
    // The rounding can reach a full day: 1.9999999999 gives 86400000 ms, which becomes day 2 at 0
    // ms.
    if (ms >= kMsPerDay) { whole += 1; ms -= kMsPerDay; }
    return {QDate::fromJulianDay(kBaseJulian + qint64(whole)), ms};
}

// The inverse of split. The date must be valid, since an invalid QDate has no usable Julian day;
// parseDate checks its fields before it calls this.
double join(const QDate& d, qint64 ms) { return double(d.toJulianDay() - kBaseJulian) + double(ms) / double(kMsPerDay); }

// Kept in upper case because parseDate compares them with upper-cased text; applyCase makes the
// other spellings for output.
const char* const kMonthsEn[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kMonthsPt[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
// Sunday comes first, so the index is dayOfWeek() % 7: Qt counts Monday as 1 and Sunday as 7,
// which becomes 0.
const char* const kDaysEn[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kDaysPt[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};

QString name(const char* const* table, int i) { return QString::fromUtf8(table[i]); }
// Gives the width to which formatDate pads full names. It counts characters and not UTF-8 bytes,
// otherwise the accented Portuguese names would count as longer than they are. Months come to 9 in
// both languages, days to 9 in English and 13 in Portuguese.
int longest(const char* const* table, int n)
{
    int m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, int(QString::fromUtf8(table[i]).size()));
    return m;
}

// Case of a name follows the element as written: MONTH, Month, month.
QString applyCase(const QString& value, const QString& element)
{
    // The element must not be empty. The size test protects element[1], and the second character
    // decides between Month and MONTH; in A.M. it is a dot, so that element falls through to upper
    // case.
    if (element.size() >= 2 && element[0].isUpper() && element[1].isLower())
        return value.left(1).toUpper() + value.mid(1).toLower();
    if (element[0].isLower())
        return value.toLower();
    return value.toUpper();
}

// Decimal digits of |v| with 15 significant digits, rounded half up at `decimals` places.
void toDecimal(double v, int decimals, QString& intDigits, QString& fracDigits)
{
    char buf[64];
    // Fifteen significant digits hide binary noise before the rounding below: 1.005 is stored
    // slightly lower, but prints as 1.00500000000000 and so rounds to 1.01 at two places.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    QString mant;
    const char* p = buf;
    // Collects digits only, so it does not matter which decimal mark the C locale makes snprintf
    // write. It stops at the e, where the exponent is read next.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mant += QLatin1Char(*p);
    const int exp = std::atoi(p + 1);
    // value = 0.mant * 10^(exp+1)
    int point = exp + 1;
    QString digits = mant;
    // Zeros are added on the side where the point falls outside the digits. 0.005 has exponent -3
    // and point -2, so two zeros go in front; 1e20 has point 21, so six zeros follow its fifteen
    // digits.
    if (point < 0) { digits = QString(-point, u'0') + digits; point = 0; }
    if (point > digits.size()) digits += QString(point - digits.size(), u'0');
    QString ip = digits.left(point), fp = digits.mid(point);
    if (fp.size() <= decimals) {
        fp += QString(decimals - fp.size(), u'0');
    } else {
        // The first dropped digit alone decides, as the rest cannot change a half-up rounding.
        const bool up = fp[decimals] >= u'5';
        fp = fp.left(decimals);
        if (up) {
            // Integer and fraction are joined so that a carry can cross the point. 9.996 at two
            // places gives 999, which turns into 000 and gets a 1 in front: 1000, split again into
            // 10 and 00.
            QString all = ip + fp;
            int i = int(all.size()) - 1;
            while (i >= 0 && all[i] == u'9') { all[i] = u'0'; --i; }
            if (i >= 0) all[i] = QChar(all[i].unicode() + 1);
            else { all.prepend(u'1'); ++point; }
            ip = all.left(all.size() - decimals);
            fp = all.right(decimals);
        }
    }
    // An integer part of zero is returned as an empty string. numberToText and formatNumber depend
    // on this to write .5 and to recognise a zero.
    while (!ip.isEmpty() && ip[0] == u'0')
        ip.remove(0, 1);
    intDigits = ip;
    fracDigits = fp;
}

} // namespace

// A setting that is absent from the text leaves the base value as it was.
Nls parseNls(const QString& settings, Nls base)
{
    const QString up = settings.toUpper();
    const int i = int(up.indexOf(QLatin1String("NLS_NUMERIC_CHARACTERS")));
    if (i >= 0) {
        const int q = int(up.indexOf(u'\'', i));
        // Two characters must follow the quote, the decimal mark first and the group mark second:
        // ',.' makes the comma decimal and the dot the group mark.
        if (q >= 0 && q + 2 < up.size()) {
            base.decimal = settings[q + 1];
            base.group = settings[q + 2];
        }
    }
    const int l = int(up.indexOf(QLatin1String("NLS_DATE_LANGUAGE")));
    // Once the setting is present, a language other than these switches the names to English, even
    // if the base had Portuguese.
    if (l >= 0)
        base.portuguese = up.mid(l).contains(QLatin1String("PORTUGU")) || up.mid(l).contains(QLatin1String("BRAZIL"));
    return base;
}

QString numberToText(double v)
{
    if (!std::isfinite(v))
        return v > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    QString ip, fp;
    toDecimal(v, 15, ip, fp);
    while (!fp.isEmpty() && fp.endsWith(u'0'))
        fp.chop(1);
    // Only when both parts are empty is there no digit left to show, and then the value is written
    // as 0.
    QString out = ip.isEmpty() && fp.isEmpty() ? QStringLiteral("0") : ip;
    if (!fp.isEmpty())
        out += u'.' + fp;
    // A tiny negative value can round to 0 at fifteen places and must not come out as -0.
    if (v < 0 && out != QLatin1String("0"))
        out.prepend(u'-');
    return out;
}

// Tells number models from date models: HH24 and HH12 hold digits too, but neither a 9 nor a 0. TM
// is the number model that may have no digit.
bool isNumberFormat(const QString& fmt)
{
    for (QChar c : fmt)
        if (c == u'9' || c == u'0')
            return true;
    const QString up = fmt.trimmed().toUpper();
    return up.startsWith(QLatin1String("TM"));
}

// Splits the model into an integer and a decimal pattern, rounds the value to the decimal places
// of the model, lays the digits into the integer pattern from the right, and adds group marks,
// fraction and sign last.
QString formatNumber(double v, const QString& fmtIn, const Nls& nls)
{
    QString fmt = fmtIn.toUpper();
    bool fm = false, signLead = false, signTrail = false;
    // FM is taken off first because TM or S may follow it, as in FMS999.
    if (fmt.startsWith(QLatin1String("FM"))) { fm = true; fmt = fmt.mid(2); }
    if (fmt.startsWith(QLatin1String("TM")))
        return numberToText(v);
    if (fmt.startsWith(u'S')) { signLead = true; fmt = fmt.mid(1); }
    if (fmt.endsWith(QLatin1String("MI"))) { signTrail = true; fmt.chop(2); }
    QString intPat, decPat;
    QChar decMark;
    for (QChar c : fmt) {
        // The decimal mark, once seen, sends later digits to the decimal pattern. A group mark or
        // a second decimal mark after it is an error.
        if (c == u'9' || c == u'0') (decMark.isNull() ? intPat : decPat) += c;
        else if ((c == u',' || c == u'G') && decMark.isNull()) intPat += c;
        else if ((c == u'.' || c == u'D') && decMark.isNull()) decMark = c;
        else fail("ORA-01481: invalid number format model");
    }
    const int width = int(fmtIn.size()) - (fm ? 2 : 0) + (signLead || signTrail ? 0 : 1);
    QString ip, fp;
    toDecimal(v, int(decPat.size()), ip, fp);
    int digitSlots = 0;
    for (QChar c : intPat)
        if (c == u'9' || c == u'0') ++digitSlots;
    // Tested after rounding, which can add a digit: 999.6 in 999 becomes 1000 and no longer fits,
    // so the result is filled with # signs.
    if (ip.size() > digitSlots)
        return QString(width, u'#');
    // A value that rounds to zero loses its minus: -0.001 in 0.00 shows 0.00.
    const bool negative = v < 0 && !(ip.isEmpty() && fp.count(u'0') == fp.size());

    const int leftmostZero = int(intPat.indexOf(u'0'));
    QString body(intPat.size(), u' ');
    int d = int(ip.size()) - 1;
    // Digits go in from the right. Slots left over become 0 from the leftmost 0 of the pattern
    // onward and stay blank before it: 5 in 9099 gives a blank and 005.
    for (int i = int(intPat.size()) - 1; i >= 0; --i) {
        const QChar c = intPat[i];
        if (c != u'9' && c != u'0') continue;
        if (d >= 0) body[i] = ip[d--];
        else if (leftmostZero >= 0 && i >= leftmostZero) body[i] = u'0';
    }
    // Zero in a pattern of nines without decimals would otherwise be blank; its last 9 shows a 0.
    // With decimals the integer part stays blank, so 0.5 in 9.9 shows .5.
    if (ip.isEmpty() && decPat.isEmpty() && leftmostZero < 0) {
        const int last = int(intPat.lastIndexOf(u'9'));
        if (last >= 0) body[last] = u'0';
    }
    // A group mark appears only after a digit has been shown: 12 in 9,999 has a blank in place of
    // the comma. G takes the session's mark, while a comma in the model stays a comma.
    bool seen = false;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = intPat[i];
        if (c == u'9' || c == u'0') { seen = seen || body[i] != u' '; continue; }
        body[i] = seen ? (c == u'G' ? nls.group : u',') : u' ';
    }
    if (!decMark.isNull()) {
        QString frac = fp;
        // FM drops trailing zeros under a 9 but keeps those under a 0: 1.5 is 1.5 in FM990.99 and
        // 1.50 in FM990.00. Both strings have the same length, so one index serves both. The
        // decimal mark stays even when no digit follows it.
        if (fm) {
            int keep = int(frac.size());
            while (keep > 0 && decPat[keep - 1] == u'9' && frac[keep - 1] == u'0') --keep;
            frac = frac.left(keep);
        }
        body += (decMark == u'D' ? nls.decimal : u'.') + frac;
    }
    if (fm) {
        int i = 0;
        while (i < body.size() && body[i] == u' ') ++i;
        body = body.mid(i);
        if (signLead) return (negative ? u'-' : u'+') + body;
        if (signTrail) return body + (negative ? QStringLiteral("-") : QString());
        return negative ? u'-' + body : body;
    }
    // A positive value gets a blank in the sign's place, so that columns of both signs line up.
    if (signTrail)
        return body + (negative ? u'-' : u' ');
    QString out = u' ' + body;
    int first = 0;
    while (first < out.size() && out[first] == u' ') ++first;
    if (signLead) {
        if (first == 0) out.prepend(u' '), first = 1;
        out[first - 1] = negative ? u'-' : u'+';
        return out.mid(1);
    }
    // The minus goes directly before the first visible character, using the blank put in front of
    // the body if needed: -12 in 9999 gives two blanks and -12.
    if (negative && first > 0) out[first - 1] = u'-';
    return out;
}

// Walks the model once, copying quoted text and punctuation and replacing each element by its
// value. Letters or digits that start no known element raise an error.
QString formatDate(double day, const QString& fmt, const Nls& nls)
{
    const DateTime dt = split(day);
    const QDate& d = dt.date;
    const int hour = int(dt.ms / 3600000), minute = int(dt.ms / 60000 % 60), second = int(dt.ms / 1000 % 60);
    const char* const* months = nls.portuguese ? kMonthsPt : kMonthsEn;
    const char* const* days = nls.portuguese ? kDaysPt : kDaysEn;
    bool fm = false;
    QString out;
    // Pads with zeros to the element's width unless FM is on; a longer value is never cut.
    auto num = [&](qint64 value, int width) {
        QString s = QString::number(value);
        if (!fm && s.size() < width) s.prepend(QString(width - s.size(), u'0'));
        out += s;
    };
    auto text = [&](const QString& value, const QString& element, int padTo) {
        QString s = applyCase(value, element);
        if (!fm && s.size() < padTo) s += QString(padTo - s.size(), u' ');
        out += s;
    };
    // Longer elements must stand before their own beginnings, since the first match is taken: with
    // DD before DDD, the day of the year would be read as DD followed by D.
    static const char* const elements[] = {"SSSSS", "MONTH", "HH24", "HH12", "YYYY", "RRRR", "A.M.", "P.M.", "YYY", "MON", "DDD", "DAY",
                                           "HH", "MI", "SS", "YY", "RR", "MM", "DD", "DY", "AM", "PM", "FM", "FX", "WW", "IW",
                                           "Y", "D", "Q", "W", "J"};
    int i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (c == u'"') {
            const int end = int(fmt.indexOf(u'"', i + 1));
            if (end < 0) fail("ORA-01821: date format not recognized");
            out += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) { out += c; ++i; continue; }
        QString el;
        for (const char* e : elements)
            if (fmt.mid(i, int(qstrlen(e))).compare(QLatin1String(e), Qt::CaseInsensitive) == 0) { el = QLatin1String(e); break; }
        if (el.isEmpty()) fail("ORA-01821: date format not recognized");
        // The element as typed, not as listed in the table, because its letter case decides the
        // case of the name.
        const QString written = fmt.mid(i, el.size());
        i += int(el.size());
        // Each FM switches the padding for what follows: FMDD/FMMM writes 5 March as 5/03.
        if (el == QLatin1String("FM")) { fm = !fm; continue; }
        if (el == QLatin1String("FX")) continue;
        // Worked values: D runs from 1 for Sunday to 7 for Saturday; hours 0 and 12 show as 12 and
        // 13 as 01 under HH; May gives quarter (5 - 1) / 3 + 1 = 2. WW and W count blocks of seven
        // days from the first of the year or month, while IW is the ISO week. AM and PM are
        // interchangeable in the model, as the hour decides which is written.
        if (el == QLatin1String("YYYY") || el == QLatin1String("RRRR")) num(d.year(), 4);
        else if (el == QLatin1String("YYY")) num(d.year() % 1000, 3);
        else if (el == QLatin1String("YY") || el == QLatin1String("RR")) num(d.year() % 100, 2);
        else if (el == QLatin1String("Y")) num(d.year() % 10, 1);
        else if (el == QLatin1String("MM")) num(d.month(), 2);
        else if (el == QLatin1String("MONTH")) text(name(months, d.month() - 1), written, longest(months, 12));
        else if (el == QLatin1String("MON")) text(name(months, d.month() - 1).left(3), written, 3);
        else if (el == QLatin1String("DD")) num(d.day(), 2);
        else if (el == QLatin1String("DDD")) num(d.dayOfYear(), 3);
        else if (el == QLatin1String("D")) num(d.dayOfWeek() % 7 + 1, 1);
        else if (el == QLatin1String("DAY")) text(name(days, d.dayOfWeek() % 7), written, longest(days, 7));
        else if (el == QLatin1String("DY")) text(name(days, d.dayOfWeek() % 7).left(3), written, 3);
        else if (el == QLatin1String("HH24")) num(hour, 2);
        else if (el == QLatin1String("HH") || el == QLatin1String("HH12")) num(hour % 12 == 0 ? 12 : hour % 12, 2);
        else if (el == QLatin1String("MI")) num(minute, 2);
        else if (el == QLatin1String("SS")) num(second, 2);
        else if (el == QLatin1String("SSSSS")) num(dt.ms / 1000, 5);
        else if (el == QLatin1String("AM") || el == QLatin1String("PM")) out += applyCase(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), written);
        else if (el == QLatin1String("A.M.") || el == QLatin1String("P.M.")) out += applyCase(hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), written);
        else if (el == QLatin1String("Q")) num((d.month() - 1) / 3 + 1, 1);
        else if (el == QLatin1String("WW")) num((d.dayOfYear() - 1) / 7 + 1, 2);
        else if (el == QLatin1String("IW")) num(d.weekNumber(), 2);
        else if (el == QLatin1String("W")) num((d.day() - 1) / 7 + 1, 1);
        else if (el == QLatin1String("J")) num(d.toJulianDay(), 7);
    }
    return out;
}

// Moves two positions together, f in the model and t in the text, collecting fields that are
// checked only after the whole model has been read.
double parseDate(const QString& textIn, const QString& fmt, double now)
{
    const QDate today = split(now).date;
    // Fields the model does not name keep these values: current year and month, first day,
    // midnight. A model with only a time therefore gives the first of the current month.
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, twelve = false;
    const QString text = textIn.trimmed();
    int t = 0, f = 0;
    // Reads at most maxDigits digits, so 20240131 separates correctly under YYYYMMDD, and accepts
    // fewer, so 1/2/2024 works too. The count goes back as well, because RRRR treats short years
    // differently.
    auto readNumber = [&](int maxDigits) {
        while (t < text.size() && text[t] == u' ') ++t;
        int n = 0, count = 0;
        bool neg = false;
        // Only the four-digit year elements may take a minus, so the other fields are never
        // negative and need no lower check for it.
        if (t < text.size() && text[t] == u'-' && maxDigits == 4) { neg = true; ++t; }
        while (t < text.size() && count < maxDigits && text[t].isDigit()) { n = n * 10 + text[t].digitValue(); ++t; ++count; }
        if (count == 0) fail("ORA-01858: a non-numeric character was found where a numeric was expected");
        return std::pair<int, int>(neg ? -n : n, count);
    };
    static const char* const elements[] = {"MONTH", "HH24", "HH12", "YYYY", "RRRR", "MON", "HH", "MI", "SS", "YY", "RR", "MM", "DD", "AM", "PM", "FM", "FX"};
    while (f < fmt.size()) {
        const QChar c = fmt[f];
        if (!c.isLetterOrNumber()) {
            // Punctuation in the format matches any punctuation (or none) in the text, as Oracle allows.
            ++f;
            while (t < text.size() && !text[t].isLetterOrNumber()) ++t;
            continue;
        }
        QString el;
        for (const char* e : elements)
            if (fmt.mid(f, int(qstrlen(e))).compare(QLatin1String(e), Qt::CaseInsensitive) == 0) { el = QLatin1String(e); break; }
        if (el.isEmpty()) fail("ORA-01821: date format not recognized");
        f += int(el.size());
        if (el == QLatin1String("FM") || el == QLatin1String("FX")) continue;
        if (el == QLatin1String("YYYY") || el == QLatin1String("RRRR")) {
            auto [n, count] = readNumber(4);
            // A year of one or two digits under RRRR, like one under RR, falls between 1950 and
            // 2049: 49 is 2049 and 50 is 1950. YYYY takes the number as it stands, and YY adds the
            // current century.
            year = count <= 2 && el == QLatin1String("RRRR") ? (n < 50 ? 2000 + n : 1900 + n) : n;
        } else if (el == QLatin1String("YY")) year = today.year() / 100 * 100 + readNumber(2).first;
        else if (el == QLatin1String("RR")) { const int n = readNumber(2).first; year = n < 50 ? 2000 + n : 1900 + n; }
        else if (el == QLatin1String("MM")) month = readNumber(2).first;
        else if (el == QLatin1String("DD")) day = readNumber(2).first;
        else if (el == QLatin1String("HH24")) hour = readNumber(2).first;
        else if (el == QLatin1String("HH") || el == QLatin1String("HH12")) { hour = readNumber(2).first; twelve = true; }
        else if (el == QLatin1String("MI")) minute = readNumber(2).first;
        else if (el == QLatin1String("SS")) second = readNumber(2).first;
        else if (el == QLatin1String("AM") || el == QLatin1String("PM")) {
            // The text decides, not the model: PM is accepted where the model says AM.
            const QString w = text.mid(t, 2).toUpper();
            if (w != QLatin1String("AM") && w != QLatin1String("PM")) fail("ORA-01855: AM/A.M. or PM/P.M. required");
            pm = w == QLatin1String("PM");
            t += 2;
        } else {   // MON, MONTH: English or Portuguese names, full or abbreviated
            const QString rest = text.mid(t).toUpper();
            int found = 0, len = 0;
            for (const auto* table : {kMonthsEn, kMonthsPt})
                for (int m = 0; m < 12 && !found; ++m) {
                    const QString full = QString::fromUtf8(table[m]);
                    if (rest.startsWith(full)) { found = m + 1; len = int(full.size()); }
                    else if (rest.startsWith(full.left(3))) { found = m + 1; len = 3; }
                }
            if (!found) fail("ORA-01843: not a valid month");
            month = found;
            t += len;
        }
    }
    while (t < text.size() && text[t] == u' ') ++t;
    // Text the model did not consume is an error and not silently ignored.
    if (t < text.size())
        fail("ORA-01830: date format picture ends before converting entire input string");
    // Checked before the conversion, which would hide a 0 or a 13. 12 AM becomes 0, 12 PM stays 12
    // and 3 PM becomes 15; without a marker the hour counts as morning.
    if (twelve) {
        if (hour < 1 || hour > 12) fail("ORA-01849: hour must be between 1 and 12");
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Month and year are checked before the day, because the length of the month is only known for
    // a valid date; QDate has no year 0.
    if (month < 1 || month > 12) fail("ORA-01843: not a valid month");
    if (year == 0 || year < -4713 || year > 9999) fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    if (day < 1 || day > QDate(year, month, 1).daysInMonth()) fail("ORA-01847: day of month must be between 1 and last day of month");
    if (hour > 23) fail("ORA-01850: hour must be between 0 and 23");
    if (minute > 59) fail("ORA-01851: minutes must be between 0 and 59");
    if (second > 59) fail("ORA-01852: seconds must be between 0 and 59");
    return join(QDate(year, month, day), (hour * 3600 + minute * 60 + second) * 1000LL);
}

// Chooses the model from the shape of the text: a dash as fifth character means year first,
// otherwise day first, and a colon means that a time follows.
double parseDateDefault(const QString& text, double now)
{
    const QString s = text.trimmed();
    const bool iso = s.size() >= 5 && s[4] == u'-';
    const bool time = s.contains(u':');
    const QString fmt = iso ? (time ? QStringLiteral("YYYY-MM-DD HH24:MI:SS") : QStringLiteral("YYYY-MM-DD"))
                            : (time ? QStringLiteral("DD/MM/YYYY HH24:MI:SS") : QStringLiteral("DD/MM/YYYY"));
    // One colon means no seconds, so the last three characters of the model, :SS, are cut off.
    if (time && s.count(u':') == 1)
        return parseDate(s, fmt.left(fmt.size() - 3), now);
    return parseDate(s, fmt, now);
}

double parseNumber(const QString& textIn, const Nls& nls)
{
    QString text = textIn.trimmed();
    // The session's decimal mark is replaced only if the text has no dot. With a decimal comma
    // both 1,5 and 1.5 are read as 1.5, while 1.234,5 keeps its comma and is refused.
    if (nls.decimal != u'.' && text.contains(nls.decimal) && !text.contains(u'.'))
        text.replace(nls.decimal, u'.');
    bool ok = false;
    const double v = text.toDouble(&ok);
    bool digit = false;
    for (QChar c : text)
        digit = digit || c.isDigit();
    if (!ok || !digit || !std::isfinite(v))   // toDouble also takes "inf" and "nan"
        fail("ORA-01722: invalid number");
    return v;
}

// The whole model must equal one of the names below; a combined one such as YYYY-MM ends in the
// error.
double truncDate(double day, const QString& fmtIn)
{
    const QString fmt = fmtIn.trimmed().toUpper();
    DateTime dt = split(day);
    QDate d = dt.date;
    if (fmt == QLatin1String("DD") || fmt == QLatin1String("DDD") || fmt == QLatin1String("J")) return join(d, 0);
    if (fmt == QLatin1String("MM") || fmt == QLatin1String("MON") || fmt == QLatin1String("MONTH") || fmt == QLatin1String("RM"))
        return join(QDate(d.year(), d.month(), 1), 0);
    if (fmt == QLatin1String("Y") || fmt == QLatin1String("YY") || fmt == QLatin1String("YYY") || fmt == QLatin1String("YYYY")
        || fmt == QLatin1String("YEAR") || fmt == QLatin1String("SYYYY") || fmt == QLatin1String("RR") || fmt == QLatin1String("RRRR"))
        return join(QDate(d.year(), 1, 1), 0);
    // Integer division finds the quarter's first month: August gives 7 / 3 * 3 + 1 = 7.
    if (fmt == QLatin1String("Q")) return join(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), 0);
    if (fmt == QLatin1String("HH") || fmt == QLatin1String("HH12") || fmt == QLatin1String("HH24")) return join(d, dt.ms / 3600000 * 3600000);
    if (fmt == QLatin1String("MI")) return join(d, dt.ms / 60000 * 60000);
    // Goes back to Sunday; a Sunday gives 7 % 7 = 0 and stays. IW goes back to Monday instead, and
    // WW to the weekday on which the year began: day 10 of the year goes back 9 % 7 = 2 days, to
    // day 8.
    if (fmt == QLatin1String("D") || fmt == QLatin1String("DY") || fmt == QLatin1String("DAY")) return join(d.addDays(-(d.dayOfWeek() % 7)), 0);
    if (fmt == QLatin1String("IW")) return join(d.addDays(-(d.dayOfWeek() - 1)), 0);
    if (fmt == QLatin1String("WW")) return join(d.addDays(-((d.dayOfYear() - 1) % 7)), 0);
    fail("ORA-01898: too many precision specifiers");
}

// Cuts toward zero. Negative digits cut to the left of the point: 1234 with -2 is scaled to 12.34,
// cut to 12 and brought back to 1200.
double truncNumber(double v, int digits)
{
    if (!std::isfinite(v)) return v;
    // Keeps the power of ten finite and above zero, as the result is divided by it.
    digits = std::clamp(digits, -300, 300);
    const double p = std::pow(10.0, digits);
    double scaled = v * p;
    // 0.29 * 100 is 28.999999999999996 in binary; Oracle's decimal arithmetic gives 29.
    const double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-9 * std::max(1.0, std::fabs(scaled)))
        scaled = nearest;
    return std::trunc(scaled) / p;
}

// The last day of a month stays the last day: 29/02/2024 plus one month is 31/03/2024. Another day
// is kept, or lowered to the length of the target month. The time of day is carried over.
double addMonths(double day, int months)
{
    const DateTime dt = split(day);
    const QDate d = dt.date;
    const bool lastOfMonth = d.day() == d.daysInMonth();
    // Steps from the first of the month, a day every month has, so the target month is settled
    // before its length is applied.
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(months);
    const int dd = lastOfMonth ? first.daysInMonth() : std::min(d.day(), first.daysInMonth());
    return join(QDate(first.year(), first.month(), dd), dt.ms);
}

// Keeps the time of day of its argument.
double lastDay(double day)
{
    const DateTime dt = split(day);
    return join(QDate(dt.date.year(), dt.date.month(), dt.date.daysInMonth()), dt.ms);
}

// Positive when a is the later date.
double monthsBetween(double a, double b)
{
    const DateTime x = split(a), y = split(b);
    const int months = (x.date.year() - y.date.year()) * 12 + x.date.month() - y.date.month();
    const bool bothLast = x.date.day() == x.date.daysInMonth() && y.date.day() == y.date.daysInMonth();
    // The times are ignored here and the result is whole: 31/03/2024 against 29/02/2024 is exactly
    // 1.
    if (x.date.day() == y.date.day() || bothLast)
        return months;
    // The remainder counts against a month of 31 days, whatever the real length: 15/03/2024
    // against 01/02/2024 is 1 + 14 / 31, about 1.45. It is negative when a has the smaller day,
    // which takes back part of the last counted month.
    const double dayDiff = (x.date.day() - y.date.day()) + double(x.ms - y.ms) / double(kMsPerDay);
    return months + dayDiff / 31.0;
}

} // namespace db::sqlite::oraformat
