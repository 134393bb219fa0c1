// Purchase orders of the demo database over the two years before the reference date, in every state the
// follow-up distinguishes, with their items, receipts, entry notes, schedules, lots, size grades and cost
// distributions. Supplier 1 gets a hand-made set of orders, one per state, for demonstrations and tests.
#include "erpdb/DemoCatalog.h"
#include "erpdb/DemoContext.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>

namespace erpdb::demo {

namespace {

// The fate sets each item's received quantity in writeItems, and through it whether writeReceipts
// has anything to put on a note. WrittenOff receives like Partial but also makes write produce a
// write-off date, user and reason. Unapproved items receive nothing in most fates, whatever is
// chosen here.
enum class Fate { Nothing, Partial, Full, Over, OverPending, WrittenOff };
// Random is resolved per order in writeReceipts. AllOc and AllOcPending both yield only
// divergences of origin OC; the difference is that a write-off closes the note for AllOc, while
// AllOcPending stays open. Mixed adds origins other than OC, so a write-off does not close it
// either.
enum class Divergence { Random, None, AllOc, Mixed, AllOcPending };

// The request for one order, filled in by the planners below and turned into rows by
// OrderWriter::write. Defaults mostly mean "let the random stream decide"; a set value forces the
// outcome. Dates are day numbers as read by dateOf.
struct Plan {
    int company = 1;
    int supplier = 0;                 // index into ctx.suppliers
    double emission = 0;
    // Without a value the column stays empty, no reprogramming is recorded, receipts are dated
    // around the original date instead, and a generated write-off counts from 30 days after
    // emission.
    std::optional<double> expected;   // current expected delivery
    double original = 0;
    Fate fate = Fate::Nothing;
    bool sent = true;
    int index = 1;
    // Each letter but 'P' sets a closing date; 'A' adds an acceptance date and 'R' a refusal date.
    // On a written-off order the stored situation becomes 'C', while the dates still follow the
    // letter given here.
    char redispatch = 0;              // 'P', 'F', 'A', 'R', 'C' or 0
    int unapproved = 0;               // 0 none, 1 one item, 2 all items
    int remark = 0;                   // 0 none, 1 short, 2 longer than 250 characters
    Divergence divergence = Divergence::Random;
    bool futureDeliveries = false;
    bool discounts = false;
    // A preference rather than a guarantee: if the supplier sells nothing of this family,
    // writeItems falls back to its whole range.
    int family = 0;                   // items of this family only (0: any the supplier sells)
    char freight = 0;                 // forced TIPO_FRETE
    // Three cases: -1 keeps whatever the freight type led to, 0 clears the carrier, and a positive
    // value replaces it even for freight types that draw none.
    int carrier = -1;                 // forced carrier (0: none)
    // Goes with Fate::WrittenOff. The date is copied for other fates too, but user and reason are
    // filled only for that one.
    std::optional<double> writeOff;   // forced write-off date
    // The cost rows themselves appear only if the order's company has commitmentPerItem set;
    // otherwise the first item is merely marked as direct and stripped of its percentages.
    bool splitCost = false;           // first item of direct application, split over exactly two commitments
    int minItems = 1;                 // at least this many items when the supplier sells that many materials
};

// Day 0 is 30 December 1899, so 45000 gives 15 March 2023. The conversion to an integer drops the
// time of day held in the fraction.
QDate dateOf(double day) { return QDate(1899, 12, 30).addDays(qint64(day)); }

// Writes complete orders, one per call of write, and owns all the numbering. The counters start
// from zero in memory and are not read from the database, so one instance has to serve the whole
// run; a second one would hand out the same keys again.
class OrderWriter {
public:
    // rng_ refers to the context's generator and is not a copy. When buildOrders assigns another
    // generator to ctx.rng, this writer draws from the new stream at once.
    explicit OrderWriter(Context& ctx) : ctx_(ctx), rng_(ctx.rng)
    {
        auto* db = ctx.db;
        // The add call in write supplies its values in exactly this column order. A column added
        // or moved here needs the same change there; the same holds for the other inserts and
        // their add calls.
        order_ = std::make_unique<Insert>(
            db, "ORVIK_MAT__ORDEM_COMPRA",
            std::vector<const char*>{
                "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "NUMERO_ORDEM", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR",
                "ANO_PROCESSO", "NUMERO_PROCESSO", "CODIGO_INDICE", "CODIGO_EMPENHO", "DATA_EMISSAO",
                "DATA_FATURAMENTO", "PREVISAO_ENTREGA", "PREVISAO_ENTREGA_ORIGINAL", "VENCIMENTO_CUSTO", "DESCONTO",
                "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6", "TIPO_FRETE", "FRETE",
                "LIMITE_FRETE_CIF", "SEQUENCIAL_TRANSPORTADORA", "SEQUENCIAL_LOCAL_ENTREGA", "OBSERVACAO",
                "OBSERVACAO_SIGILOSA", "OBSERVACAO_FOLLOWUP", "VALOR_TOTAL", "IPI", "DIRETA", "ENVIADA", "DATA_ENVIO",
                "DATA_BAIXA", "USUARIO_BAIXA", "JUSTIFICATIVA_BAIXA", "REDESPACHO", "SITUACAO_REDESPACHO",
                "DATA_FECHAMENTO_REDESPACHO", "DATA_ACEITE_REDESPACHO", "DATA_RECUSA_REDESPACHO", "ID_INTEGRACAO",
                "USUARIO", "DATA_CADASTRO"});
        item_ = std::make_unique<Insert>(
            db, "ORVIK_MAT__ITEM_COMPRA",
            std::vector<const char*>{
                "ID_ITEM_COMPRA", "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "CODIGO_MATERIAL", "QUANTIDADE",
                "QUANTIDADE_RECEBIDA", "VALOR_UNITARIO", "VALOR_TOTAL", "DESCONTO_PERCENTUAL", "DESCONTO_PROMOCIONAL",
                "DESCONTO_OUTROS", "VALOR_DESCONTO", "ACRESCIMO_PERCENTUAL", "PERCENTUAL_IPI", "FRETE", "APROVADO",
                "DATA_APROVACAO", "USUARIO", "APLICACAO_DIRETA", "CODIGO_OBJETO_CUSTO", "CODIGO_UNIDADE_MEDIDA",
                "TIPO_APLICACAO"});
        process_ = std::make_unique<Insert>(db, "ORVIK_MAT__PROCESSO_COMPRA",
                                            std::vector<const char*>{"ANO_PROCESSO", "NUMERO_PROCESSO", "CODIGO_EMPRESA",
                                                                     "DATA_ABERTURA", "DESCRICAO"});
        payment_ = std::make_unique<Insert>(db, "ORVIK_MAT__PAGAMENTO_ORDEM",
                                            std::vector<const char*>{"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA",
                                                                     "CODIGO_FORMA_PAGAMENTO", "DATA",
                                                                     "PERCENTUAL_PAGAMENTO"});
        note_ = std::make_unique<Insert>(
            db, "ORVIK_MAT__NOTA_ENTRADA",
            std::vector<const char*>{"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "NUMERO_NOTA",
                                     "SERIE", "DATA_EMISSAO", "DATA_ENTRADA", "VALOR_TOTAL", "SITUACAO",
                                     "DATA_VALIDACAO", "USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA",
                                     "JUSTIFICATIVA_BAIXA_DIVERGEN"});
        noteItem_ = std::make_unique<Insert>(db, "ORVIK_MAT__ITEM_NOTA_ENTRADA",
                                             std::vector<const char*>{"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIA",
                                                                      "ID_ITEM_COMPRA", "CODIGO_MATERIAL", "QUANTIDADE",
                                                                      "VALOR_UNITARIO"});
        divergence_ = std::make_unique<Insert>(
            db, "ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA",
            std::vector<const char*>{"ID_NOTA_ENTRADA_DIVERGENCIA", "SEQUENCIAL_NOTA_ENTRADA", "ORIGEM", "DESCRICAO",
                                     "CODIGO_MATERIAL", "DATA"});
        delivered_ = std::make_unique<Insert>(db, "ORVIK_MAT__ORDEM_COMPRA_ENTREGUE",
                                              std::vector<const char*>{"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA",
                                                                       "SEQUENCIAL_NOTA_ENTRADA"});
        // One table holds two kinds of row. TIPO 1 maps the columns T1 to T15 to product codes,
        // and TIPO 2 rows give the quantities for those same columns, so both must use the same
        // size order.
        grade_ = std::make_unique<Insert>(
            db, "ORVIK_MAT__ITEM_COMPRA_GRADE",
            std::vector<const char*>{"ID_ITEM_COMPRA_GRADE", "ID_ITEM_COMPRA", "TIPO", "T1", "T2", "T3", "T4", "T5",
                                     "T6", "T7", "T8", "T9", "T10", "T11", "T12", "T13", "T14", "T15", "DESTINO",
                                     "COMPLEMENTO", "VALOR_UNITARIO"});
        lot_ = std::make_unique<Insert>(db, "ORVIK_MAT__LOTE_VALIDADE",
                                        std::vector<const char*>{"ID_LOTE_VALIDADE", "ID_ITEM_COMPRA",
                                                                 "SEQUENCIAL_PRODUTO", "QUANTIDADE", "DOCUMENTO",
                                                                 "REFERENCIA", "DATA_VALIDADE"});
        cost_ = std::make_unique<Insert>(db, "ORVIK_MAT__ITEM_COMPRA_CUSTO",
                                         std::vector<const char*>{"ID_ITEM_COMPRA_CUSTO", "ID_ITEM_COMPRA",
                                                                  "CODIGO_OBJETO_CUSTO", "CODIGO_EMPENHO", "VALOR"});
        future_ = std::make_unique<Insert>(db, "ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA",
                                           std::vector<const char*>{"ID_ITEM_COMPRA_ENTREGA_FUTURA", "ID_ITEM_COMPRA",
                                                                    "QUANTIDADE", "DATA_ENTREGA"});
        move_ = std::make_unique<Insert>(db, "ORVIK_MAT__ORDEM_COMPRA_REPROGRAMACAO",
                                         std::vector<const char*>{"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "SEQUENCIA",
                                                                  "PREVISAO_ANTERIOR", "PREVISAO_NOVA"});
    }

    void write(const Plan& p);

private:
    // What writeItems hands on: write sums the totals and works out the IPI from the prices and
    // percentages, and writeReceipts uses the received quantity, price and material code.
    struct Item {
        long long id;
        // Points into ctx_.materials, so that vector must not be resized while an order is being
        // written.
        const Material* material;
        double qty, received, price, total;
        // All percentages except valueDisc, which is an amount. It goes into its own column and
        // takes no part in the calculation of total.
        double disc, promo, other, valueDisc, surcharge, ipi;
        bool approved;
        // With n sizes a line holds n + 2 entries: the quantities, the destination count at index
        // n and the line's own unit price at n + 1. The grade writing recovers n as size() - 2, so
        // appending another entry would shift every reader.
        std::vector<std::vector<double>> gradeLines; // per line: sizes then destination count at the back
    };

    // A quantity worth between about R$ 150 and R$ 25,000 at the material's price, in the steps buyers use.
    double quantityFor(const Material& m)
    {
        if (m.kind == 'S')
            return double(rng_.range(1, 3));
        // Drawing between the logarithms favours small purchases over large ones: the middle of
        // this range is about 1,936, where the middle of the plain range would be 12,575.
        const double worth = std::exp(rng_.between(std::log(150.0), std::log(25000.0)));
        // The floor of 0.01 keeps a material without a price from causing a division by zero.
        const double raw = worth / std::max(0.01, m.price);
        const QString& u = m.unit;
        double step = 1;
        if (u == QLatin1String("PC") || u == QLatin1String("UN"))
            step = raw > 1000 ? 100 : raw > 100 ? 25 : raw > 20 ? 5 : 1;
        else if (u == QLatin1String("M") || u == QLatin1String("KG") || u == QLatin1String("L"))
            step = raw > 100 ? 10 : raw > 20 ? 5 : 1;
        // For example, a worth of 5,500 at a price of 40 gives 137.5 pieces; the step is 25, 5.5
        // steps round to 6, and the quantity is 150. A raw 0.3 would round to zero, so the result
        // is raised to at least one step.
        return std::max(step, std::round(raw / step) * step);
    }

    void writeItems(const Plan& p, int year, int number, std::vector<Item>& items, int buyer);
    void writeReceipts(const Plan& p, int year, int number, const std::vector<Item>& items,
                       std::optional<double> writeOffDay, const QString& writeOffUser, const QString& reason);
    void writeSchedule(int year, int number, double emission);
    void writeMoves(const Plan& p, int year, int number);

    Context& ctx_;
    Rng& rng_;
    std::unique_ptr<Insert> order_, item_, process_, payment_, note_, noteItem_, divergence_, delivered_, grade_,
        lot_, cost_, future_, move_;
    // Order numbers restart at 1 every year and are shared by all companies, so year and number
    // together identify an order.
    std::map<int, int> numberByYear_;
    std::map<int, int> documentByCompany_;
    std::map<int, std::pair<int, int>> openProcess_;  // company -> (year, number) of the process in use
    // Counted per year across companies, unlike openProcess_, which keeps one process per company.
    std::map<int, int> processByYear_;
    long long itemId_ = 0, gradeId_ = 0, lotId_ = 0, costId_ = 0, futureId_ = 0, noteId_ = 0, divergenceId_ = 0;
    int integration_ = 5000000;
    // Keyed by supplier code, as each supplier numbers its own notes; with the 1000 added in
    // writeReceipts the first one is 1001.
    std::map<int, int> noteNumberBySupplier_;
};

// A long remark grows by whole phrases until it has at least 251 characters, which puts it past
// the limit the long case is meant to exceed. Each round adds at least the space, so the loop
// ends. The short case is a single phrase with no check of its length.
QString remarkText(Rng& rng, bool longOne)
{
    QString text = QString::fromUtf8(rng.pick(followUpRemarks()));
    while (longOne && text.size() <= 250)
        text += QLatin1Char(' ') + QString::fromUtf8(rng.pick(followUpRemarks()));
    return text;
}

// Writes one order with everything that hangs on it. The items come first because the header
// stores sums over them; moves, payment schedule and receipts follow. Every draw comes from one
// shared stream, so adding, removing or reordering a draw here changes all the data generated
// after it.
void OrderWriter::write(const Plan& p)
{
    const QDate emission = dateOf(p.emission);
    const int year = emission.year();
    // Numbers follow the order of calls, which is why buildOrders writes its orders by rising
    // emission date.
    const int number = ++numberByYear_[year];
    // Company codes are used as positions, so they must run from 1 without gaps in the order of
    // ctx_.companies. The plan's supplier, by contrast, is already an index and not a code.
    const Company& company = ctx_.companies[size_t(p.company - 1)];
    const Supplier& supplier = ctx_.suppliers[size_t(p.supplier)];
    const int buyer = rng_.range(0, int(ctx_.buyers.size()) - 1);

    // Purchase process: about half of the orders belong to one, several orders sharing it.
    std::optional<int> procYear, procNumber;
    if (rng_.chance(0.5)) {
        auto it = openProcess_.find(p.company);
        // A new process is opened when the company has none, when its current one belongs to
        // another year, or in 40 % of the remaining cases. That last draw is taken only if there
        // is a process that could be reused.
        if (it == openProcess_.end() || it->second.first != year || rng_.chance(0.4)) {
            const int n = ++processByYear_[year];
            process_->add(year, n, p.company, p.emission - rng_.range(3, 20),
                          QStringLiteral("Processo de compra %1/%2").arg(year).arg(n));
            openProcess_[p.company] = {year, n};
        }
        procYear = openProcess_[p.company].first;
        procNumber = openProcess_[p.company].second;
    }

    std::vector<Item> items;
    writeItems(p, year, number, items, buyer);

    // Header money: the items' sum after the six successive discounts, plus freight; IPI as the items'
    // value net of their discounts taken side by side.
    double sum = 0, ipi = 0;
    for (const auto& it : items) {
        sum += it.total;
        // Because the total compounds the discounts and this net value does not, the figure is
        // more than the pure tax. Ten units at 100 with 10 % and 2 % off and 5 % IPI total 926.10;
        // side by side the net is 880, so 46.10 is added, where 5 % of 882 would be 44.10. Any
        // surcharge ends up in it as well.
        ipi += it.total - (it.price - it.price * it.disc / 100 - it.price * it.other / 100 - it.price * it.promo / 100) * it.qty;
    }
    double discounts[6] = {0, 0, 0, 0, 0, 0};
    if (p.discounts || rng_.chance(0.08)) {
        discounts[0] = double(rng_.range(1, 5));
        if (rng_.chance(0.3))
            discounts[1] = 2;
    }
    double total = sum;
    // Each discount applies to what the previous one left: 5 % and then 2 % turn 1,000 into 950
    // and then 931, not 930.
    for (double d : discounts)
        total -= total * d / 100;

    char freight = p.freight;
    if (!freight) {
        // Half of the orders get 'C', 35 % 'F', 10 % 'A' and 5 % 'I'. A forced letter takes no
        // draw.
        const double f = rng_.uniform();
        freight = f < 0.5 ? 'C' : f < 0.85 ? 'F' : f < 0.95 ? 'A' : 'I';
    }
    std::optional<double> freightValue, limit;
    std::optional<int> carrier;
    // Only these two types carry a freight charge and draw a carrier; 'I' also gets a limit
    // between 1,000 and 5,000 in steps of 100. The others store a freight of zero rather than no
    // value.
    if (freight == 'F' || freight == 'I') {
        freightValue = money(rng_.between(40, 900));
        carrier = ctx_.carriers[size_t(rng_.range(0, int(ctx_.carriers.size()) - 1))];
        if (freight == 'I')
            limit = double(rng_.range(10, 50) * 100);
    } else {
        freightValue = 0.0;
    }
    if (p.carrier >= 0)
        carrier = p.carrier ? std::optional<int>(p.carrier) : std::nullopt;
    // Freight is added after the discounts, so they do not reduce it, and rounding happens once at
    // the end.
    total = money(total + freightValue.value_or(0));

    // Write-off and redispatch.
    std::optional<double> writeOff = p.writeOff;
    QString writeOffUser, reason;
    if (p.fate == Fate::WrittenOff) {
        if (!writeOff) {
            const double from = p.expected.value_or(p.emission + 30);
            // A generated write-off falls 5 to 90 days after the expected date but never after the
            // reference date: an order due 20 days ago with a draw of 50 is written off today.
            writeOff = std::min(ctx_.today, std::floor(from + rng_.range(5, 90)));
        }
        writeOffUser = ctx_.buyers[size_t(buyer)];
        reason = QString::fromUtf8(rng_.pick(writeOffReasons()));
    }
    std::optional<double> closing, accepted, refused;
    QString situation;
    if (p.redispatch) {
        // All redispatch dates hang on this one base, 5 to 20 days after emission, and each is
        // capped at today. On a recent order they may therefore fall on the same day.
        const double base = p.emission + rng_.range(5, 20);
        if (p.redispatch != 'P')
            closing = std::min(ctx_.today, base);
        if (p.redispatch == 'A')
            accepted = std::min(ctx_.today, base + 2);
        if (p.redispatch == 'R')
            refused = std::min(ctx_.today, base + 3);
        situation = QString(QLatin1Char(p.fate == Fate::WrittenOff ? 'C' : p.redispatch));
    }

    const int commitment = ctx_.commitments[size_t(rng_.range(0, int(ctx_.commitments.size()) - 1))];
    // Drawn even for orders that are not sent, so the sent flag does not shift the random
    // sequence.
    const double sentDay = p.emission + rng_.range(0, 2);
    // Random draws are taken one per statement: the order of evaluating call arguments is the compiler's.
    const double invoicing = p.emission + rng_.range(0, 3);
    const std::optional<double> costDue = rng_.chance(0.3) ? std::optional<double>(p.emission + 30) : std::nullopt;
    // Every company needs at least two delivery places, since one of the first two is picked
    // without checking.
    const int place = company.deliveryPlaces[size_t(rng_.range(0, 1))];
    const QString publicRemark = rng_.chance(0.1) ? QStringLiteral("Entregar em horário comercial, das 8h às 17h.") : QString();
    const QString secretRemark = rng_.chance(0.03) ? QStringLiteral("Preço negociado com a diretoria; não divulgar.") : QString();
    const QString followUp = p.remark ? remarkText(rng_, p.remark == 2) : QString();
    const int direct = rng_.chance(0.9) ? 1 : 0;
    const std::optional<int> integration = rng_.chance(0.15) ? std::optional<int>(++integration_) : std::nullopt;
    // The company code followed by a six-digit counter of its own: the 37th order of company 2
    // becomes 2000037.
    const QString document = QStringLiteral("%1%2").arg(p.company).arg(++documentByCompany_[p.company], 6, 10, QLatin1Char('0'));
    // The drawn commitment is stored in the header only for companies that do not assign
    // commitments per item; for the others the column stays empty and the cost rows of the items
    // name them.
    order_->add(year, number, document, p.company, supplier.code, procYear, procNumber, p.index,
                company.commitmentPerItem ? std::nullopt : std::optional<int>(commitment), p.emission, invoicing,
                p.expected, p.original, costDue, discounts[0], discounts[1], discounts[2], discounts[3], discounts[4],
                discounts[5], QString(QLatin1Char(freight)), freightValue, limit, carrier, place, publicRemark,
                secretRemark, followUp, total, ipi, direct, p.sent ? 1 : 0,
                p.sent ? std::optional<double>(sentDay) : std::nullopt, writeOff,
                writeOffUser.isEmpty() ? QString() : writeOffUser, reason.isEmpty() ? QString() : reason,
                p.redispatch ? 1 : 0, situation.isEmpty() ? QString() : situation, closing, accepted, refused,
                integration, ctx_.buyers[size_t(buyer)], p.emission);

    writeMoves(p, year, number);
    // About one order in eight is left without any payment schedule.
    if (rng_.chance(0.88))
        writeSchedule(year, number, p.emission);
    writeReceipts(p, year, number, items, writeOff, writeOffUser, reason);
}

// Chooses the materials, prices them, decides what has been received and writes each item with its
// size grades, lots, cost distribution and future deliveries. The supplier must sell at least one
// material: the start position and the modulo below need a pool that is not empty.
void OrderWriter::writeItems(const Plan& p, int year, int number, std::vector<Item>& items, int buyer)
{
    const Supplier& supplier = ctx_.suppliers[size_t(p.supplier)];
    std::vector<int> pool;
    for (int idx : supplier.materials)
        if (!p.family || ctx_.materials[size_t(idx)].family == p.family)
            pool.push_back(idx);
    if (pool.empty())
        pool = supplier.materials;
    // Three draws added together give 1 to 9 items, with the middle counts likelier than the
    // extremes.
    const int drawn = rng_.range(1, 3) + rng_.range(0, 3) + rng_.range(0, 3);
    const int wanted = std::min(int(pool.size()), std::max(p.minItems, drawn));
    // A partial start in the pool keeps the order's materials distinct.
    const int start = rng_.range(0, int(pool.size()) - 1);
    // The stride is 1 to 3 and always smaller than the pool (with two materials it can only be 1).
    // The second step therefore lands on another entry, which lets an order that asks for two
    // items get them.
    const int stride = pool.size() > 1 ? 1 + rng_.range(0, int(pool.size()) - 2) % 3 : 1;
    std::vector<int> chosen;
    // The limit on tries is needed because a stride sharing a factor with the pool size does not
    // reach every entry. With six materials and a stride of 3 only two are ever visited, so the
    // order ends up with fewer items than wanted instead of looping forever.
    for (int k = 0; chosen.size() < size_t(wanted) && k < int(pool.size()) * 3; ++k) {
        const int idx = pool[size_t(start + k * stride) % pool.size()];
        if (std::find(chosen.begin(), chosen.end(), idx) == chosen.end())
            chosen.push_back(idx);
    }
    const Company& company = ctx_.companies[size_t(p.company - 1)];
    const int unapprovedItem = p.unapproved == 1 ? rng_.range(0, int(chosen.size()) - 1) : -1;

    for (size_t k = 0; k < chosen.size(); ++k) {
        const Material& m = ctx_.materials[size_t(chosen[k])];
        Item it{};
        it.id = ++itemId_;
        it.material = &m;
        // With unapproved at 1 just the drawn position fails; with 2 neither condition can hold,
        // so every item does. In an order of a single item both settings come to the same.
        it.approved = p.unapproved == 0 || (p.unapproved == 1 && int(k) != unapprovedItem);
        it.price = m.price * rng_.between(0.9, 1.15);
        // Prices below 1 keep four decimals, since two would distort them: 0.03742 is stored as
        // 0.0374 and not 0.04.
        it.price = it.price >= 1 ? money(it.price) : std::round(it.price * 10000) / 10000;
        if (p.discounts || rng_.chance(0.25))
            it.disc = double(rng_.pick(std::vector<int>{2, 3, 5, 10}));
        if (p.discounts || rng_.chance(0.04))
            it.promo = double(rng_.range(1, 3));
        if (rng_.chance(0.03))
            it.other = 1.5;
        if (p.discounts || rng_.chance(0.04))
            it.valueDisc = money(rng_.between(1, 25));
        it.ipi = m.kind == 'S' ? 0 : m.ipi;
        if (m.kind == 'P') {
            // Size grade: one to three lines, each giving a quantity per size and one or two warehouses.
            const size_t sizes = std::min<size_t>(15, m.products.size());
            double qty = 0, value = 0;
            for (int l = rng_.range(1, 3); l > 0; --l) {
                std::vector<double> line(sizes);
                double sum = 0;
                for (auto& v : line)
                    sum += (v = double(rng_.range(0, 12)));
                // A line whose sizes all came out zero gets one unit in the first size, so every
                // line orders something and the quantity used as divisor below is positive.
                if (sum == 0)
                    sum = line[0] = 1;
                const double destinations = company.warehouses.size() > 1 && rng_.chance(0.4) ? 2 : 1;
                line.push_back(destinations);
                const double linePrice = money(it.price * rng_.between(0.95, 1.05));
                line.push_back(linePrice);
                // The sizes are ordered once per destination: 20 pieces for two warehouses count
                // as 40 in both the quantity and the value.
                qty += sum * destinations;
                value += linePrice * sum * destinations;
                it.gradeLines.push_back(std::move(line));
            }
            it.qty = qty;
            // The item's price becomes the average of the line prices weighted by quantity: 40
            // pieces at 10.00 and 10 at 11.00 give 510 / 50 = 10.20. It is not rounded, so that
            // price times quantity still matches the lines.
            if (qty > 0)
                it.price = value / qty;
        } else {
            if (rng_.chance(0.02))
                it.surcharge = 2;
            it.qty = quantityFor(m);
        }
        // The percentages are cleared after they were drawn, so this case uses up the random
        // stream like any other item.
        if (p.splitCost && k == 0) {
            // Plain price, so the distribution matches the total whichever way a screen figures it.
            it.disc = it.promo = it.other = it.valueDisc = it.surcharge = it.ipi = 0;
        }
        double unit = it.price;
        unit -= unit * it.disc / 100;
        unit -= unit * it.promo / 100;
        unit -= unit * it.other / 100;
        unit += unit * it.ipi / 100;
        // Discounts compound, then IPI is added, then the surcharge on top of the taxed price. A
        // price of 100 less 10 % and 2 % is 88.20, with 5 % IPI 92.61, and with a surcharge of 2 %
        // about 94.46 per unit.
        it.total = it.qty * (unit + unit * it.surcharge / 100);

        // Received quantity by the order's fate.
        switch (p.fate) {
        case Fate::Nothing:
            it.received = 0;
            break;
        case Fate::Full:
            it.received = it.qty;
            break;
        case Fate::Over:
            it.received = k == 0 ? std::ceil(it.qty * rng_.between(1.05, 1.3)) : it.qty;
            break;
        case Fate::OverPending:
            // For quantities of 10 this receives 12 of the first item, 5 of the second and all of
            // the rest, so the order shows an excess and a pending item together.
            it.received = k == 0 ? std::ceil(it.qty * 1.2) : (k == 1 ? std::floor(it.qty * 0.5) : it.qty);
            break;
        case Fate::Partial:
        case Fate::WrittenOff:
            // Rounding down can leave nothing received: a quantity of 1 always gives 0 here. If
            // that happens to all items, writeReceipts writes no note although the fate is
            // Partial.
            it.received = k == 0 ? std::floor(it.qty * rng_.between(0.2, 0.8))
                                 : (rng_.chance(0.5) ? it.qty : std::floor(it.qty * rng_.between(0, 0.6)));
            break;
        }
        // Placed after the switch so that it overrides the fate: an order planned as Full still
        // keeps its unapproved items pending.
        if (!it.approved)
            it.received = 0;
        if (p.fate == Fate::OverPending && chosen.size() == 1)
            it.received = std::floor(it.qty * 0.5); // a single item cannot be both; keep it pending

        // The family 6 draw is taken only when the material itself is not of direct application.
        // The result governs the cost object and the 'A' or 'E' in TIPO_APLICACAO, while
        // APLICACAO_DIRETA is stored from the material alone.
        const bool direct = m.directApplication || (m.family == 6 && rng_.chance(0.3)) || (p.splitCost && k == 0);
        const bool distributed = direct && company.commitmentPerItem;
        it.total = money(it.total); // stored at the column's scale, and the order's total adds up what is stored
        // Unapproved items get an empty approval flag and date rather than a 0. The value discount
        // is likewise left empty when there is none.
        item_->add(it.id, year, number, m.code, it.qty, it.received, it.price, it.total, it.disc, it.promo, it.other,
                   it.valueDisc > 0 ? std::optional<double>(it.valueDisc) : std::nullopt, it.surcharge, it.ipi, 0.0,
                   it.approved ? std::optional<int>(1) : std::nullopt,
                   it.approved ? std::optional<double>(p.emission) : std::nullopt, ctx_.buyers[size_t(buyer)],
                   m.directApplication ? 1 : 0,
                   direct ? std::optional<int>(ctx_.costObjects[size_t(it.id) % ctx_.costObjects.size()]) : std::nullopt,
                   m.unit, direct ? "A" : "E");

        if (m.kind == 'P') {
            // The size map first (product of each size column), then the quantity lines.
            std::vector<std::optional<double>> cols(15);
            // Columns beyond the material's sizes stay without a value instead of getting a zero.
            for (size_t s = 0; s < std::min<size_t>(15, m.products.size()); ++s)
                cols[s] = double(m.products[s]);
            grade_->add(++gradeId_, it.id, 1, cols[0], cols[1], cols[2], cols[3], cols[4], cols[5], cols[6], cols[7],
                        cols[8], cols[9], cols[10], cols[11], cols[12], cols[13], cols[14], "1", QString(), 0.0);
            for (const auto& line : it.gradeLines) {
                std::vector<std::optional<double>> q(15);
                const size_t sizes = line.size() - 2;
                for (size_t s = 0; s < sizes; ++s)
                    q[s] = line[s];
                const int w1 = company.warehouses[0];
                // A second warehouse can be read here because a count of 2 is drawn only for
                // companies that have more than one.
                const QString dest = line[sizes] > 1 ? QStringLiteral("%1,%2").arg(w1).arg(company.warehouses[1])
                                                     : QString::number(w1);
                grade_->add(++gradeId_, it.id, 2, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9], q[10],
                            q[11], q[12], q[13], q[14], dest, rng_.chance(0.3) ? QStringLiteral("Bordar logotipo") : QString(),
                            line[sizes + 1]);
            }
        } else if (m.lots && m.products.size() >= 2 && it.qty > 0) {
            // Lots add up to the item's quantity exactly: whole boxes of 12 plus loose units.
            const double boxes = std::floor(it.qty * rng_.between(0, 0.6) / 12);
            const double validity = p.emission + rng_.range(180, 720);
            if (boxes > 0) {
                const long long id = ++lotId_;
                lot_->add(id, it.id, m.products[1], boxes, QStringLiteral("L%1-%2").arg(year % 100).arg(id),
                          QStringLiteral("CX"), validity);
            }
            const long long id = ++lotId_;
            lot_->add(id, it.id, m.products[0], it.qty - boxes * 12, QStringLiteral("L%1-%2").arg(year % 100).arg(id),
                      QString(), validity + 30);
        }

        if (distributed) {
            // The distribution adds up to the item's total to the cent.
            const double whole = it.total;
            // Drawn even when the plan fixes the number of parts at two, so the random sequence
            // does not depend on splitCost.
            const int drawn = rng_.range(1, 3);
            const int parts = p.splitCost && k == 0 ? 2 : drawn;
            double left = whole;
            for (int k2 = 0; k2 < parts; ++k2) {
                // The last part takes what is left instead of its own share: 100.00 split into
                // 33.33 and 41.10 leaves 25.57. The earlier parts take 20 to 50 % each, and there
                // are at most two of them.
                const double v = k2 == parts - 1 ? money(left) : money(whole * rng_.between(0.2, 0.5));
                left -= v;
                cost_->add(++costId_, it.id, ctx_.costObjects[size_t(k2 + it.id) % ctx_.costObjects.size()],
                           ctx_.commitments[size_t(k2 + it.id) % ctx_.commitments.size()], v);
            }
        }

        const double pending = it.qty - it.received;
        // Over-received items have a negative pending quantity and are skipped, as are unapproved
        // items and written-off orders.
        if (p.fate != Fate::WrittenOff && pending > 0 && it.approved && (p.futureDeliveries || rng_.chance(0.04))) {
            // A pending 5 is announced as 2 and then 3. A pending 1 would give a first delivery of
            // 0, so only the second row is written. Both dates count from the reference date, so
            // they lie in the future however old the order is.
            const double first = std::floor(pending * 0.5);
            if (first > 0)
                future_->add(++futureId_, it.id, first, ctx_.today + rng_.range(3, 15));
            future_->add(++futureId_, it.id, pending - first, ctx_.today + rng_.range(16, 45));
        }
        items.push_back(std::move(it));
    }
}

// The record of an expected date moved from the first promise: every third such order was moved twice,
// through the day halfway. Decided by the order's number, so the random sequence of the rest is unchanged.
void OrderWriter::writeMoves(const Plan& p, int year, int number)
{
    // Dates are compared by whole day. An order without an expected date, or whose date is still
    // the first promise, has no move to record.
    if (!p.expected || std::floor(*p.expected) == std::floor(p.original))
        return;
    const double halfway = std::floor((p.original + *p.expected) / 2);
    int sequence = 0;
    double from = p.original;
    // Number 6 moved from day 100 to day 110 gets two rows, 100 to 105 and 105 to 110. If the
    // dates are one day apart the halfway day coincides with one end, and the single move is
    // written instead of one that goes nowhere.
    if (number % 3 == 0 && halfway != std::floor(p.original) && halfway != std::floor(*p.expected)) {
        move_->add(year, number, ++sequence, from, halfway);
        from = halfway;
    }
    move_->add(year, number, ++sequence, from, *p.expected);
}

void OrderWriter::writeSchedule(int year, int number, double emission)
{
    // One draw picks the kind of schedule: 45 % a single dated payment, 25 % three instalments, 15
    // % one payment without a date, 12 % half undated and half after 28 days, and 3 % an
    // incomplete schedule.
    const double r = rng_.uniform();
    if (r < 0.45) {
        const int form = ctx_.paymentForms[size_t(rng_.range(0, int(ctx_.paymentForms.size()) - 1))];
        payment_->add(year, number, form, emission + (form == 2 ? 28 : form == 3 ? 30 : 45), 100.0);
    } else if (r < 0.7) {
        payment_->add(year, number, 3, emission + 30, 33.33);
        payment_->add(year, number, 3, emission + 60, 33.33);
        // The extra hundredth brings the three instalments to exactly 100 %.
        payment_->add(year, number, 3, emission + 90, 33.34);
    } else if (r < 0.85) {
        // Needs at least three entries in undatedPaymentForms.
        payment_->add(year, number, ctx_.undatedPaymentForms[size_t(rng_.range(0, 2))], null, 100.0);
    } else if (r < 0.97) {
        payment_->add(year, number, 5, null, 50.0);
        payment_->add(year, number, 2, emission + 28, 50.0);
    } else {
        // Schedules that do not reach 100 % exist too; the order screen warns about them.
        payment_->add(year, number, 4, emission + 45, 60.0);
    }
}

// Turns the received quantities into one or two entry notes linked to the order, then adds
// divergences to the first. Over the notes, the parts of each item add up to its received
// quantity, so the order's items and its notes agree.
void OrderWriter::writeReceipts(const Plan& p, int year, int number, const std::vector<Item>& items,
                                std::optional<double> writeOffDay, const QString& writeOffUser, const QString& reason)
{
    bool any = false;
    for (const auto& it : items)
        any = any || it.received > 0;
    // Leaving before any draw means that orders without receipts use nothing from the random
    // stream here.
    if (!any)
        return;
    const Supplier& supplier = ctx_.suppliers[size_t(p.supplier)];
    const double due = p.expected.value_or(p.original);
    const int notes = rng_.chance(0.3) ? 2 : 1;
    Divergence kind = p.divergence;
    if (kind == Divergence::Random) {
        const double r = rng_.uniform();
        kind = r < 0.06 ? Divergence::AllOc : r < 0.1 ? Divergence::Mixed : Divergence::None;
    }
    for (int n = 0; n < notes; ++n) {
        const long long seq = ++noteId_;
        double entry = std::floor(due + rng_.range(-6, 12) + n * 7);
        // The upper limit keeps two notes on separate days, the first no later than two days
        // before today and the second no later than yesterday. The lower limit of two days after
        // emission is applied last and prevails if they conflict.
        entry = std::max(p.emission + 2, std::min(entry, ctx_.today - (notes - n)));
        double value = 0;
        int line = 0;
        for (const auto& it : items) {
            if (it.received <= 0)
                continue;
            // Of 7 received units the first of two notes takes 3 and the second 4; of a single
            // unit the first takes none and the item is left off that note.
            const double part = notes == 1 ? it.received
                                : n == 0    ? std::floor(it.received / 2)
                                            : it.received - std::floor(it.received / 2);
            if (part <= 0)
                continue;
            noteItem_->add(seq, ++line, it.id, it.material->code, part, it.price);
            value += part * it.price;
        }
        const bool divergent = n == 0 && kind != Divergence::None;
        // A write-off closes the divergences of a note whose every divergence comes from the order.
        const bool closedByWriteOff = divergent && kind == Divergence::AllOc && writeOffDay && !writeOffUser.isEmpty();
        // 'N' marks a note without divergence, 'A' one with divergences still open and 'F' one
        // closed by the write-off. In the last case the note also takes over the write-off's user,
        // date and reason.
        const QString situation = !divergent ? QStringLiteral("N") : closedByWriteOff ? QStringLiteral("F") : QStringLiteral("A");
        note_->add(seq, p.company, supplier.code, ++noteNumberBySupplier_[supplier.code] + 1000, "1", entry - 1, entry,
                   money(value), situation, entry, closedByWriteOff ? writeOffUser : QString(),
                   closedByWriteOff ? writeOffDay : std::nullopt, closedByWriteOff ? reason : QString());
        delivered_->add(year, number, seq);
        if (divergent) {
            // There is always a first item, because the check at the top found at least one with a
            // receipt. It is named whether or not it was itself received.
            const int code = items.front().material->code;
            divergence_->add(++divergenceId_, seq, "OC", "Preço unitário divergente da ordem de compra", code, entry);
            // The chance stands first so that it is drawn in every case; a plan that asks for a
            // particular divergence then gets both rows regardless of the result.
            if (rng_.chance(0.5) || p.divergence != Divergence::Random)
                divergence_->add(++divergenceId_, seq, "OC", "Quantidade recebida diferente da pedida", code, entry);
            // The NF row is written without a draw, so a mixed note always has at least one
            // divergence that does not come from the order.
            if (kind == Divergence::Mixed) {
                divergence_->add(++divergenceId_, seq, "NF", "CFOP da nota diferente do cadastrado", null, entry);
                if (rng_.chance(0.5))
                    divergence_->add(++divergenceId_, seq, "FI", "Vencimento divergente da condição de pagamento",
                                     null, entry);
            }
        }
    }
}

// The showcase supplier's orders: one of each state the follow-up tells apart, dated from the reference date.
std::vector<Plan> showcase(const Context& ctx)
{
    const double t = ctx.today;
    // Both offsets count from the reference date, not from each other: plan(-50, -20, ...) was
    // issued 50 days ago and was due 20 days ago. Without an expected date the original promise is
    // set 20 days after emission.
    auto plan = [&](double emission, std::optional<double> expected, Fate fate) {
        Plan p;
        p.supplier = 0;
        p.company = 1;
        p.emission = t + emission;
        p.expected = expected ? std::optional<double>(t + *expected) : std::nullopt;
        p.original = t + (expected ? *expected : emission + 20);
        p.fate = fate;
        return p;
    };
    std::vector<Plan> v;
    v.push_back(plan(-10, 10, Fate::Nothing));                       // open
    { auto p = plan(-20, 5, Fate::Partial); p.futureDeliveries = true; v.push_back(p); }
    { auto p = plan(-50, -20, Fate::Nothing); p.remark = 2; v.push_back(p); } // overdue, long remark
    { auto p = plan(-80, -45, Fate::Partial); p.discounts = true; v.push_back(p); }
    { auto p = plan(-100, -60, Fate::Full); p.divergence = Divergence::None; v.push_back(p); }
    v.push_back(plan(-120, -90, Fate::Over));                         // closed by over-delivery
    { auto p = plan(-70, -40, Fate::OverPending); p.minItems = 2; v.push_back(p); } // over-delivered, still pending
    { auto p = plan(-150, -120, Fate::WrittenOff); p.divergence = Divergence::AllOc; p.remark = 1; v.push_back(p); }
    { auto p = plan(-60, -30, Fate::Partial); p.divergence = Divergence::Mixed; v.push_back(p); }
    { auto p = plan(-40, -15, Fate::Partial); p.divergence = Divergence::AllOcPending; v.push_back(p); }
    { auto p = plan(-30, -5, Fate::Nothing); p.unapproved = 1; v.push_back(p); }
    { auto p = plan(-25, 3, Fate::Nothing); p.unapproved = 2; v.push_back(p); }
    { auto p = plan(-3, 20, Fate::Nothing); p.sent = false; v.push_back(p); }
    const char situations[] = {'P', 'F', 'A', 'R'};
    // The four situations come out as P (issued 90 days ago, due 20 days ago, nothing received), F
    // (75 and 12, partial), A (60 and 4, nothing) and R (45 days ago, due in 4 days, partial).
    for (int k = 0; k < 4; ++k) {
        auto p = plan(-90 + k * 15, -20 + k * 8, k % 2 ? Fate::Partial : Fate::Nothing);
        p.redispatch = situations[k];
        v.push_back(p);
    }
    { auto p = plan(-200, -170, Fate::WrittenOff); p.redispatch = 'F'; p.writeOff = t - 100; v.push_back(p); }
    { auto p = plan(-35, 15, Fate::Nothing); p.index = 2; v.push_back(p); }
    { auto p = plan(-45, -10, Fate::Partial); p.index = 5; v.push_back(p); }
    v.push_back(plan(-12, std::nullopt, Fate::Nothing));             // no expected date
    { auto p = plan(-33, -3, Fate::Partial); p.family = 9; v.push_back(p); } // size grade
    { auto p = plan(-140, -110, Fate::Full); p.family = 4; v.push_back(p); } // lots
    { auto p = plan(-55, -25, Fate::Partial); p.family = 8; p.futureDeliveries = true; v.push_back(p); }
    v.push_back(plan(-400, -380, Fate::Partial));                    // outside the default period
    { auto p = plan(-15, 12, Fate::Nothing); p.freight = 'C'; p.carrier = ctx.carriers.front(); v.push_back(p); }
    { auto p = plan(-18, 9, Fate::Nothing); p.freight = 'F'; p.carrier = ctx.inactiveCarrier; v.push_back(p); }
    { auto p = plan(-22, 6, Fate::Nothing); p.freight = 'I'; p.discounts = true; v.push_back(p); }
    { auto p = plan(-160, -130, Fate::Full); p.index = 3; v.push_back(p); }
    { auto p = plan(-28, -8, Fate::Nothing); p.company = 4; p.supplier = 1; v.push_back(p); } // a branch's order
    { auto p = plan(-26, -6, Fate::Partial); p.company = 2; p.supplier = 2; v.push_back(p); } // another company
    // buildOrders walks this list with a single cursor while its own dates rise, so an entry out
    // of place would hold back those behind it. The stable sort keeps orders of the same day in
    // the sequence listed above.
    std::stable_sort(v.begin(), v.end(), [](const Plan& a, const Plan& b) { return a.emission < b.emission; });
    return v;
}

// Showcases that must hold whatever the reference date and whatever the random orders happened to be:
// written after every other order, with a random stream of their own, so adding one changes nothing else.
std::vector<Plan> guaranteed(const Context& ctx)
{
    const double t = ctx.today;
    // Unlike the helper in showcase this one takes the company and the supplier index, and always
    // sets an expected date equal to the original, so writeMoves records nothing for these orders.
    auto plan = [&](int company, int supplier, double emission, double expected, Fate fate) {
        Plan p;
        p.company = company;
        p.supplier = supplier;
        p.emission = t + emission;
        p.expected = t + expected;
        p.original = t + expected;
        p.fate = fate;
        return p;
    };
    std::vector<Plan> v;
    // Open, of the company that distributes costs per item, recent enough for the detail's default period.
    { auto p = plan(2, 2, -14, 16, Fate::Nothing); p.splitCost = true; v.push_back(p); }
    // Pending, of the company whose mail server asks a password: the pending-orders e-mail to show.
    v.push_back(plan(3, 3, -9, 21, Fate::Nothing));
    // Written off yesterday: a period still open for accounting, so it can be reversed.
    { auto p = plan(1, 0, -40, -10, Fate::WrittenOff); p.writeOff = t - 1; p.divergence = Divergence::None; v.push_back(p); }
    return v;
}

Fate bulkFate(Rng& rng, double delay)
{
    // The delay is in days past the expected date, negative while the order is not yet due. Orders
    // more than 30 days late are mostly received or written off, those up to 30 days late are
    // mixed, and those not yet due are mostly untouched and never written off. One draw is taken
    // whichever table applies.
    const double r = rng.uniform();
    if (delay > 30)
        return r < 0.66 ? Fate::Full : r < 0.72 ? Fate::Over : r < 0.74 ? Fate::OverPending
             : r < 0.86 ? Fate::WrittenOff : r < 0.93 ? Fate::Partial : Fate::Nothing;
    if (delay > 0)
        return r < 0.35 ? Fate::Full : r < 0.6 ? Fate::Partial : r < 0.95 ? Fate::Nothing
             : r < 0.98 ? Fate::WrittenOff : Fate::Over;
    return r < 0.8 ? Fate::Nothing : r < 0.92 ? Fate::Partial : r < 0.98 ? Fate::Full : Fate::Over;
}

void notifications(Context& ctx)
{
    Insert n(ctx.db, "ORVIK__NOTIFICACAO",
             {"ID_NOTIFICACAO", "ID_PROCESSO_NOTIFICACAO", "DATA_CRIACAO", "USUARIO_CRIACAO", "TIPO", "REMETENTE",
              "DESTINATARIO", "ASSUNTO", "MENSAGEM", "ENVIADO", "DATA_ENVIO", "TABELA", "CHAVE", "CODIGO_EMPRESA"});
    // Identifiers are the loop counter itself, from 1, so the table must not already hold them.
    for (int k = 1; k <= 10 * ctx.scale; ++k) {
        const double day = ctx.today - ctx.rng.range(0, 120) + ctx.rng.between(0.3, 0.7);
        // Messages from the last day remain unsent; older ones get a sending time about a quarter
        // of an hour after their creation.
        const bool sent = day < ctx.today - 1;
        n.add(k, 2, day, "COMPRADOR", "E", "compras@valeconfeccoes.com.br",
              QStringLiteral("vendas@fornecedor%1.com.br").arg(k), "Pendências de entrega",
              "Prezado fornecedor, segue a relação das ordens de compra pendentes.", sent ? 1 : 0,
              sent ? std::optional<double>(day + 0.01) : std::nullopt, "ORVIK_MAT.PROCESSO_COMPRA",
              int(k % std::max<size_t>(1, ctx.suppliers.size())) + 1, 1);
    }
}

} // namespace

// Merges the showcase orders by date into a bulk of random ones, then adds the guaranteed orders
// from a separate random stream and finally the notifications.
void buildOrders(Context& ctx)
{
    OrderWriter writer(ctx);
    Rng& rng = ctx.rng;

    std::vector<double> cumulative;
    double acc = 0;
    // Starts at 1 because index 0 is the showcase supplier, which gets only planned orders. At
    // least one more supplier is needed for the draw to have something to choose from.
    for (size_t s = 1; s < ctx.suppliers.size(); ++s)
        cumulative.push_back(acc += ctx.suppliers[s].weight);
    auto pickSupplier = [&] {
        const double r = rng.uniform() * acc;
        // With weights 2, 1 and 1 the running sums are 2, 3 and 4; a draw of 2.5 finds position 1,
        // and the added 1 makes up for the supplier left out, giving index 2.
        return int(std::lower_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin()) + 1;
    };
    auto pickCompany = [&] {
        double r = rng.uniform();
        for (const auto& c : ctx.companies)
            if ((r -= c.weight) < 0)
                return c.code;
        // Reached only if the weights add up to less than the number drawn, for instance through
        // rounding.
        return ctx.companies.back().code;
    };

    const std::vector<Plan> special = showcase(ctx);
    size_t nextSpecial = 0;
    const int total = 2000 * ctx.scale;
    const double first = ctx.today - 730;
    for (int i = 0; i < total; ++i) {
        Plan p;
        // Spreads the orders evenly over the 730 days: with 2,000 of them, number 1,000 falls 365
        // days after the start. The dates never go backwards, which the merge below relies on.
        p.emission = std::floor(first + double(i) * 730.0 / total);
        // Planned orders are written as soon as the bulk reaches their day, so order numbers keep
        // rising with the emission date.
        while (nextSpecial < special.size() && special[nextSpecial].emission <= p.emission)
            writer.write(special[nextSpecial++]);
        p.company = pickCompany();
        p.supplier = pickSupplier();
        p.original = p.emission + rng.range(7, 60);
        p.expected = p.original;
        if (rng.chance(0.2))
            p.expected = p.original + rng.range(-5, 25);
        const double r = rng.uniform();
        p.index = r < 0.88 ? 1 : r < 0.95 ? 2 : r < 0.98 ? 3 : r < 0.99 ? 4 : 5;
        // About a quarter of the orders from the last 20 days are not yet sent, but only one in
        // 200 of the older ones.
        p.sent = !(p.emission > ctx.today - 20 ? rng.chance(0.25) : rng.chance(0.005));
        // Must come before the expected date may be removed below, because the delay is computed
        // from it. An unsent order cannot have receipts, so it gets Nothing without a draw.
        p.fate = p.sent ? bulkFate(rng, ctx.today - *p.expected) : Fate::Nothing;
        if (rng.chance(0.01))
            p.expected.reset();
        if (rng.chance(0.04))
            p.redispatch = "PFAR"[rng.range(0, 3)];
        const double u = rng.uniform();
        p.unapproved = u < 0.02 ? 1 : u < 0.03 ? 2 : 0;
        const double m = rng.uniform();
        p.remark = m < 0.1 ? 1 : m < 0.13 ? 2 : 0;
        writer.write(p);
        // Reports about forty times, moving from 8 % to just below 88 %. The maximum avoids a
        // modulo by zero when there are fewer than forty orders.
        if (i % std::max(1, total / 40) == 0)
            ctx.report(8 + int(80.0 * i / total), QStringLiteral("Ordens de compra"));
    }
    // Writes any planned orders whose day the loop did not reach, so none is lost.
    while (nextSpecial < special.size())
        writer.write(special[nextSpecial++]);
    // The writer draws through ctx.rng, so replacing that object redirects it. The saved copy is
    // put back afterwards, which makes the notifications independent of how many guaranteed orders
    // there are.
    const Rng kept = ctx.rng;
    // Derived from the seed, so the same seed reproduces these orders while their stream starts
    // from a different value than the main one.
    ctx.rng = Rng(ctx.seed ^ 0x5eedc0de5eedc0deULL);
    for (const Plan& p : guaranteed(ctx))
        writer.write(p);
    ctx.rng = kept;
    notifications(ctx);
}

} // namespace erpdb::demo
