// Master data of the demo database: companies, users, settings, indexes, accounts, materials, suppliers.
#include "erpdb/DemoCatalog.h"
#include "erpdb/DemoContext.h"
#include "erpdb/SchemaParts.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

namespace erpdb::demo {

namespace {

// Fills the reference tables of the demo database and, next to the rows, collects codes and
// records in the shared Context, from which later steps choose their references. buildMasterData
// runs the steps one after another, because several of them read lists that an earlier one has
// filled. Random values come from the one generator in ctx.rng, so adding, dropping or moving a
// draw changes the values drawn after it. Dates go into the tables as day counts held in doubles,
// converted by the two small helpers at the top.
double dayNumber(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }
// Day 0 is 30 December 1899, so 1 January 1900 is day 2. The cast drops a fraction of a day, which
// means a time of day doesn't survive the way back to QDate.
QDate dateOf(double day) { return QDate(1899, 12, 30).addDays(qint64(day)); }

// Makes two draws, first the three digits, then the last four, which are padded with zeros: area
// code 47 with 512 and 37 gives "(47) 3512-0037".
QString phone(Rng& rng, const char* ddd)
{
    return QStringLiteral("(%1) 3%2-%3")
        .arg(QLatin1String(ddd))
        .arg(rng.range(100, 999))
        .arg(rng.range(0, 9999), 4, 10, QLatin1Char('0'));
}

// Turns a display name into the plain form used for mail domains: "DCS Suprimentos" becomes
// "dcssuprimentos". Blanks and punctuation are dropped, not replaced.
QString slug(QString s)
{
    // Form D splits an accented letter into its base letter and a combining mark. The filter below
    // then drops just the mark, so "ç" ends as "c"; without this step the whole letter would be
    // lost.
    s = s.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    for (QChar c : s)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    return out;
}

// Writes the companies and puts a Company record for each into ctx.companies, in the order of the
// table below. The steps that loop over companies depend on that list being filled.
void companies(Context& ctx)
{
    // A company is a head office when head equals its own code; otherwise head names the company
    // it is a branch of. The int fields on the last line go unchanged into the mail columns, while
    // perItem and weight are only passed on to the Company record.
    struct Spec {
        int code;
        const char* name;
        const char* fantasy;
        const char* city;
        const char* uf;
        const char* ddd;
        int head;
        unsigned colour;
        bool perItem;
        double weight;
        const char* mailUser;
        int port, pop3, ssl, auth, remember;
    };
    // The weights add up to 1.0 (0.4 + 0.3 + 0.2 + 0.1). Company 4 repeats the colour, ports and
    // mail flags of its head office, company 1, so a change there has to be made twice.
    const Spec specs[] = {
        {1, "Confecções Vale do Itajaí Ltda", "Vale Confecções", "Blumenau", "SC", "47", 1, 0x1F4E79, false, 0.4,
         "compras@valeconfeccoes.com.br", 2525, 1110, 0, 1, 0},
        {2, "Metalúrgica Serra Gaúcha Ltda", "Serra Metal", "Caxias do Sul", "RS", "54", 2, 0x7F2A1D, true, 0.3,
         "suprimentos@serrametal.ind.br", 2526, 1111, 0, 0, 0},
        {3, "Distribuidora Paulista de Insumos Ltda", "DPI Insumos", "Campinas", "SP", "19", 3, 0x2E7D32, false,
         0.2, "compras@dpinsumos.com.br", 2527, 1112, 1, 1, 1},
        {4, "Confecções Vale do Itajaí Ltda - Filial Joinville", "Vale Confecções Joinville", "Joinville", "SC",
         "47", 1, 0x1F4E79, false, 0.1, "compras.jlle@valeconfeccoes.com.br", 2525, 1110, 0, 1, 0},
    };
    // The values given to add() are matched to these columns by position, so a new column needs
    // its value at the same place in the call below.
    Insert emp(ctx.db, "ORVIK_FIS__EMPRESA",
               {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CGC", "INSCRICAO_ESTADUAL", "ENDERECO", "NUMERO",
                "BAIRRO", "CIDADE", "UF", "CEP", "FONE", "LOGOTIPO", "E_MAIL_COMPRADOR", "SMTP", "PORTA", "POP3",
                "POSSUI_CONEXAO_SEGURA_SSL", "UTILIZA_AUTENTICACAO_SERVIDOR", "GRAVAR_SENHA_AUTENTICACAO",
                "SENHA_AUTENTICACAO"});
    Insert filial(ctx.db, "ORVIK_FIS__FILIAL", {"CODIGO_EMPRESA", "CODIGO_EMPRESA_FILIAL"});
    // No mail server unless one is configured for the demo (FOLLOWUP_DEMO_SMTP, e.g. "localhost"): a send then
    // says the server is missing instead of knocking on a port nobody listens on.
    const QString smtp = qEnvironmentVariable("FOLLOWUP_DEMO_SMTP").trimmed();
    for (const auto& s : specs) {
        // A branch shares its head office's number root and differs by the second argument of
        // cnpj: companies 1 and 4 both get 11234567, with 1 and 2 as that argument. Company 2 gets
        // 12469134.
        const int root = s.head == s.code ? 10000000 + s.code * 1234567 : 10000000 + s.head * 1234567;
        const QString street = QString::fromUtf8(ctx.rng.pick(streets()));
        const QString houseNumber = QString::number(ctx.rng.range(10, 3999));
        const QString fone = phone(ctx.rng, s.ddd);
        // The postal code is built from the company code, three digits wide: company 1 gets
        // 89111-000 and company 4 gets 89444-000. Company 3 is given an empty logo, so the demo
        // also has a company without a picture.
        emp.add(s.code, QString::fromUtf8(s.name), QString::fromUtf8(s.fantasy), cnpj(root, s.head == s.code ? 1 : 2),
                QString::number(250000000 + s.code * 7919), street, houseNumber, QStringLiteral("Distrito Industrial"),
                QString::fromUtf8(s.city), s.uf, QStringLiteral("89%1-000").arg(s.code * 111, 3, 10, QLatin1Char('0')),
                fone,
                s.code == 3 ? QByteArray() : logoBitmap(160, 48, s.colour), QString::fromUtf8(s.mailUser),
                smtp.isEmpty() ? std::optional<QString>() : std::optional<QString>(smtp), s.port, s.pop3, s.ssl, s.auth, s.remember, null);
        // With the table above this writes a single link, company 4 under company 1.
        if (s.head != s.code)
            filial.add(s.head, s.code);
        // The warehouse and delivery place lists start empty and are filled by
        // warehousesAndPlaces. The record is copied into ctx.companies, so later changes must be
        // made to the stored element and not to c.
        Company c{s.code, QString::fromUtf8(s.name), QString::fromUtf8(s.city), s.head, {}, {}, s.perItem, s.weight};
        ctx.companies.push_back(c);
    }
}

// The rows refer to each other by typed numbers: the texts name the notification processes 1 and
// 2, and the material parameters name the texts 1 and 2. Renumbering one of them means following
// it through this function.
void settings(Context& ctx)
{
    schema::exec(ctx.db, "INSERT INTO ORVIK__CONFIG_ORVIK (COMPRA_GRADE, UTILIZA_APROVACAO_ORDEM_COMPRA,"
                         " PLANO_CONTAS_UNIFICADO, NOME_SISTEMA) VALUES (1, 1, 0, 'ORVIK ERP')");
    schema::exec(ctx.db,
                 "INSERT INTO ORVIK__PROCESSO_NOTIFICACAO VALUES (1, 'Financeiro', 'financeiro@valeconfeccoes.com.br');"
                 "INSERT INTO ORVIK__PROCESSO_NOTIFICACAO VALUES (2, 'Compras', 'compras@valeconfeccoes.com.br');"
                 "INSERT INTO ORVIK__PROCESSO_NOTIFICACAO VALUES (3, 'Vendas', 'vendas@valeconfeccoes.com.br');");
    Insert text(ctx.db, "ORVIK__AUTO_TEXTO", {"ID_AUTO_TEXTO", "ID_PROCESSO_NOTIFICACAO", "ASSUNTO", "MENSAGEM"});
    // The names in angle brackets are stored as they stand; nothing in this function replaces them
    // with values.
    text.add(1, 2, "Pendências de entrega - <RAZAO_SOCIAL_EMPRESA>",
             QStringLiteral("Prezado(a) <RAZAO_SOCIAL_FORNECEDOR>,\n\nSegue em anexo (<LISTA_ANEXO>) a relação das "
                            "ordens de compra com entrega pendente, entre elas a ordem <NUMERO_ORDEM_COMPRA> do processo "
                            "<NUMERO_PROCESSO>.\nSolicitamos a confirmação das novas datas de entrega.\n\nAtenciosamente,\n"
                            "Setor de Compras - <RAZAO_SOCIAL_EMPRESA>\n<ENDERECO_EMPRESA> - Fone <FONE_EMPRESA>\n"
                            "<E_MAIL_COMPRADOR>"));
    text.add(2, 2, "Cobrança de entrega em atraso",
             QStringLiteral("Prezado fornecedor,\n\nA ordem de compra <NUMERO_ORDEM_COMPRA> encontra-se em atraso. "
                            "Favor informar a previsão de entrega.\n\nCompras"));
    text.add(3, 2, "Confirmação de pedido",
             QStringLiteral("Favor confirmar o recebimento da ordem de compra <NUMERO_ORDEM_COMPRA> e o prazo de entrega."));
    text.add(4, 1, "Aviso de pagamento",
             QStringLiteral("Informamos que o pagamento referente às notas em anexo (<LISTA_ANEXO>) foi programado."));

    Insert par(ctx.db, "ORVIK_MAT__PARAMETRO_MATERIAIS",
               {"CODIGO_EMPRESA", "UTILIZA_NOTIFY_FOLLOW_UP", "ID_AUTO_TEXTO_FOLLOW_UP", "EMPENHO_OBJETO_COMPRA_DIRETA",
                "COMPRA_ATUALIZA_TABELA_PRECO"});
    // Company 1 hands the pending orders to the notification queue, 2 and 3 mail them directly
    // (3 without a stored text); the branch 4 follows its head office's way.
    par.add(1, 1, 1, "U", 1);
    // Text 2 uses just the order number as a placeholder, unlike the fuller text 1 that companies
    // 1 and 4 refer to.
    par.add(2, 0, 2, "I", 0);
    par.add(3, 0, null, "U", 0);
    // The flag and the text number are typed copies of company 1's values, not looked up, so they
    // have to be changed together with that row.
    par.add(4, 1, 1, null, 0);
}

// Numbers warehouses and delivery places straight through all companies, not anew for each one.
// Companies 1 to 3 get warehouses 1-3, 4-6 and 7-9, the branch gets 10 and 11; the places run from
// 1 to 8, two for each company.
void warehousesAndPlaces(Context& ctx)
{
    Insert alm(ctx.db, "ORVIK_MAT__ALMOXARIFADO", {"CODIGO_ALMOXARIFADO", "DESCRICAO", "CODIGO_EMPRESA", "ATIVO"});
    Insert loc(ctx.db, "ORVIK_MAT__LOCAL_ENTREGA",
               {"SEQUENCIAL_LOCAL_ENTREGA", "DESCRICAO_LOCAL", "CODIGO_EMPRESA", "ENDERECO"});
    const char* kinds[] = {"Almoxarifado Central", "Almoxarifado de Matéria-Prima", "Expedição"};
    int code = 1, place = 1;
    // The loop variable must stay a reference, since the codes are appended to the records inside
    // ctx.companies and stock reads them from there.
    for (auto& c : ctx.companies) {
        // The branch takes the first two kinds only and so has no "Expedição".
        for (int k = 0; k < (c.code == 4 ? 2 : 3); ++k) {
            alm.add(code, QStringLiteral("%1 - %2").arg(QString::fromUtf8(kinds[k]), c.city), c.code, 1);
            c.warehouses.push_back(code++);
        }
        for (const char* what : {"Portaria principal", "Doca de recebimento"}) {
            const QString street = QString::fromUtf8(ctx.rng.pick(streets()));
            const int houseNumber = ctx.rng.range(10, 2000);
            loc.add(place, QStringLiteral("%1 - %2").arg(QString::fromUtf8(what), c.city), c.code,
                    street + QStringLiteral(", %1").arg(houseNumber));
            c.deliveryPlaces.push_back(place++);
        }
    }
    // After the loop code stands at 12, the next free number. This inactive warehouse is not added
    // to a company's list, so steps that choose from those lists can't pick it.
    alm.add(code, "Almoxarifado desativado - Blumenau", 1, 0);
    // These rows give no column names and so depend on the column order of the table. Stock refers
    // to types 1 and 2 by number for its entries and sales.
    schema::exec(ctx.db, "INSERT INTO ORVIK_MAT__TIPO_MOVIMENTACAO VALUES (1, 'Compra', 'C', 'E');"
                         "INSERT INTO ORVIK_MAT__TIPO_MOVIMENTACAO VALUES (2, 'Venda', 'V', 'S');"
                         "INSERT INTO ORVIK_MAT__TIPO_MOVIMENTACAO VALUES (3, 'Transferência', 'T', 'S');"
                         "INSERT INTO ORVIK_MAT__TIPO_MOVIMENTACAO VALUES (4, 'Ajuste de inventário', 'A', 'E');");
    schema::exec(ctx.db,
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (1, 'À VISTA', 0, 0, 'VI');"
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (2, 'BOLETO 28 DIAS', 1, 28, 'PR');"
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (3, 'BOLETO 30/60/90 DIAS', 1, 30, 'PR');"
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (4, 'DUPLICATA 45 DIAS', 1, 45, 'PR');"
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (5, 'DEPÓSITO ANTECIPADO', 0, 0, 'VI');"
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (6, 'CARTÃO CORPORATIVO', 0, 30, 'PR');");
    // The two lists divide the six forms by the third value of the rows above: 2, 3 and 4 have a 1
    // there, while 1, 5 and 6 have a 0. They are typed by hand, so a new form must also be entered
    // in one of them.
    ctx.paymentForms = {2, 3, 4};
    ctx.undatedPaymentForms = {1, 5, 6};
}

// Writes the indexes and their value history: daily quotes for 2 and 3, monthly factors for 4.
// Indexes 1 and 5 get no value rows.
void indexes(Context& ctx)
{
    schema::exec(ctx.db, "INSERT INTO ORVIK_FIN__INDICE VALUES (1, 'Real', 'R$', 1, 'D');"
                         "INSERT INTO ORVIK_FIN__INDICE VALUES (2, 'Dólar comercial', 'US$', 0, 'D');"
                         "INSERT INTO ORVIK_FIN__INDICE VALUES (3, 'Euro', '€', 0, 'D');"
                         "INSERT INTO ORVIK_FIN__INDICE VALUES (4, 'IGP-M (fator acumulado)', 'IGPM', 0, 'M');"
                         "INSERT INTO ORVIK_FIN__INDICE VALUES (5, 'Iene (sem cotação)', '¥', 0, 'D');");
    // All five are listed, including 1 and 5, so code that picks from this list must be ready to
    // find no value for an index.
    ctx.indexes = {1, 2, 3, 4, 5};
    Insert val(ctx.db, "ORVIK_FIN__INDICE_VALOR", {"CODIGO_INDICE", "DATA", "VALOR"});
    // The history reaches back 760 days before the reference date.
    const double first = ctx.today - 760;
    double usd = 5.10, eur = 5.55;
    for (double d = first; d <= ctx.today; d += 1) {
        const int dow = dateOf(d).dayOfWeek();
        // Qt counts Monday as 1 and Sunday as 7, so 6 and 7 are the weekend. The skip comes before
        // the draws, which makes Friday to Monday a single step of the rate.
        if (dow >= 6)
            continue; // quotes on business days only
        // Each quote is the previous one changed by a small random percentage, with a range that
        // leans slightly upwards: a draw of 0.01 takes 5.10 to 5.151. The lower limit stops a long
        // run of falls from producing an unlikely rate.
        usd = std::max(4.2, usd * (1 + ctx.rng.between(-0.011, 0.0115)));
        eur = std::max(4.6, eur * (1 + ctx.rng.between(-0.010, 0.0105)));
        // Only the stored value is rounded to four places; the next step goes on from the
        // unrounded rate, so rounding errors don't add up.
        val.add(2, d, std::round(usd * 10000) / 10000);
        val.add(3, d, std::round(eur * 10000) / 10000);
    }
    double igpm = 1.0;
    // Going back by the day of the month less one lands on the first: from the 17th, addDays(-16).
    // The first monthly row can therefore be dated before the start of the daily quotes.
    for (QDate m = dateOf(first).addDays(1 - dateOf(first).day()); dayNumber(m) <= ctx.today; m = m.addMonths(1)) {
        // The factor is stored before it is changed, so the first month holds exactly 1.0 and each
        // later one the product of the changes up to then.
        val.add(4, dayNumber(m), std::round(igpm * 1000000) / 1000000);
        igpm *= 1 + ctx.rng.between(-0.004, 0.011);
    }
}

// Fills ctx.commitments and ctx.costObjects besides the tables. Users, material groups and the
// rules below pick from these two lists by position, so the order of the entries matters as well
// as their content.
void accounts(Context& ctx)
{
    schema::exec(ctx.db, "INSERT INTO ORVIK_GER__GRUPO_EMPENHO VALUES (1, 'Despesas operacionais', 'D');"
                         "INSERT INTO ORVIK_GER__GRUPO_EMPENHO VALUES (2, 'Investimentos', 'I');"
                         "INSERT INTO ORVIK_GER__GRUPO_EMPENHO VALUES (3, 'Receitas diversas', 'R');");
    // The group must be 1, 2 or 3, because it is used to index the three parent accounts below. A
    // costCentre of 1 means the account gets links to cost objects.
    struct Emp {
        int code;
        const char* name;
        int group;
        int active;
        int financial;
        int costCentre;
    };
    const Emp emps[] = {
        {3101, "Material de consumo", 1, 1, 1, 1},       {3102, "Material de escritório", 1, 1, 1, 0},
        {3103, "Material de limpeza e copa", 1, 1, 1, 1}, {3104, "Uniformes e EPIs", 1, 1, 1, 1},
        {3201, "Manutenção de máquinas", 1, 1, 1, 1},     {3202, "Manutenção predial", 1, 1, 1, 1},
        {3203, "Serviços de terceiros", 1, 1, 1, 1},      {3301, "Fretes e carretos", 1, 1, 1, 0},
        {3401, "Embalagens", 1, 1, 1, 1},                 {4101, "Máquinas e equipamentos", 2, 1, 1, 1},
        {4102, "Equipamentos de informática", 2, 1, 1, 0}, {3999, "Despesas diversas (inativo)", 1, 0, 1, 0},
        {3501, "Provisão contábil (não financeiro)", 1, 1, 0, 0}, {5101, "Receita de sucata", 3, 1, 1, 0},
    };
    Insert emp(ctx.db, "ORVIK_GER__EMPENHO",
               {"CODIGO_EMPENHO", "DESCRICAO", "CODIGO_GRUPO_EMPENHO", "ATIVO", "TIPO_EMPENHO_FINANCEIRO"});
    for (const auto& e : emps) {
        emp.add(e.code, e.name, e.group, e.active, e.financial);
        // Only commitments that are active, financial and outside the revenue group can be chosen
        // by later steps. That leaves out 3999, 3501 and 5101, so 11 of the 14 reach the list,
        // though all 14 are in the table.
        if (e.active && e.financial && e.group != 3)
            ctx.commitments.push_back(e.code);
    }
    const char* objects[] = {"Produção - Corte", "Produção - Costura", "Produção - Acabamento", "Manutenção",
                             "Administrativo", "Comercial", "Logística", "Qualidade", "Projeto expansão fabril"};
    Insert obj(ctx.db, "ORVIK_GER__OBJETO_CUSTO", {"CODIGO_OBJETO_CUSTO", "DESCRICAO", "CODIGO_EMPRESA", "ATIVO"});
    int objCode = 100;
    for (const char* o : objects) {
        // The nine objects get the codes 101 to 109, so position k in ctx.costObjects holds code
        // 101 + k.
        ++objCode;
        obj.add(objCode, o, null, 1);
        ctx.costObjects.push_back(objCode);
    }
    // Present in the table but not in ctx.costObjects, so later steps don't assign anything to
    // this inactive object.
    obj.add(199, "Centro desativado", null, 0);

    // One chart of accounts per head company (a branch uses its head office's): synthetic parents with the
    // commitments as analytic children, so a parent account "has children".
    Insert cc(ctx.db, "ORVIK_FIS__CONTA_CONTABIL",
              {"CODIGO_CONTA_CONTABIL", "CODIGO_EMPRESA", "CONTA", "CLASSIFICACAO", "DESCRICAO", "CODIGO_CONTA_PAI",
               "POSSUI_CENTRO_CUSTO", "CODIGO_GRUPO_EMPENHO", "ATIVO"});
    Insert cco(ctx.db, "ORVIK_FIS__CONTA_CONTABIL_OBJETO_CUSTO", {"CODIGO_CONTA_CONTABIL", "CODIGO_OBJETO_CUSTO"});
    Insert ec(ctx.db, "ORVIK_GER__EMPENHO_CONTA", {"CODIGO_EMPRESA", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO"});
    // The key isn't reset between companies, which keeps it unique in the table. Each head office
    // uses 17 keys, three parents and 14 children: company 1 has 1 to 17 and company 2 starts at
    // 18.
    int key = 1;
    for (const auto& c : ctx.companies) {
        if (c.headOffice == c.code) {
            // The parent keys are noted before key moves on, in the order of the groups, so that
            // group - 1 finds the right parent for a child.
            const int parents[3] = {key, key + 1, key + 2};
            cc.add(key++, c.code, 31, "3.1", "Despesas com materiais e serviços", null, 0, 1, 1);
            cc.add(key++, c.code, 41, "4.1", "Imobilizado", null, 0, 2, 1);
            cc.add(key++, c.code, 51, "5.1", "Outras receitas", null, 0, 3, 1);
            for (const auto& e : emps) {
                const int account = key++;
                // The classification is the code cut after the thousands: 3101 becomes "3.101".
                // The remainder isn't padded, so a code such as 3005 would give "3.5".
                cc.add(account, c.code, e.code, QStringLiteral("%1.%2").arg(e.code / 1000).arg(e.code % 1000),
                       e.name, parents[e.group - 1], e.costCentre, e.group, e.active);
                if (!e.costCentre)
                    continue;
                // Some accounts take exactly one cost object (filled in by itself), others a choice of several.
                const int links = e.code % 3 == 0 ? 1 : 3;
                // Starts at the code modulo nine and moves on by two. 3101 starts at position 5
                // and gets positions 5, 7 and 0, that is objects 106, 108 and 101. 3201 is
                // divisible by three and gets only 107.
                for (int k = 0; k < links; ++k)
                    cco.add(account, ctx.costObjects[size_t((e.code + k * 2) % ctx.costObjects.size())]);
            }
        }
        // Runs for branches too, unlike the accounts above. Each commitment gets five of the nine
        // objects, with the same start and step as the account links: 3101 gets 106, 108, 101, 103
        // and 105. So each object linked to an account is also allowed here for its commitment;
        // change both formulas together.
        for (int e : ctx.commitments)
            for (size_t k = 0; k < ctx.costObjects.size(); k += 2)
                ec.add(c.code, e, ctx.costObjects[(k + size_t(e)) % ctx.costObjects.size()]);
    }

    // The percentages of each table add up to 100. Commitment and object codes are typed in and
    // must exist in the lists above; the inactive table 4 uses the inactive commitment 3999.
    Insert rt(ctx.db, "ORVIK_GER__TABELA_RATEIO", {"ID_TABELA_RATEIO", "DESCRICAO", "ATIVO"});
    Insert rti(ctx.db, "ORVIK_GER__TABELA_RATEIO_ITEM",
               {"ID_TABELA_RATEIO", "SEQUENCIA", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO", "PERCENTUAL"});
    rt.add(1, "Rateio produção 50/30/20", 1);
    rti.add(1, 1, 3101, 101, 50.0);
    rti.add(1, 2, 3101, 102, 30.0);
    rti.add(1, 3, 3101, 103, 20.0);
    rt.add(2, "Rateio administrativo e comercial", 1);
    rti.add(2, 1, 3102, 105, 60.0);
    rti.add(2, 2, 3102, 106, 40.0);
    rt.add(3, "Manutenção integral", 1);
    rti.add(3, 1, 3201, 104, 100.0);
    rt.add(4, "Rateio antigo (inativo)", 0);
    rti.add(4, 1, 3999, 105, 100.0);
}

// Writes one entity row and returns the id it was given; raising the counter is the caller's job.
// The Insert passed in must have been built with kEntityColumns, since the values follow that
// order. The row type is "J" for every caller, staff included.
long long addEntity(Context& ctx, Insert& ent, long long id, int code, const QString& name, const QString& fantasy,
                    const QString& cgc, const QString& cgcMatriz, const City& city, int active)
{
    // One draw per statement: the order of evaluating call arguments is the compiler's.
    const QString street = QString::fromUtf8(ctx.rng.pick(streets()));
    const QString houseNumber = QString::number(ctx.rng.range(10, 4999));
    // Both ranges start at full width, five and three digits, so no padding with zeros is needed.
    const QString cep = QStringLiteral("%1-%2").arg(ctx.rng.range(10000, 99999)).arg(ctx.rng.range(100, 999));
    const QString fone = phone(ctx.rng, city.ddd);
    const QString fax = phone(ctx.rng, city.ddd);
    ent.add(id, code, name, fantasy, "J", cgc, cgcMatriz, street, houseNumber, "Centro", QString::fromUtf8(city.name),
            city.uf, cep, fone, fax, active);
    return id;
}

// Shared by the users, carriers and suppliers, which each open their own Insert on the entity
// table. The order has to match the add() call in addEntity.
const std::vector<const char*> kEntityColumns = {
    "ID_ENTIDADE", "CODIGO_ENTIDADE", "NOME", "NOME_FANTASIA", "TIPO_PESSOA", "CGC", "CGC_MATRIZ", "ENDERECO",
    "NUMERO", "BAIRRO", "CIDADE", "UF", "CEP", "FONE", "FAX", "ATIVA"};

// Users of the demo (rights live in the server-side objects' tables), their employee records and the
// accounting periods the on-line accounting checks.
void usersAndStaff(Context& ctx, long long& entityId)
{
    // With all set to 1 the company list stays empty and no rows are written to the user's company
    // table. The three no... flags forbid when they are 1, the opposite sense of the PERMITIDO
    // column.
    struct User {
        const char* login;
        const char* name;
        int all;
        std::vector<int> companies;
        int noInsert, noUpdate, noDelete;
        int confidential;
    };
    const std::vector<User> users = {
        {"COMPRADOR", "Comprador Geral", 1, {}, 0, 0, 0, 1},
        {"ESTAGIARIO", "Estagiário de Compras", 0, {1}, 0, 1, 1, 0},
        {"GERENTE", "Gerente de Suprimentos", 0, {1, 2, 3, 4}, 0, 0, 0, 1},
        {"COMPRADOR_SUL", "Compradora Unidade Sul", 0, {2, 4}, 0, 0, 1, 0},
        {"CONSULTA", "Usuário de Consulta", 0, {1, 3}, 1, 1, 1, 0},
    };
    Insert usr(ctx.db, "ORVIK__USUARIO",
               {"USUARIO", "NOME", "ATIVO", "TODAS_EMPRESAS", "NO_INSERT", "NO_UPDATE", "NO_DELETE"});
    Insert ue(ctx.db, "ORVIK__USUARIO_EMPRESA", {"USUARIO", "CODIGO_EMPRESA"});
    Insert up(ctx.db, "ORVIK__USUARIO_PERMISSAO", {"USUARIO", "FORMULARIO", "ACAO", "PERMITIDO"});
    Insert ent(ctx.db, "ORVIK_VEN__ENTIDADE", kEntityColumns);
    Insert mail(ctx.db, "ORVIK_VEN__ENTIDADE_EMAIL", {"ID_ENTIDADE_EMAIL", "ID_ENTIDADE", "TIPO_MAIL", "EMAIL"});
    Insert fun(ctx.db, "ORVIK_RH__FUNCIONARIO",
               {"CODIGO_FUNCIONARIO", "NOME", "USERNAME", "ID_ENTIDADE", "OBSERVACAO_SIGILOSA", "ATIVO"});
    Insert ocf(ctx.db, "ORVIK_GER__OBJETO_CUSTO_FUNCIONARIO", {"CODIGO_OBJETO_CUSTO", "CODIGO_FUNCIONARIO"});
    int staff = 1;
    // Suppliers number their rows in the same mail table from 1 and write at most three each,
    // about 12,000 at scale 100. Starting here at 900000 keeps the two ranges apart.
    long long mailId = 900000;
    for (const auto& u : users) {
        usr.add(u.login, u.name, 1, u.all, u.noInsert, u.noUpdate, u.noDelete);
        for (int c : u.companies)
            ue.add(u.login, c);
        // Entity codes are kept apart by offset: staff from 800001, carriers from 700001, and
        // suppliers use their own small code. The id comes from the counter shared by all three.
        const long long id = addEntity(ctx, ent, ++entityId, 800000 + staff, QString::fromUtf8(u.name), QString(),
                                       QString(), QString(), cities()[0], 1);
        const QString address = QStringLiteral("%1@valeconfeccoes.com.br").arg(QString::fromLatin1(u.login).toLower());
        mail.add(++mailId, id, "PE", address);
        mail.add(++mailId, id, "CP", QStringLiteral("compras.%1").arg(address));
        fun.add(staff, u.name, u.login, id, u.confidential, 1);
        // A user with access to all companies gets all nine cost objects, the others every second
        // one: 101, 103, 105, 107 and 109.
        for (size_t k = 0; k < ctx.costObjects.size(); ++k)
            if (u.all || k % 2 == 0)
                ocf.add(ctx.costObjects[k], staff);
        ++staff;
    }
    // The trainee may look at an order but never delete it, whatever the defaults say.
    up.add("ESTAGIARIO", "F_COMPRA_DIRETA_ALTERA", "DELETE", 0);
    // The reverse case to the trainee: the user row has NO_DELETE set, while this row for a single
    // form permits it.
    up.add("COMPRADOR_SUL", "F_COMPRA_DIRETA_ALTERA", "DELETE", 1);
    // Must name logins from the table above. These three are the ones whose insert and update
    // flags are both 0.
    ctx.buyers = {"COMPRADOR", "GERENTE", "COMPRADOR_SUL"};
    // Six more employees without login or entity, numbered 6 to 11 after the five users. Their
    // names are picked by fixed steps through the lists and not drawn, so they don't use up random
    // numbers.
    for (int k = 0; k < 6; ++k, ++staff)
        fun.add(staff, QStringLiteral("%1 %2").arg(QString::fromUtf8(firstNames()[size_t(k * 3) % firstNames().size()]),
                                                    QString::fromUtf8(familyNames()[size_t(k * 5) % familyNames().size()])),
                null, null, 0, 1);

    // Months up to two before the reference date are closed for posting.
    Insert per(ctx.db, "ORVIK_FIS__PERIODO_CONTABIL", {"CODIGO_EMPRESA", "DATA_INICIAL", "DATA_FINAL", "FECHADO"});
    const QDate today = dateOf(ctx.today);
    // For a reference date of 15 May this is 1 April: April and May stay open, March and earlier
    // are closed.
    const QDate openFrom = QDate(today.year(), today.month(), 1).addMonths(-1);
    // Each company gets 27 periods, from 26 months back up to the current month. The last day is
    // found by going one month on and one day back, which gives the right length for February as
    // well.
    for (const auto& c : ctx.companies)
        for (QDate m = QDate(today.year(), today.month(), 1).addMonths(-26); m <= today; m = m.addMonths(1))
            per.add(c.code, dayNumber(m), dayNumber(m.addMonths(1).addDays(-1)), m < openFrom ? 1 : 0);
}

// Whether a carrier is active is read from its name, see below. Active ones go into ctx.carriers,
// while the inactive one is kept apart in ctx.inactiveCarrier.
void carriers(Context& ctx, long long& entityId)
{
    const char* names[] = {"Transportes Rodovale Ltda", "Expresso Serra Gaúcha Ltda", "Rodonaves Cargas Ltda",
                           "TransCatarinense Logística Ltda", "Jamef Encomendas Ltda", "Braspress Express Ltda",
                           "Transportadora Irmãos Kuhn Ltda (inativa)"};
    Insert ent(ctx.db, "ORVIK_VEN__ENTIDADE", kEntityColumns);
    Insert tr(ctx.db, "ORVIK_VEN__TRANSPORTADORA", {"SEQUENCIAL_TRANSPORTADORA", "ID_ENTIDADE", "RAZAO_SOCIAL", "CGC"});
    int seq = 1;
    for (const char* n : names) {
        // The match is case-sensitive, so the name must contain "inativa" in small letters to be
        // treated as inactive.
        const bool inactive = QString::fromUtf8(n).contains(QStringLiteral("inativa"));
        // Company roots lie between 11 and 14 million, carriers start at 30 million and suppliers
        // at 40 million, so the three kinds don't share a root.
        const QString doc = cnpj(30000000 + seq * 271, 1);
        const long long id = addEntity(ctx, ent, ++entityId, 700000 + seq, QString::fromUtf8(n), QString(), doc, doc,
                                       ctx.rng.pick(cities()), inactive ? 0 : 1);
        tr.add(seq, id, QString::fromUtf8(n), doc);
        if (inactive)
            ctx.inactiveCarrier = seq;
        else
            ctx.carriers.push_back(seq);
        ++seq;
    }
}

// Walks the catalog by family, group and material, and stores each material with its sellable
// products in ctx.materials. Needs ctx.commitments and ctx.costObjects from accounts. Suppliers
// and stock work from the resulting list.
void materials(Context& ctx)
{
    Insert fam(ctx.db, "ORVIK_MAT__FAMILIA", {"CODIGO_FAMILIA", "NOME", "LOTE_VALIDADE_COMPRA"});
    Insert grp(ctx.db, "ORVIK_MAT__GRUPO",
               {"CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME", "CODIGO_EMPENHO", "PERMITE_TODAS_CONTAS_CONSUMO"});
    Insert goe(ctx.db, "ORVIK_MAT__GRUPO_OBJETO_EMPENHO",
               {"CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO"});
    Insert mat(ctx.db, "ORVIK_MAT__MATERIAL",
               {"CODIGO_MATERIAL", "NOME", "CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_MARCA", "CODIGO_UNIDADE_MEDIDA",
                "FORMA_COMPRA", "TIPO_MATERIAL", "APLICACAO_DIRETA", "ATIVO"});
    Insert prod(ctx.db, "ORVIK_VEN__PRODUTO",
                {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO", "CODIGO_MATERIAL", "CODIGO_UNIDADE_MEDIDA",
                 "FATOR_CONVERSAO", "ID_TAMANHO", "ATIVO"});
    schema::exec(ctx.db, "INSERT INTO ORVIK_MAT__MARCA VALUES (1, 'Ciser'), (2, 'Santista'), (3, 'Coats Corrente'),"
                         " (4, 'Suvinil'), (5, 'Klabin'), (6, 'Chamex'), (7, 'SKF'), (8, 'Pilão'), (9, 'Marluvas'),"
                         " (10, 'Genérica'), (11, 'Vicunha'), (12, 'Tigre')");
    // Sizes: letters for garments, numbers for shoes (16 of them: a material may have more than 15).
    const QStringList letters = {"PP", "P", "M", "G", "GG", "XG", "XGG"};
    Insert tam(ctx.db, "ORVIK_VEN__TAMANHO", {"ID_TAMANHO", "SIGLA", "DESCRICAO", "ORDEM"});
    // Letter sizes take the ids 1 to 7 and shoe sizes use their own number, 33 to 48, as id. The
    // size calculation further down relies on both ranges.
    for (int i = 0; i < letters.size(); ++i)
        tam.add(i + 1, letters[i], QStringLiteral("Tamanho %1").arg(letters[i]), i + 1);
    for (int n = 33; n <= 48; ++n)
        tam.add(n, QString::number(n), QStringLiteral("Número %1").arg(n), n);

    const int perGroup = 6 + 4 * ctx.scale; // scale 1 ~ 200 materials, scale 100 ~ 7,000
    // One brand for each family, in catalog order, read with family - 1. The catalog must not have
    // more than ten families, or the read goes past the end of the array.
    const int brandsByFamily[] = {1, 11, 3, 4, 5, 6, 7, 8, 9, 10};
    int code = 1000;
    long long product = 0;
    int family = 0;
    for (const auto& f : catalog()) {
        // Family codes follow from the position in the catalog. Code 7 is singled out below and
        // the first supplier has a typed list of families, so reordering the catalog changes what
        // these mean.
        ++family;
        fam.add(family, f.name, f.lots ? 1 : 0);
        int group = 0;
        for (const auto& g : f.groups) {
            ++group;
            // Group commitment rules: a fixed commitment, a list per group, or every consumption account.
            const int rule = (family + group) % 3;
            // Family 1 with group 2 adds up to 3, which is rule 0 and fixes the commitment at
            // position 3, 3104. Family 1 with group 1 is rule 2, open to all. Family 2 with group
            // 2 is rule 1 and lists 3103, 3104 and 3201, paired with objects 101 to 103.
            const int commitment = ctx.commitments[size_t(family + group) % ctx.commitments.size()];
            grp.add(family, group, g.name, rule == 0 ? std::optional<int>(commitment) : std::nullopt, rule == 2 ? 1 : 0);
            if (rule == 1)
                for (size_t k = 0; k < 3; ++k)
                    goe.add(family, group, ctx.commitments[(size_t(family) + k) % ctx.commitments.size()],
                            ctx.costObjects[k]);
            const int combos = int(g.bases.size() * g.variants.size());
            // Each combination of base and variant is used at most four times, however large the
            // scale. If either list is empty the count is 0, so the divisions in the loop are not
            // reached.
            const int count = std::min(combos * 4, perGroup);
            for (int n = 0; n < count; ++n) {
                // The base changes with each n, the variant only after a full pass through the
                // bases. With three bases and two variants, n = 0 to 2 use the first variant and 3
                // to 5 the second; n = 6 starts again and gets " - linha A" to keep the name
                // distinct.
                const QString base = QString::fromUtf8(g.bases[size_t(n) % g.bases.size()]);
                const QString variant = QString::fromUtf8(g.variants[size_t(n / int(g.bases.size())) % g.variants.size()]);
                const int edition = n / combos; // repeats of a name differ by their line
                QString name = base + QLatin1Char(' ') + variant;
                if (edition > 0)
                    name += QStringLiteral(" - linha %1").arg(QChar(QLatin1Char(char('A' + (edition - 1) % 26))));
                Material m;
                m.code = ++code;
                m.family = family;
                m.unit = QString::fromLatin1(g.unit);
                m.price = money(ctx.rng.between(g.minPrice, g.maxPrice));
                m.ipi = f.ipi;
                m.kind = f.kind;
                m.lots = f.lots;
                // Kind 'S' is always for direct application; in family 7 it is every fourth
                // material, starting with the first.
                m.directApplication = f.kind == 'S' || (family == 7 && n % 4 == 0);
                // Every 17th material of a group can't be bought directly, and suppliers leaves it
                // out. Groups have ten materials at most at scale 1, so such materials first
                // appear at scale 3, where the limit is 18.
                m.directPurchase = n % 17 != 16;
                mat.add(m.code, name, family, group, brandsByFamily[family - 1], m.unit,
                        m.directPurchase ? "DI" : "CO", QString(QLatin1Char(f.kind)), m.directApplication ? 1 : 0, 1);
                if (f.kind == 'P') {
                    // Shoes are recognised by their unit. The std::string makes this a comparison
                    // of the text; two plain char pointers would compare addresses.
                    const bool shoes = g.unit == std::string("PAR");
                    const int sizes = shoes ? (n == 0 ? 16 : 10) : (n % 3 == 0 ? 7 : 5);
                    for (int s = 0; s < sizes; ++s) {
                        // The first shoe of a group gets all sizes from 33 to 48, the others 37 to
                        // 46. Garments with seven sizes get ids 1 to 7, those with five get 2 to
                        // 6, P to XG, leaving out both ends.
                        const int sizeId = shoes ? 33 + s + (n == 0 ? 0 : 4) : 1 + s + (sizes == 5 ? 1 : 0);
                        const QString tag = shoes ? QString::number(sizeId) : letters[sizeId - 1];
                        prod.add(++product, QStringLiteral("%1-%2").arg(m.code).arg(tag), name + QLatin1Char(' ') + tag,
                                 m.code, m.unit, 1.0, sizeId, 1);
                        // Products and productFactors are parallel lists: the factor at a position
                        // belongs to the product at the same position, so both must grow together.
                        m.products.push_back(product);
                        m.productFactors.push_back(1.0);
                    }
                } else if (f.lots) {
                    // Packages of the material: one unit, a box of 12, and for liquids a 3.6 L can.
                    const double factors[] = {1.0, 12.0, 3.6};
                    const char* packs[] = {"unidade", "caixa com 12", "lata 3,6 L"};
                    // Only materials measured in "L" reach the third entry, the can.
                    for (int p = 0; p < (m.unit == QLatin1String("L") ? 3 : 2); ++p) {
                        // The first package keeps the material's own unit, the others are booked
                        // as "CX" with their factor. They have no size, so that column stays null.
                        prod.add(++product, QStringLiteral("%1-%2").arg(m.code).arg(p + 1),
                                 name + QStringLiteral(" - ") + QString::fromUtf8(packs[p]), m.code,
                                 p == 0 ? m.unit : QStringLiteral("CX"), factors[p], null, 1);
                        m.products.push_back(product);
                        m.productFactors.push_back(factors[p]);
                    }
                }
                // The material is moved, so m must not be read after this. A material that is
                // neither of kind 'P' nor kept in lots arrives with empty product lists, and stock
                // writes no movements for it.
                ctx.materials.push_back(std::move(m));
            }
        }
    }
}

// Creates each supplier as an entity, its mail addresses, the supplier row and the links to the
// materials it sells. Needs the finished ctx.materials, since those links are chosen from it.
void suppliers(Context& ctx, long long& entityId)
{
    Insert ent(ctx.db, "ORVIK_VEN__ENTIDADE", kEntityColumns);
    Insert mail(ctx.db, "ORVIK_VEN__ENTIDADE_EMAIL", {"ID_ENTIDADE_EMAIL", "ID_ENTIDADE", "TIPO_MAIL", "EMAIL"});
    Insert forn(ctx.db, "ORVIK_MAT__FORNECEDOR",
                {"CODIGO_FORNECEDOR", "ID_ENTIDADE", "RAZAO_SOCIAL", "NOME_FANTASIA", "CGC", "CGC_MATRIZ", "ENDERECO",
                 "CIDADE", "UF", "FONE", "FAX", "E_MAIL", "NOME_VENDEDOR", "ATIVO"});
    Insert mf(ctx.db, "ORVIK_MAT__MATERIAL_FORNECEDOR", {"CODIGO_MATERIAL", "CODIGO_FORNECEDOR"});

    const int count = 40 * ctx.scale;
    long long mailId = 0;
    // These variables remember the latest head office across loop passes, so that the branches
    // following it can take over its number root, name and city.
    int root = 0, branch = 0;
    QString headName, headCgc;
    // The pointer is used in later passes, so it has to refer to a lasting entry of cities() and
    // not to a temporary copy.
    const City* headCity = nullptr;
    // Family codes start at 1, hence the extra slot; slot 0 stays empty. The lists hold positions
    // in ctx.materials, not material codes.
    std::vector<std::vector<int>> byFamily(catalog().size() + 1);
    for (size_t i = 0; i < ctx.materials.size(); ++i)
        byFamily[size_t(ctx.materials[i].family)].push_back(int(i));

    for (int code = 1; code <= count; ++code) {
        // Suppliers 1 to 3 are one group (a head office and two branches); after that about a third of the
        // suppliers are branches of the one before.
        const bool isBranch = code == 2 || code == 3 || (code > 3 && root && ctx.rng.chance(0.3));
        // Half of the branches stay in the head office's city. Supplier 1 is never a branch, so
        // headCity has been set before it is first read here.
        const City& city = isBranch && ctx.rng.chance(0.5) ? *headCity : ctx.rng.pick(cities());
        QString name, fantasy, cgc, cgcMatriz;
        if (!isBranch) {
            // Branches reuse this root and only count branch up: suppliers 1, 2 and 3 share
            // 40003571 with branch numbers 1, 2 and 3.
            root = 40000000 + code * 3571;
            branch = 1;
            if (code == 1) {
                name = QStringLiteral("Distribuidora Catarinense de Suprimentos Ltda");
                fantasy = QStringLiteral("DCS Suprimentos");
            } else {
                const QString sector = QString::fromUtf8(ctx.rng.pick(supplierWords()));
                const QString place = QString::fromUtf8(ctx.rng.chance(0.5) ? ctx.rng.pick(placeWords())
                                                                            : ctx.rng.pick(familyNames()));
                name = sector + QLatin1Char(' ') + place + (ctx.rng.chance(0.85) ? QStringLiteral(" Ltda")
                                                                                  : QStringLiteral(" S.A."));
                fantasy = sector + QLatin1Char(' ') + place;
            }
            cgc = cnpj(root, branch);
            // Head offices mostly name themselves as head office; some leave it empty.
            cgcMatriz = ctx.rng.chance(0.8) || code == 1 ? cgc : QString();
            // Keeps the short name without the legal form, because branches add their own ending
            // to it and also derive their mail domain from it.
            headName = fantasy;
            headCgc = cgc;
            headCity = &city;
        } else {
            ++branch;
            fantasy = headName;
            name = headName + QStringLiteral(" Ltda - Filial ") + QString::fromUtf8(city.name);
            cgc = cnpj(root, branch);
            // A branch always carries its head office's number, even if the head office left its
            // own column empty.
            cgcMatriz = headCgc;
        }
        const QString domain = slug(fantasy) + QStringLiteral(".com.br");
        // Suppliers 50, 147, 244 and so on are inactive as entities, while their supplier row
        // below is still written with 1. At scale 1 there are only 40 suppliers, so none is
        // affected.
        const long long id =
            addEntity(ctx, ent, ++entityId, code, name, fantasy, cgc, cgcMatriz, city, code % 97 == 50 ? 0 : 1);
        // Most suppliers have a purchasing address; some only finance or sales ones, a few none at all.
        const int mailKind = code <= 3 ? 0 : ctx.rng.range(0, 9);
        // Kinds 0 to 6 get a purchasing address, a second one if even; 0 to 8 get a finance
        // address; 3 also gets a sales one; 9 gets nothing. For 7 and 8 the main address stands
        // only in the supplier row. Suppliers 1 to 3 share a domain, so their code is added to
        // keep the addresses distinct.
        QString mainMail;
        if (mailKind <= 6) {
            mainMail = QStringLiteral("vendas%1@%2").arg(code <= 3 ? QString::number(code) : QString(), domain);
            mail.add(++mailId, id, "CP", mainMail);
            if (mailKind % 2 == 0)
                mail.add(++mailId, id, "CP", QStringLiteral("comercial@%1").arg(domain));
        }
        if (mailKind <= 8) {
            mail.add(++mailId, id, "FI", QStringLiteral("financeiro@%1").arg(domain));
            if (mailKind >= 7)
                mainMail = QStringLiteral("contato@%1").arg(domain);
        }
        if (mailKind == 3)
            mail.add(++mailId, id, "CO", QStringLiteral("representante@%1").arg(domain));
        const QString sellerFirst = QString::fromUtf8(ctx.rng.pick(firstNames()));
        const QString seller = sellerFirst + QLatin1Char(' ') + QString::fromUtf8(ctx.rng.pick(familyNames()));
        // Street and telephone numbers are drawn afresh, so the supplier row doesn't match the
        // entity row written above.
        const QString street = QString::fromUtf8(ctx.rng.pick(streets()));
        const QString fone = phone(ctx.rng, city.ddd);
        const QString fax = phone(ctx.rng, city.ddd);
        // The seller's name is drawn first and then dropped in about three of ten cases, so the
        // number of draws up to here doesn't depend on the result.
        const QString sellerName = ctx.rng.chance(0.7) ? seller : QString();
        forn.add(code, id, name, fantasy, cgc, cgcMatriz.isEmpty() ? QString() : cgcMatriz, street,
                 QString::fromUtf8(city.name), city.uf, fone, fax, mainMail.isEmpty() ? QString() : mainMail,
                 sellerName, 1);

        // What the supplier sells: one to three families (the showcase supplier sells a bit of everything).
        Supplier s{code, {}, code == 1 ? 1.0 : 0.2 + ctx.rng.uniform() * ctx.rng.uniform() * 4};
        // The typed list for supplier 1 needs a catalog of at least ten families, as each number
        // indexes byFamily.
        std::vector<int> families;
        if (code == 1)
            families = {1, 2, 3, 4, 7, 8, 9, 10};
        else
            for (int k = ctx.rng.range(1, 3); k > 0; --k)
                families.push_back(ctx.rng.range(1, int(catalog().size())));
        // Random families can repeat. unique only removes neighbours that are equal, so the list
        // has to be sorted first; a supplier may end up with fewer families than were drawn.
        std::sort(families.begin(), families.end());
        families.erase(std::unique(families.begin(), families.end()), families.end());
        for (int f : families) {
            const auto& pool = byFamily[size_t(f)];
            const int take = std::min(int(pool.size()), code == 1 ? 6 : ctx.rng.range(4, 14));
            // The pool must not be empty: the upper limit would be -1 here, and the modulo below
            // would divide by zero.
            const int start = ctx.rng.range(0, int(pool.size()) - 1);
            for (int k = 0; k < take; ++k) {
                // Steps of seven spread the choice over the family and wrap at the end: in a pool
                // of 50 starting at 45 the positions are 45, 2, 9. If the pool size is a multiple
                // of seven, positions come round again.
                const int idx = pool[size_t(start + k * 7) % pool.size()];
                // Repeats and materials that can't be bought directly are skipped without a
                // replacement, so take is an upper limit and not a guaranteed number.
                if (!ctx.materials[size_t(idx)].directPurchase ||
                    std::find(s.materials.begin(), s.materials.end(), idx) != s.materials.end())
                    continue;
                // The record keeps the position in ctx.materials, while the table gets the
                // material's code. The order of ctx.materials must therefore not change after
                // this.
                s.materials.push_back(idx);
                mf.add(ctx.materials[size_t(idx)].code, code);
            }
        }
        ctx.suppliers.push_back(std::move(s));
    }
}

// Stock movements of the products (sizes and packages) in the last months, for the stock and sales grid.
void stock(Context& ctx)
{
    Insert ccp(ctx.db, "ORVIK_VEN__CONTA_CORRENTE_PRODUTO",
               {"ID_CONTA_CORRENTE_PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_ALMOXARIFADO", "CODIGO_TIPO_MOVIMENTACAO",
                "OPERACAO", "DATA_SALDO", "QUANTIDADE"});
    long long id = 0;
    for (const auto& m : ctx.materials) {
        for (long long p : m.products) {
            for (const auto& c : ctx.companies) {
                // About four in ten pairs of product and company get no movements at all.
                if (!ctx.rng.chance(0.6))
                    continue;
                // Uses the first warehouse, "Almoxarifado Central", for entry and sales. front()
                // needs a non-empty list, which warehousesAndPlaces provides.
                const int wh = c.warehouses.front();
                // The entry lies 60 to 120 days back and the sales 0 to 59, so a sale is always
                // dated after the entry.
                const double entryDay = ctx.today - ctx.rng.range(60, 120);
                ccp.add(++id, p, wh, 1, "E", entryDay, double(ctx.rng.range(20, 200)));
                for (int k = ctx.rng.range(0, 4); k > 0; --k) {
                    const double saleDay = ctx.today - ctx.rng.range(0, 59);
                    ccp.add(++id, p, wh, 2, "S", saleDay, double(ctx.rng.range(1, 15)));
                }
            }
        }
    }
}

} // namespace

// Companies must come first, since warehouses, accounts and accounting periods loop over them.
// Accounts must precede users and materials, which read the cost objects and commitments.
// Materials must precede suppliers and stock, and stock also needs the warehouses.
void buildMasterData(Context& ctx)
{
    // Passed by reference through users, carriers and suppliers, so that ids in the entity table
    // they share run on without repeating.
    long long entityId = 0;
    companies(ctx);
    settings(ctx);
    warehousesAndPlaces(ctx);
    indexes(ctx);
    accounts(ctx);
    usersAndStaff(ctx, entityId);
    carriers(ctx, entityId);
    ctx.report(4, QStringLiteral("Materiais e produtos"));
    materials(ctx);
    ctx.report(6, QStringLiteral("Fornecedores"));
    suppliers(ctx, entityId);
    buildNotificationExtras(ctx);
    buildReminderLevels(ctx);
    stock(ctx);
}

} // namespace erpdb::demo
