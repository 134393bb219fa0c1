// SUM and ROUND on the file as the ERP's server computes them: decimal, not binary. Measures are stored at
// their column's scale, so a decimal sum of them is exact, and both engines give the same figure.
#include "platform/db/Number.h"
#include "platform/db/sqlite/ConnectionState.h"

#include <sqlite3.h>

#include <cmath>
#include <new>

namespace db::sqlite {

namespace {

struct SumState {
    DecimalSum decimal;
    long long integers = 0;
    long long count = 0;
    bool approximate = false;   // a real (or text) value was added: the result is real
};

SumState* sumState(sqlite3_context* ctx, bool create)
{
    auto** slot = static_cast<SumState**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(SumState*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new (std::nothrow) SumState;
    return *slot;
}

void sumAdd(sqlite3_context* ctx, sqlite3_value* v, int sign)
{
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return;
    SumState* s = sumState(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    s->count += sign;
    if (type == SQLITE_INTEGER) {
        long long sum = 0;
        if (!__builtin_add_overflow(s->integers, sign * sqlite3_value_int64(v), &sum)) {
            s->integers = sum;
            return;
        }
    }
    s->approximate = true;   // a real, a text or an integer beyond 64 bits: the decimal sum takes it
    s->decimal.add(sign * sqlite3_value_double(v));
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { sumAdd(ctx, argv[0], 1); }
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { sumAdd(ctx, argv[0], -1); }

void sumValue(sqlite3_context* ctx)
{
    const SumState* s = sumState(ctx, false);
    if (!s || s->count == 0)
        sqlite3_result_null(ctx);
    else if (!s->approximate)
        sqlite3_result_int64(ctx, s->integers);
    else {
        DecimalSum total = s->decimal;
        total.add(double(s->integers));
        sqlite3_result_double(ctx, total.value());
    }
}

void sumFinal(sqlite3_context* ctx)
{
    sumValue(ctx);
    delete sumState(ctx, false);
}

// ROUND(x [, n]): halves away from zero on x's decimal value, as the server does.
void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int places = argc == 2 ? int(sqlite3_value_int64(argv[1])) : 0;
    if (type == SQLITE_INTEGER && places >= 0) {
        sqlite3_result_double(ctx, double(sqlite3_value_int64(argv[0])));
        return;
    }
    sqlite3_result_double(ctx, roundHalfAway(sqlite3_value_double(argv[0]), places));
}

} // namespace

void registerDecimalFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep, sumFinal, sumValue, sumInverse, nullptr);
    sqlite3_create_function_v2(db, "round", 1, flags, nullptr, roundFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "round", 2, flags, nullptr, roundFn, nullptr, nullptr, nullptr);
}

} // namespace db::sqlite
