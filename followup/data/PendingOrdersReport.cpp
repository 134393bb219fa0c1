/*
 * Builds the two pending-orders layouts as report objects and adapts an open query so that they
 * can read it. Column tables drive the work: one table places the titles, the row texts and the
 * sums of a layout, so the three stay aligned. A builder first calls frame, which sets up the page
 * with its header and footer, then adds the groups from company inward and fills their footers
 * with totals. The logo and the situation boxes are looked up by element name in the finished
 * report, so those setters run after a builder and before printing.
 */
#include "followup/data/PendingOrdersReport.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include <QImage>

namespace followup {

namespace {

using report::Band;
using report::Calc;
using report::Font;
using report::Group;
using report::Report;

// The values are those of Qt's AlignLeft, AlignRight and AlignHCenter, held as plain ints to suit
// Column::alignment.
constexpr int kLeft = 0x0001, kRight = 0x0002, kCenter = 0x0004;
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kWhole = QStringLiteral("#,0");

// One printed column of a layout. In both tables the last column ends at the printable width: 220
// + 64.3 = 284.3 and 266 + 18.3 = 284.3, which is a landscape A4 sheet of 297 mm less two margins
// of 6.35. A column made wider must therefore take its room from its neighbours.
struct Column {
    const char* caption;
    // Also becomes the name of the detail element, which the builders use to find it again; a
    // field renamed in the table must be renamed in those lookups too.
    const char* field;
    double left;
    double width;
    int alignment;
    const char* format;
    // A summed column gets a total in the footers and the summary, printed with kMoney whatever
    // its own format is. Unit prices stay out, since adding the prices of different items gives no
    // meaningful figure.
    bool summed;
};

// Synthetic: one line per order, 7 pt.
const Column kSynthetic[] = {
    {"Empresa", "CODIGO_EMPRESA", 0, 11, kRight, "0", false},
    {"O. Compra", "ORDEM_COMPRA", 13, 20, kLeft, "", false},
    {"Emissão", "DATA_EMISSAO", 35, 15, kLeft, "", false},
    {"Processo Compra", "PROCESSO_COMPRA", 52, 22, kLeft, "", false},
    {"Original", "PREVISAO_ENTREGA_ORIGINAL", 76, 16, kLeft, "", false},
    {"Atual", "PREVISAO_ENTREGA", 93, 16, kLeft, "", false},
    {"Atraso", "ATRASO", 110, 11, kRight, "#,0", false},
    {"Vlt. Total", "VALOR_TOTAL", 123, 24, kRight, "#,0.00;-#,0.00", true},
    {"Vlr. Pendente", "VALOR_PENDENTE", 149, 24, kRight, "#,0.00;-#,0.00", true},
    {"Qtde Recebida", "QUANTIDADE_RECEBIDA", 175, 20, kRight, "#,0.00;-#,0.00", true},
    {"Qtde Pendente", "QUANTIDADE_PENDENTE", 197, 20, kRight, "#,0.00;-#,0.00", true},
    {"Observação", "OBSERVACAO_FOLLOWUP", 220, 64.3, kLeft, "", false},
};
// Where the synthetic totals count the orders: under "Atual".
const Column& kCountColumn = kSynthetic[5];

// Analytic: one line per pending item line, 8 pt.
const Column kAnalytic[] = {
    {"Empresa", "CODIGO_EMPRESA", 0, 11, kRight, "0", false},
    {"O. Compra", "ORDEM_COMPRA", 13, 19, kLeft, "", false},
    {"Emissão", "DATA_EMISSAO", 34, 16, kLeft, "", false},
    {"Prev. Entrega", "PREVISAO_ENTREGA", 52, 18, kLeft, "", false},
    {"Material", "MATERIAL", 72, 62, kLeft, "", false},
    {"Qtde", "QUANTIDADE", 136, 17, kRight, "#,0.00;-#,0.00", true},
    {"Und", "UNIDADE_MEDIDA", 155, 8, kLeft, "", false},
    {"Recebido", "QUANTIDADE_RECEBIDA", 164, 17, kRight, "#,0.00;-#,0.00", true},
    {"Unit.", "VALOR_UNITARIO", 183, 21, kRight, "#,0.000000", false},
    {"Valor IPI", "VALOR_IPI", 206, 17, kRight, "#,0.00;-#,0.00", true},
    {"Total", "TOTAL", 225, 19, kRight, "#,0.00;-#,0.00", true},
    {"Unit. Indice", "UNITARIO_INDICE", 246, 18, kRight, "#,0.00;-#,0.00", false},
    {"Total Indice", "TOTAL_INDICE", 266, 18.3, kRight, "#,0.00;-#,0.00", true},
};

Font font(double points, bool bold = false, bool italic = false)
{
    Font f;
    f.pointSize = points;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// The captions are narrow literals with accents, such as "Emissão", so they are decoded as UTF-8;
// read as Latin-1, one accented letter would print as two wrong characters.
QString text(const char* s) { return QString::fromUtf8(s); }

void frame(Report& r, const QString& title)
{
    r.title = QStringLiteral("Relação de Ordens de Compra Pendentes");
    r.page.orientation = report::Orientation::Landscape;
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = 6.35;
    // The width depends on the orientation and margins, so it is read after they are set. The
    // builders likewise ask for it only after calling frame.
    const double w = r.page.printableWidth();

    Band& h = r.pageHeader;
    h.height = 27;
    auto& logo = h.add<report::Image>({0, 0, 45, 16});
    logo.name = QStringLiteral("ppLogo");
    logo.stretch = true;
    auto& t = h.addLabel({60, 2, w - 60, 8}, title, font(16, true), kRight);
    t.name = QStringLiteral("ppTitulo");
    h.addLine(0, 17, w);
    const Font small = font(7, false, true);
    h.addLabel({0, 18.5, 15, 3.5}, QStringLiteral("Empresa:"), small);
    // CABECALHO_EMPRESA and FORNECEDOR here, and USUARIO in the footer, come from the report's
    // rows, so the statement must return them beside the fields of the column tables.
    h.addText({15, 18.5, 150, 3.5}, QStringLiteral("CABECALHO_EMPRESA"), {}, small);
    h.addLabel({0, 22.5, 15, 3.5}, QStringLiteral("Fornecedor:"), small);
    h.addText({15, 22.5, 150, 3.5}, QStringLiteral("FORNECEDOR"), {}, small);
    const struct {
        const char* name;
        const char* caption;
        double left;
    } boxes[] = {{"ckVencidas", "Vencidas", w - 78}, {"ckAbertas", "Abertas", w - 52}, {"ckAmbas", "Ambas", w - 26}};
    // The boxes stand 26 apart, counted from the right edge: at a width of 284.3 they start at
    // 206.3, 232.3 and 258.3. A caption begins 4 after its box and is 20 wide, which leaves a gap
    // of 2 before the next box.
    for (const auto& b : boxes) {
        auto& box = h.add<report::CheckBox>({b.left, 19.5, 3, 3});
        box.name = text(b.name);
        h.addLabel({b.left + 4, 19.2, 20, 3.5}, text(b.caption), font(8));
    }

    Band& f = r.pageFooter;
    f.height = 6;
    f.addLine(0, 0.5, w);
    const Font foot = font(7);
    f.addLabel({0, 1.5, 60, 4}, QStringLiteral("ORVIK - Follow-Up de Compras"), foot);
    f.addText({70, 1.5, 50, 4}, QStringLiteral("USUARIO"), {}, foot);
    auto& when = f.add<report::SysData>({150, 1.5, 50, 4});
    when.what = report::SysData::What::DateTime;
    when.format = QStringLiteral("dd/mm/yyyy hh:nn");
    when.prefix = QStringLiteral("Emissão: ");
    when.font = foot;
    auto& page = f.add<report::SysData>({w - 30, 1.5, 30, 4});
    page.what = report::SysData::What::PageNumber;
    page.prefix = QStringLiteral("Pag.: ");
    page.font = foot;
    page.alignment = kRight;
}

// Takes 5 of the band's height below top: a rule, the captions, and a second rule. The band must
// leave that room, as in the synthetic header, where 5.3 + 5 = 10.3 fits in 11.
void titles(Band& b, double top, const Column* begin, const Column* end, const Font& f, double width)
{
    b.addLine(0, top, width);
    for (const Column* c = begin; c != end; ++c)
        b.addLabel({c->left, top + 0.8, c->width, 3.5}, text(c->caption), f, c->alignment);
    b.addLine(0, top + 5, width);
}

// The texts take their height from the band, so the caller sets the band's height first: a detail
// of 3.6 gives texts of 3.3.
void details(Band& b, const Column* begin, const Column* end, const Font& f)
{
    for (const Column* c = begin; c != end; ++c) {
        auto& t = b.addText({c->left, 0.3, c->width, b.height - 0.3}, text(c->field), text(c->format), f, c->alignment);
        t.name = text(c->field);
    }
}

// The sums of the summed columns (and the order count, when countColumn is set) reset by `group`
// (null: once per report).
void totals(Band& b, const Column* begin, const Column* end, const Font& f, Group* group,
            const Column* countColumn = nullptr)
{
    // The suffix keeps names apart where one column is summed at several levels:
    // Soma_VALOR_TOTAL_Fornecedor, Soma_VALOR_TOTAL_Situacao and, without a group,
    // Soma_VALOR_TOTAL_Relatorio.
    const QString suffix = group ? group->name : QStringLiteral("Relatorio");
    for (const Column* c = begin; c != end; ++c) {
        if (!c->summed)
            continue;
        auto& s = b.add<Calc>({c->left, 0.8, c->width, 3.5});
        s.function = Calc::Function::Sum;
        s.field = text(c->field);
        s.displayFormat = kMoney;
        s.resetGroup = group;
        s.font = f;
        s.alignment = kRight;
        s.name = QStringLiteral("Soma_%1_%2").arg(s.field, suffix);
    }
    // Only the synthetic layout asks for the count. A row of the analytic layout is an item line,
    // so counting there would give lines and not orders.
    if (countColumn) {
        auto& n = b.add<Calc>({countColumn->left, 0.8, countColumn->width, 3.5});
        n.function = Calc::Function::Count;
        n.field = text(countColumn->field);
        n.displayFormat = kWhole;
        n.resetGroup = group;
        n.font = f;
        n.alignment = kRight;
        n.name = QStringLiteral("Conta_%1").arg(suffix);
    }
}

// Returns the group so that the caller can add the totals to its footer. Those totals keep a
// pointer to the group as their reset point, so it has to stay at the same address while further
// groups are added.
Group& supplierGroup(Report& r, const Font& bold)
{
    Group& g = r.addGroup(QStringLiteral("Fornecedor"), QStringLiteral("NOME_FORNECEDOR"));
    g.keepTogether = true;
    g.header.height = 5;
    g.header.addLabel({0, 0.8, 17, 3.8}, QStringLiteral("Fornecedor:"), bold);
    g.header.addText({19, 0.8, 160, 3.8}, QStringLiteral("NOME_FORNECEDOR"), {}, bold);
    g.footer.height = 5;
    g.footer.addLabel({35, 0.8, 40, 3.5}, QStringLiteral("Total Fornecedor"), bold);
    return g;
}

// The footer repeats the situation right after the label, which ends at 35 + 9 = 44, so the two
// read as one phrase beside the sums.
Group& situationGroup(Report& r, const Font& bold)
{
    Group& g = r.addGroup(QStringLiteral("Situacao"), QStringLiteral("SITUACAO"));
    g.keepTogether = true;
    g.header.height = 5.5;
    g.header.addLine(0, 0.3, r.page.printableWidth());
    g.header.addText({0, 1.2, 40, 3.8}, QStringLiteral("SITUACAO"), {}, bold);
    g.footer.height = 5;
    g.footer.addLabel({35, 0.8, 9, 3.5}, QStringLiteral("Total"), bold);
    g.footer.addText({44, 0.8, 30, 3.5}, QStringLiteral("SITUACAO"), {}, bold);
    return g;
}

void summary(Report& r, const Font& bold)
{
    r.summary.height = 6;
    r.summary.addLine(0, 0.3, r.page.printableWidth());
    r.summary.addLabel({35, 1.3, 30, 3.5}, QStringLiteral("Total"), bold);
}

} // namespace

// The groups nest as company, supplier and situation. Nothing here sorts the rows, so the
// statement has to deliver them in that order, or a group would break and be totalled more than
// once.
std::unique_ptr<Report> buildSyntheticReport()
{
    auto r = std::make_unique<Report>(QStringLiteral("ppRelSintetico"));
    frame(*r, QStringLiteral("Relação de Ordens de Compra Vencida/Abertas (Sintético)"));
    const double w = r->page.printableWidth();
    const Column* begin = std::begin(kSynthetic);
    const Column* end = std::end(kSynthetic);
    const Font bold = font(7, true);

    Group& company = r->addGroup(QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA"));
    company.keepTogether = true;
    company.reprintHeader = true;   // the column titles head every page
    company.header.height = 11;
    const Column& original = kSynthetic[4];
    // The shaded box spans the two delivery-date columns under one shared caption. It starts at 76
    // and ends at 93 + 16 = 109, so it is 33 wide, and it stays above the title rule at 5.3.
    auto& box = company.header.add<report::Shape>({original.left, 0.5, kCountColumn.left + kCountColumn.width - original.left, 4.3});
    box.brush = QColor(224, 224, 224);
    company.header.addLabel({original.left, 0.8, box.geometry.width(), 3.5}, QStringLiteral("Prev. Entrega"), bold, kCenter);
    titles(company.header, 5.3, begin, end, bold, w);
    company.header.height = 11;

    Group& supplier = supplierGroup(*r, font(8, true));
    totals(supplier.footer, begin, end, bold, &supplier, &kCountColumn);
    Group& situation = situationGroup(*r, bold);
    totals(situation.footer, begin, end, bold, &situation, &kCountColumn);

    r->detail.height = 3.6;
    details(r->detail, begin, end, font(7));
    // The cast relies on details having created this element with addText. Wrapping and stretching
    // let a long remark run over several lines instead of being cut at the height of one row.
    if (auto* memo = static_cast<report::DBText*>(r->detail.find(QStringLiteral("OBSERVACAO_FOLLOWUP")))) {
        memo->wordWrap = true;
        memo->stretch = true;
    }

    summary(*r, bold);
    totals(r->summary, begin, end, bold, nullptr, &kCountColumn);
    // totals places its sums at 0.8, but the summary has a rule at the top and its label at 1.3.
    // Only the Calc elements are moved down to the label's line; the rule and the label stay put.
    for (auto& e : r->summary.elements)
        if (e->kind() == report::Element::Kind::Calc)
            e->geometry.moveTop(1.3);
    return r;
}

// Adds an order group inside the three groups of the synthetic layout, since an order can take
// several rows here. Rows of one order must therefore arrive together.
std::unique_ptr<Report> buildAnalyticReport()
{
    auto r = std::make_unique<Report>(QStringLiteral("ppRelAnalitico"));
    frame(*r, QStringLiteral("Relação de Ordem de Compra Vencida/Aberta (Analítico)"));
    const double w = r->page.printableWidth();
    const Column* begin = std::begin(kAnalytic);
    const Column* end = std::end(kAnalytic);
    const Font bold = font(8, true);

    Group& company = r->addGroup(QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA"));
    company.keepTogether = true;
    company.reprintHeader = true;   // the column titles head every page
    company.header.height = 6;
    titles(company.header, 0.3, begin, end, bold, w);

    Group& supplier = supplierGroup(*r, bold);
    totals(supplier.footer, begin, end, bold, &supplier);
    Group& situation = situationGroup(*r, bold);
    totals(situation.footer, begin, end, bold, &situation);

    Group& order = r->addGroup(QStringLiteral("Ordem"), QStringLiteral("ORDEM_COMPRA"));
    order.keepTogether = true;
    order.footer.height = 5;
    const Column& first = kAnalytic[5];
    // The rule starts at the quantity column, the first one summed, and runs to the right edge:
    // from 136 over 148.3 at a width of 284.3.
    order.footer.addLine(first.left, 0.3, w - first.left, 0.2);
    totals(order.footer, begin, end, font(8), &order);

    r->detail.height = 4;
    details(r->detail, begin, end, font(8));

    // Company, dates and order number only on an order's first line.
    auto firstLine = std::make_shared<bool>(true);
    order.header.beforePrint = [firstLine](Band&) { *firstLine = true; };
    r->detail.beforePrint = [firstLine](Band& b) {
        for (const char* field : {"CODIGO_EMPRESA", "ORDEM_COMPRA", "DATA_EMISSAO", "PREVISAO_ENTREGA"})
            if (report::Element* e = b.find(text(field)))
                e->visible = *firstLine;
        *firstLine = false;
    };

    summary(*r, bold);
    totals(r->summary, begin, end, bold, nullptr);
    for (auto& e : r->summary.elements)
        if (e->kind() == report::Element::Kind::Calc)
            e->geometry.moveTop(1.3);
    return r;
}

void setReportLogo(Report& r, const QImage& logo)
{
    if (auto* image = static_cast<report::Image*>(r.find(QStringLiteral("ppLogo"))))
        image->picture = logo;
}

// Remembers the result even when it is null, so an unknown name is also searched for only once.
// The pointers belong to the query's fields and are not refreshed here.
db::Field* ReportRows::find(const QString& field) const
{
    auto it = fields_.constFind(field);
    if (it == fields_.cend())
        it = fields_.insert(field, query()->findField(field));
    return *it;
}

// An unknown field ends in an error here, while displayFormat and fieldType answer with an empty
// format and Unknown.
QVariant ReportRows::value(const QString& field) const
{
    if (db::Field* f = find(field))
        return f->value();
    return query()->fieldByName(field).value();   // the access layer's error for an unknown field
}

QString ReportRows::displayFormat(const QString& field) const
{
    db::Field* f = find(field);
    return f ? f->displayFormat : QString();
}

db::FieldType ReportRows::fieldType(const QString& field) const
{
    db::Field* f = find(field);
    return f ? f->dataType() : db::FieldType::Unknown;
}

QImage companyLogo(double company)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT LOGOTIPO FROM ORVIK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.open();
    QImage logo;
    // A missing company, a NULL logo and bytes that do not decode all end in the same null image,
    // so callers need a single test.
    if (!q.eof() && !q.field(0).isNull())
        logo.loadFromData(q.field(0).asBytes());
    return logo;
}

void tickReportSituation(Report& r, ReportSituation situation)
{
    const struct {
        const char* name;
        ReportSituation value;
    } boxes[] = {{"ckVencidas", ReportSituation::Overdue}, {"ckAbertas", ReportSituation::Open},
                 {"ckAmbas", ReportSituation::Both}};
    // Sets false as well as true, so a second call on the same report moves the tick instead of
    // adding one.
    for (const auto& b : boxes)
        if (auto* box = static_cast<report::CheckBox*>(r.find(text(b.name))))
            box->checked = b.value == situation;
}

} // namespace followup
