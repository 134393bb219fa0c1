// Random source, prepared inserts and small value makers of the demo-data generator.
#include "erpdb/DemoContext.h"

#include "platform/db/Errors.h"

#include <sqlite3.h>

namespace erpdb::demo {

namespace {
// Moves x forward through the reference, so repeated calls on one variable give a series of
// different words.
std::uint64_t splitmix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
// k has to stay between 1 and 63: a shift by 64 bits is undefined in C++.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

// The same seed gives the same series, and so the same demo data. Spreading the seed through
// splitmix also keeps a seed of 0 from leaving all four words zero, a state that next() could
// never leave.
Rng::Rng(std::uint64_t seed)
{
    for (auto& s : s_)
        s = splitmix(seed);
}

// One step of the xoshiro256** generator. The result and t are taken from the old s_[1], and each
// XOR uses words already changed by the lines above it, so reordering them changes every later
// value.
std::uint64_t Rng::next()
{
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// Both ends are included: range(3, 7) has a span of 5, the remainder is 0 to 4 and the result 3 to
// 7. When hi <= lo it returns lo without drawing, so later values of the same Rng do not shift.
int Rng::range(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(next() % span);
}

double Rng::uniform()
{
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but never reaches 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

// Prepares the statement once for many rows; columns A and B of table T give "INSERT INTO T (A, B)
// VALUES (?, ?)". The column count is kept for the mismatch message.
Insert::Insert(sqlite3* db, const char* table, const std::vector<const char*>& columns)
    : db_(db), columns_(columns.size())
{
    std::string sql = std::string("INSERT INTO ") + table + " (";
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + std::string(columns[i]);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in: ") +
                                    QString::fromStdString(sql),
                                sqlite3_errcode(db));
}

Insert::~Insert() { sqlite3_finalize(stmt_); }

void Insert::bind(int i, Null) { sqlite3_bind_null(stmt_, i); }
// The optional overloads pass a held value to the plain overload and turn an empty one into NULL.
void Insert::bind(int i, const std::optional<int>& v) { v ? bind(i, *v) : bind(i, null); }
void Insert::bind(int i, const std::optional<double>& v) { v ? bind(i, *v) : bind(i, null); }
void Insert::bind(int i, const std::optional<QString>& v) { v ? bind(i, *v) : bind(i, null); }
void Insert::bind(int i, long long v) { sqlite3_bind_int64(stmt_, i, v); }
void Insert::bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
// SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer need not live until
// run().
void Insert::bind(int i, const char* v) { sqlite3_bind_text(stmt_, i, v, -1, SQLITE_TRANSIENT); }
void Insert::bind(int i, const QString& v)
{
    // Only a null QString becomes NULL; an empty one that is not null is stored as empty text.
    if (v.isNull()) {
        sqlite3_bind_null(stmt_, i);
        return;
    }
    const QByteArray utf8 = v.toUtf8();
    sqlite3_bind_text(stmt_, i, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}
void Insert::bind(int i, const QByteArray& v)
{
    sqlite3_bind_blob(stmt_, i, v.constData(), v.size(), SQLITE_TRANSIENT);
}

void Insert::countMismatch(size_t given) const
{
    throw db::DatabaseError(QStringLiteral("%1 values for %2 columns in: %3")
                                .arg(given)
                                .arg(columns_)
                                .arg(QString::fromUtf8(sqlite3_sql(stmt_))));
}

// The result code is saved before the reset, which readies the statement for the next row.
// Clearing the bindings stops a value of this row from leaking into the next. Both happen before
// the throw, so the object stays usable after a rejected row.
void Insert::run()
{
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (rc != SQLITE_DONE)
        throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(" in: ") +
                                    QString::fromUtf8(sqlite3_sql(stmt_)),
                                rc);
}

// Digits are filled from the right, giving leading zeros; root digits beyond eight and branch
// digits beyond four are dropped. For root 1 and branch 1 the weighted sums are 8 and 16, the
// check digits 3 and 6, and the result 00.000.001/0001-36.
QString cnpj(int root, int branch)
{
    int d[14];
    for (int i = 7; i >= 0; --i, root /= 10)
        d[i] = root % 10;
    for (int i = 11; i >= 8; --i, branch /= 10)
        d[i] = branch % 10;
    auto check = [&](int n) {
        static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        const int* w = n == 12 ? w1 : w2;
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += d[i] * w[i];
        const int r = sum % 11;
        // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 0.
        return r < 2 ? 0 : 11 - r;
    };
    // The first check digit must be stored before the second is computed, because check(13) reads
    // it.
    d[12] = check(12);
    d[13] = check(13);
    QString s;
    for (int i = 0; i < 14; ++i) {
        if (i == 2 || i == 5)
            s += QLatin1Char('.');
        else if (i == 8)
            s += QLatin1Char('/');
        else if (i == 12)
            s += QLatin1Char('-');
        s += QLatin1Char(char('0' + d[i]));
    }
    return s;
}

QByteArray logoBitmap(int width, int height, unsigned rgb)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const int rowSize = (width * 3 + 3) & ~3;
    const int dataSize = rowSize * height;
    // The zero fill also supplies the row padding and the header fields not set below. 54 is the
    // 14-byte file header plus the 40-byte info header.
    QByteArray bmp(54 + dataSize, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, quint32(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    // A positive height means that rows are stored bottom up, so y = 0 is the lowest line of the
    // picture.
    put32(22, quint32(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, quint32(dataSize));
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A band of the company colour fading to white, with a darker frame.
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const double f = frame ? 0.6 : 1.0 - 0.7 * x / width;
            auto mix = [&](int c) { return char(frame ? c * f : 255 - (255 - c) * f); };
            char* px = bmp.data() + 54 + y * rowSize + x * 3;
            // 24-bit BMP pixels are stored blue first, then green and red.
            px[0] = mix(b);
            px[1] = mix(g);
            px[2] = mix(r);
        }
    }
    return bmp;
}

} // namespace erpdb::demo
