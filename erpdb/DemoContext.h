#pragma once
// Internals of the demo-data generator: the seeded random source, a prepared INSERT with typed binding,
// and the master data the order generator draws from. Not for use outside erpdb.
#include "platform/db/Number.h"
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace erpdb::demo {

// xoshiro256** seeded through splitmix64: small, fast and the same on every platform, so one seed
// gives one database.
class Rng {
public:
    explicit Rng(std::uint64_t seed);
    std::uint64_t next();
    int range(int lo, int hi);               // inclusive
    double uniform();                        // [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    bool chance(double p) { return uniform() < p; }
    template <class T> const T& pick(const std::vector<T>& v) { return v[static_cast<size_t>(range(0, int(v.size()) - 1))]; }

private:
    std::uint64_t s_[4];
};

// Money at its columns' scale, rounded as the database stores it.
inline double money(double v) { return db::roundHalfAway(v, db::scale::money); }

struct Null {};
constexpr Null null{};

// One prepared INSERT; add() binds the values in column order and runs it.
class Insert {
public:
    Insert(sqlite3* db, const char* table, const std::vector<const char*>& columns);
    ~Insert();
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    template <class... Args> void add(const Args&... args)
    {
        if (sizeof...(Args) != columns_)
            countMismatch(sizeof...(Args));
        int i = 0;
        (bind(++i, args), ...);
        run();
    }

private:
    void bind(int i, Null);
    void bind(int i, int v) { bind(i, static_cast<long long>(v)); }
    void bind(int i, long long v);
    void bind(int i, double v);
    void bind(int i, const char* v);
    void bind(int i, const QString& v);
    void bind(int i, const QByteArray& v);
    // Out of line: inlined into a long argument list, GCC 12 takes an empty optional's value for read.
    void bind(int i, const std::optional<int>& v);
    void bind(int i, const std::optional<double>& v);
    void bind(int i, const std::optional<QString>& v);
    void run();
    [[noreturn]] void countMismatch(size_t given) const;

    sqlite3* db_;
    size_t columns_;
    sqlite3_stmt* stmt_ = nullptr;
};

struct Company {
    int code;
    QString name;
    QString city;
    int headOffice;               // its own code, or the head company of a branch
    std::vector<int> warehouses;
    std::vector<int> deliveryPlaces;
    bool commitmentPerItem;       // EMPENHO_OBJETO_COMPRA_DIRETA = 'I'
    double weight;                // share of the orders
};

struct Material {
    int code;
    int family;
    QString unit;
    double price;
    double ipi;                   // percent
    char kind;                    // 'M' material, 'S' service, 'P' bought by size
    bool lots;
    bool directApplication;
    bool directPurchase;          // FORMA_COMPRA 'DI': the only kind the order screens accept
    std::vector<long long> products;     // size products (in size order) or lot packages
    std::vector<double> productFactors;  // material units per product unit
};

struct Supplier {
    int code;
    std::vector<int> materials;   // indexes into Context::materials
    double weight;
};

struct Context {
    sqlite3* db = nullptr;
    Rng rng{1};
    quint64 seed = 1;
    int scale = 1;
    double today = 0;             // day number of the reference date (midnight)
    std::function<void(int, const QString&)> progress;

    std::vector<Company> companies;
    std::vector<Material> materials;
    std::vector<Supplier> suppliers;   // [0] is the showcase supplier
    std::vector<int> carriers;         // SEQUENCIAL_TRANSPORTADORA of active carriers
    int inactiveCarrier = 0;
    std::vector<int> indexes;          // CODIGO_INDICE: [0] national, [1] dollar, [2] euro, [3] monthly, [4] no values
    std::vector<int> paymentForms;     // forms that inform a date
    std::vector<int> undatedPaymentForms;
    std::vector<int> commitments;      // active financial commitments
    std::vector<int> costObjects;
    std::vector<QString> buyers;       // database users that place orders

    void report(int percent, const QString& step) const
    {
        if (progress)
            progress(percent, step);
    }
};

// Companies, users, entities, suppliers, materials, indexes, accounts... (demo/DemoMasterData.cpp)
void buildMasterData(Context& ctx);
// Addresses of every e-mail type and stored texts for the notification composer (DemoNotifications.cpp)
void buildNotificationExtras(Context& ctx);
// Orders with their items, receipts, notes, schedules, lots, grades, distributions (DemoOrders.cpp)
void buildOrders(Context& ctx);
// Payment forms no order uses (DemoPaymentForms.cpp)
void buildPaymentForms(Context& ctx);
// Commitments and accounts that the distribution checks refuse for some users or companies (DemoDistribution.cpp)
void buildDistributionCases(Context& ctx);
// The companies' reminder levels (DemoReminders.cpp), and the reminders already sent, once orders exist
void buildReminderLevels(Context& ctx);
void buildReminderHistory(Context& ctx);

// Valid CNPJ text "12.345.678/0001-90" for a root of 8 digits and a branch number.
QString cnpj(int root, int branch);
// A small 24-bit BMP used as a company logo.
QByteArray logoBitmap(int width, int height, unsigned rgb);

} // namespace erpdb::demo
