// Oracle built-ins as SQLite functions. Where a name exists in SQLite (upper, lower, substr, trim, replace,
// instr, mod) ours replaces it so results follow Oracle: accents fold, SUBSTR from 0 counts as 1, and an
// empty text result is NULL, since Oracle has no empty strings.
#include "platform/db/sqlite/ConnectionState.h"
#include "platform/db/sqlite/OracleFunctionsFormat.h"
#include <sqlite3.h>
#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>

namespace db::sqlite {

namespace {

namespace of = oraformat;

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

// Text of a value as Oracle converts it: numbers without a needless ".0".
QString text(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return of::numberToText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, qint64(v));
    else
        sqlite3_result_double(ctx, v);
}

// The session's NLS parameters, as the server-side objects recorded them: either values named after the
// parameter ("NLS_NUMERIC_CHARACTERS" -> ",.") or lists of "NLS_X=value" lines under any key.
of::Nls sessionNls(sqlite3_context* ctx)
{
    const ConnectionState& s = state(sqlite3_context_db_handle(ctx));
    QMap<QString, QString> params;
    for (auto it = s.values.cbegin(); it != s.values.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("NLS_"), Qt::CaseInsensitive)) {
            params.insert(it.key().toUpper(), it.value().toString());
        } else if (it.value().typeId() == QMetaType::QStringList) {
            for (const QString& line : it.value().toStringList()) {
                const qsizetype eq = line.indexOf(u'=');
                if (eq > 0 && line.startsWith(QLatin1String("NLS_"), Qt::CaseInsensitive))
                    params.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1).trimmed());
            }
        }
    }
    of::Nls nls;
    QString numeric = params.value(QStringLiteral("NLS_NUMERIC_CHARACTERS"));
    numeric.remove(u'\'');
    if (numeric.size() >= 2) {
        nls.decimal = numeric[0];
        nls.group = numeric[1];
    }
    const QString lang = params.value(QStringLiteral("NLS_DATE_LANGUAGE"), params.value(QStringLiteral("NLS_LANGUAGE"))).toUpper();
    nls.portuguese = lang.contains(QLatin1String("PORTUGU")) || lang.contains(QLatin1String("BRAZIL"));
    return nls;
}

// Every function body runs through here so no C++ exception crosses into SQLite.
template <class F>
void guarded(sqlite3_context* ctx, F body)
{
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "unexpected failure in an Oracle built-in", -1);
    }
}

bool isAscii(const unsigned char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] >= 0x80)
            return false;
    return true;
}

template <bool Upper>
void caseFold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const unsigned char* s = sqlite3_value_text(argv[0]);
        const int n = sqlite3_value_bytes(argv[0]);
        if (isAscii(s, n)) {   // the common case, without a round trip through UTF-16
            std::string out(reinterpret_cast<const char*>(s), size_t(n));
            for (char& c : out)
                c = Upper ? char(std::toupper(static_cast<unsigned char>(c))) : char(std::tolower(static_cast<unsigned char>(c)));
            if (out.empty()) sqlite3_result_null(ctx);
            else sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    const QString s = text(argv[0]);
    resultText(ctx, Upper ? s.toUpper() : s.toLower());
}

void substrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]);
    const qint64 len = s.size();
    qint64 start = qint64(std::trunc(sqlite3_value_double(argv[1])));
    if (start == 0) start = 1;
    if (start < 0) start = len + start + 1;
    if (start < 1 || start > len) { sqlite3_result_null(ctx); return; }
    qint64 count = len - start + 1;
    if (argc == 3) {
        const double c = std::trunc(sqlite3_value_double(argv[2]));
        if (c < 1) { sqlite3_result_null(ctx); return; }
        count = std::min<qint64>(count, qint64(std::min(c, 9.0e15)));
    }
    resultText(ctx, s.mid(start - 1, count));
}

void instrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]), sub = text(argv[1]);
    const qint64 pos = qint64(std::trunc(sqlite3_value_double(argv[2])));
    const qint64 nth = argc == 4 ? qint64(std::trunc(sqlite3_value_double(argv[3]))) : 1;
    if (pos == 0 || nth < 1) { sqlite3_result_int64(ctx, 0); return; }
    qint64 at = -1;
    qint64 from = pos > 0 ? pos - 1 : s.size() + pos;
    for (qint64 n = 0; n < nth; ++n) {
        if (from < 0 || from > s.size()) { at = -1; break; }
        at = pos > 0 ? s.indexOf(sub, from) : s.lastIndexOf(sub, from);
        if (at < 0) break;
        from = pos > 0 ? at + 1 : at - 1;
    }
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

template <bool Left>
void padFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]);
    const double nd = std::trunc(sqlite3_value_double(argv[1]));
    if (nd < 1) { sqlite3_result_null(ctx); return; }
    const qint64 n = qint64(std::min(nd, 1.0e6));
    const QString pad = argc == 3 ? text(argv[2]) : QStringLiteral(" ");
    if (s.size() >= n) { resultText(ctx, s.left(n)); return; }
    QString fill;
    while (fill.size() < n - s.size()) fill += pad;
    fill.truncate(n - s.size());
    resultText(ctx, Left ? fill + s : s + fill);
}

// 0 both, 1 leading, 2 trailing
template <int Side>
void trimFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]);
    const QString set = argc == 2 ? text(argv[1]) : QStringLiteral(" ");
    qsizetype b = 0, e = s.size();
    if (Side != 2) while (b < e && set.contains(s[b])) ++b;
    if (Side != 1) while (e > b && set.contains(s[e - 1])) --e;
    resultText(ctx, s.mid(b, e - b));
}

void replaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    QString s = text(argv[0]);
    const QString from = text(argv[1]);
    if (!from.isEmpty())
        s.replace(from, argc == 3 ? text(argv[2]) : QString());
    resultText(ctx, s);
}

void initcapFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QString s = text(argv[0]).toLower();
    bool start = true;
    for (QChar& c : s) {
        if (c.isLetterOrNumber()) {
            if (start) c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, s);
}

void translateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const QString s = text(argv[0]), from = text(argv[1]), to = text(argv[2]);
    QString out;
    for (QChar c : s) {
        const qsizetype i = from.indexOf(c);
        if (i < 0) out += c;
        else if (i < to.size()) out += to[i];
    }
    resultText(ctx, out);
}

// a || b || ... with Oracle's rules: NULL counts as empty text and an empty result is NULL.
void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), size_t(sqlite3_value_bytes(argv[i])));
            break;
        default:
            out += text(argv[i]).toStdString();
        }
    }
    if (out.empty()) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

void modFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 m = sqlite3_value_int64(argv[0]), n = sqlite3_value_int64(argv[1]);
        sqlite3_result_int64(ctx, n == 0 ? m : (n == -1 ? 0 : m % n));
        return;
    }
    const double m = sqlite3_value_double(argv[0]), n = sqlite3_value_double(argv[1]);
    resultNumber(ctx, n == 0 ? m : m - n * std::trunc(m / n));
}

void divFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const double d = sqlite3_value_double(argv[1]);
    if (d == 0) {
        sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
        return;
    }
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / d);
}

void sysdateFn(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] { sqlite3_result_double(ctx, now(sqlite3_context_db_handle(ctx))); });
}

void userFn(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] { resultText(ctx, state(sqlite3_context_db_handle(ctx)).user); });
}

void truncFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    guarded(ctx, [&] {
        if (argc == 1 && sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
            sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
            return;
        }
        const double v = sqlite3_value_double(argv[0]);
        if (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
            sqlite3_result_double(ctx, of::truncDate(v, text(argv[1])));
        else if (argc == 2)
            resultNumber(ctx, of::truncNumber(v, int(sqlite3_value_int64(argv[1]))));
        else if (sqlite3_value_numeric_type(argv[0]) == SQLITE_FLOAT)
            sqlite3_result_double(ctx, std::trunc(v));
        else
            resultNumber(ctx, std::trunc(v));
    });
}

void toCharFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc >= 2 && isNull(argv[1]))) { sqlite3_result_null(ctx); return; }
    guarded(ctx, [&] {
        const int type = sqlite3_value_type(argv[0]);
        if (argc == 1 || type == SQLITE_TEXT) {
            if (type == SQLITE_TEXT && argc >= 2 && of::isNumberFormat(text(argv[1])))
                ; // a numeric text with a number format: convert like Oracle does
            else {
                resultText(ctx, text(argv[0]));
                return;
            }
        }
        of::Nls nls = sessionNls(ctx);
        if (argc == 3 && !isNull(argv[2]))
            nls = of::parseNls(text(argv[2]), nls);
        const QString fmt = text(argv[1]);
        double v = sqlite3_value_double(argv[0]);
        if (type == SQLITE_TEXT)
            v = of::parseNumber(text(argv[0]), nls);
        resultText(ctx, of::isNumberFormat(fmt) ? of::formatNumber(v, fmt, nls) : of::formatDate(v, fmt, nls));
    });
}

void toDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    guarded(ctx, [&] {
        const int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {   // already a day number
            sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
            return;
        }
        const double today = now(sqlite3_context_db_handle(ctx));
        const QString s = text(argv[0]);
        sqlite3_result_double(ctx, argc == 1 ? of::parseDateDefault(s, today) : of::parseDate(s, text(argv[1]), today));
    });
}

void toNumberFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) { sqlite3_result_null(ctx); return; }
    guarded(ctx, [&] {
        const int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        QString s = text(argv[0]);
        of::Nls nls = sessionNls(ctx);
        if (argc >= 2) {   // group separators of the format are not digits
            s.remove(nls.group);
            s.remove(u',');
        }
        resultNumber(ctx, of::parseNumber(s, nls));
    });
}

void addMonthsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    guarded(ctx, [&] { sqlite3_result_double(ctx, of::addMonths(sqlite3_value_double(argv[0]), int(sqlite3_value_int64(argv[1])))); });
}

void lastDayFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    guarded(ctx, [&] { sqlite3_result_double(ctx, of::lastDay(sqlite3_value_double(argv[0]))); });
}

void monthsBetweenFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    guarded(ctx, [&] { sqlite3_result_double(ctx, of::monthsBetween(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]))); });
}

// ---- sequences: rows of ORACLE_SEQUENCES(NAME, LAST_VALUE, INCREMENT_BY) ----

QString sequenceName(sqlite3_value* v) { return text(v).trimmed().toUpper(); }
QString currvalKey(const QString& name) { return QStringLiteral("oracle.currval.") + name; }

void nextvalFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        const QString name = sequenceName(argv[0]);
        const std::string missing = "ORA-02289: sequence " + name.toStdString() + " does not exist";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "UPDATE ORACLE_SEQUENCES SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = ?1 RETURNING LAST_VALUE",
                               -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            throw std::runtime_error(missing + " (no sequence table)");
        }
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            const std::string err = rc == SQLITE_DONE ? missing : std::string(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            throw std::runtime_error(err);
        }
        const qint64 value = sqlite3_column_int64(st, 0);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        state(db).values.insert(currvalKey(name), value);
        sqlite3_result_int64(ctx, value);
    });
}

void currvalFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString name = sequenceName(argv[0]);
        const QVariant v = state(sqlite3_context_db_handle(ctx)).values.value(currvalKey(name));
        if (!v.isValid())
            throw std::runtime_error("ORA-08002: sequence " + name.toStdString() + ".CURRVAL is not yet defined in this session");
        sqlite3_result_int64(ctx, v.toLongLong());
    });
}

// ---- count_distinct(x) OVER (...): COUNT(DISTINCT x) as a window function ----

struct DistinctCounter {
    std::unordered_map<std::string, qint64> seen;
};

// A kind letter, then the value; appended rather than added, which GCC 12 misreads as an overlapping copy.
std::string distinctKey(sqlite3_value* v)
{
    std::string key;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        key = 'n';
        key += std::to_string(sqlite3_value_int64(v));
        return key;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15) {
            key = 'n';   // 2 and 2.0 are the same number
            key += std::to_string(qint64(d));
            return key;
        }
        char buf[40];
        std::snprintf(buf, sizeof buf, "r%.17g", d);
        return buf;
    }
    default:
        key = 't';
        key.append(reinterpret_cast<const char*>(sqlite3_value_blob(v)), size_t(sqlite3_value_bytes(v)));
        return key;
    }
}

DistinctCounter* counter(sqlite3_context* ctx, bool create)
{
    auto** slot = static_cast<DistinctCounter**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(DistinctCounter*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new DistinctCounter;
    return *slot;
}

void distinctStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) { counter(ctx, true); return; }
    guarded(ctx, [&] { ++counter(ctx, true)->seen[distinctKey(argv[0])]; });
}

void distinctInverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return;
    DistinctCounter* c = counter(ctx, true);
    auto it = c->seen.find(distinctKey(argv[0]));
    if (it != c->seen.end() && --it->second <= 0)
        c->seen.erase(it);
}

void distinctValue(sqlite3_context* ctx)
{
    DistinctCounter* c = counter(ctx, false);
    sqlite3_result_int64(ctx, c ? qint64(c->seen.size()) : 0);
}

void distinctFinal(sqlite3_context* ctx)
{
    distinctValue(ctx);
    delete counter(ctx, false);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void add(sqlite3* db, const char* name, int nArg, Fn fn, bool pure = true)
{
    const int flags = SQLITE_UTF8 | (pure ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
    sqlite3_create_function_v2(db, name, nArg, flags, nullptr, fn, nullptr, nullptr, nullptr);
}

} // namespace

void registerOracleFunctions(sqlite3* db)
{
    registerDecimalFunctions(db);
    add(db, "sysdate", 0, sysdateFn, false);
    add(db, "user", 0, userFn, false);
    add(db, "upper", 1, caseFold<true>);
    add(db, "lower", 1, caseFold<false>);
    add(db, "substr", 2, substrFn);
    add(db, "substr", 3, substrFn);
    add(db, "instr", 3, instrFn);
    add(db, "instr", 4, instrFn);
    add(db, "lpad", 2, padFn<true>);
    add(db, "lpad", 3, padFn<true>);
    add(db, "rpad", 2, padFn<false>);
    add(db, "rpad", 3, padFn<false>);
    add(db, "trim", 1, trimFn<0>);
    add(db, "ltrim", 1, trimFn<1>);
    add(db, "ltrim", 2, trimFn<1>);
    add(db, "rtrim", 1, trimFn<2>);
    add(db, "rtrim", 2, trimFn<2>);
    add(db, "replace", 2, replaceFn);
    add(db, "replace", 3, replaceFn);
    add(db, "initcap", 1, initcapFn);
    add(db, "translate", 3, translateFn);
    add(db, "ora_concat", -1, concatFn);
    add(db, "mod", 2, modFn);
    add(db, "ora_div", 2, divFn);
    add(db, "trunc", 1, truncFn);
    add(db, "trunc", 2, truncFn);
    // Conversions read the session's NLS settings and clock, so they are not marked deterministic.
    add(db, "to_char", 1, toCharFn, false);
    add(db, "to_char", 2, toCharFn, false);
    add(db, "to_char", 3, toCharFn, false);
    add(db, "to_date", 1, toDateFn, false);
    add(db, "to_date", 2, toDateFn, false);
    add(db, "to_number", 1, toNumberFn, false);
    add(db, "to_number", 2, toNumberFn, false);
    add(db, "add_months", 2, addMonthsFn);
    add(db, "last_day", 1, lastDayFn);
    add(db, "months_between", 2, monthsBetweenFn);
    add(db, "nextval", 1, nextvalFn, false);
    add(db, "currval", 1, currvalFn, false);
    sqlite3_create_window_function(db, "count_distinct", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, distinctStep,
                                   distinctFinal, distinctValue, distinctInverse, nullptr);
}

} // namespace db::sqlite
