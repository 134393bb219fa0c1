/*
 * Selects a supplier's pending purchase orders, prints them to a PDF and sends it.
 * preparePendingSend checks access to the marked orders, stores their documents in the CLAUSULA_IN
 * table and opens a report query bound like the caller's list; printPendingReport prints such a
 * query with each order's items. The PDF then leaves by direct e-mail through sendPendingMail or
 * as stored notifications through queuePendingNotification. The report's SQL is made by rewriting
 * lines of the supplier order and order item statements, so it depends on the exact text of those
 * lines.
 */
#include "followup/data/PendingMail.h"
#include "followup/data/FollowUpStatements.h"

#include "host/data/OrderAccess.h"
#include "host/data/Routines.h"
#include "notify/data/Notificacoes.h"
#include "notify/data/NotifyRules.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/mail/Cipher.h"
#include "platform/mail/Mail.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "portal/SupplierLinks.h"

#include <QDir>
#include <QFileInfo>

namespace followup {

// Walks the lines of supplierOrdersSql and takes each line starting with "--" as the start of a
// section: section 1 holds the open orders, section 2 the overdue ones. Changing those marks, the
// aliases at the line ends or the FILTER markers there changes what is replaced here.
QStringList pendingOrdersSql(int itemKey)
{
    // Key 0 matches order documents kept as text in CARACTER; any other key matches orders with at
    // least one item whose id was stored under that key. The key is an integer written into the
    // text, so this form adds no parameter to bind.
    const QString orders = itemKey == 0
        ? QStringLiteral("   AND O.NUMERO_ORDEM IN (SELECT CARACTER FROM ORVIK.CLAUSULA_IN)")
        : QStringLiteral("   AND EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA IK WHERE IK.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
                         " AND IK.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND IK.ID_ITEM_COMPRA IN"
                         " (SELECT NUMERO FROM ORVIK.CLAUSULA_IN WHERE CHAVE = %1))").arg(itemKey);
    const QStringList detail = supplierOrdersSql();
    // The open orders' pending value is the overdue ones': no discounts, no rounding.
    QString overduePending;
    // The overdue section comes after the open one, so its value line has to be found in a first
    // pass before the second can put it into the open section.
    int group = 0;
    for (const QString& line : detail) {
        if (line.startsWith(QLatin1String("--")))
            ++group;
        if (group == 2 && line.endsWith(QLatin1String(" VALOR_PENDENTE,")))
            overduePending = line;
    }
    QStringList out;
    group = 0;
    for (const QString& line : detail) {
        if (line.startsWith(QLatin1String("--")))
            ++group;
        // Only the open orders keep the material filter.
        if (group > 1 && line.trimmed().startsWith(QLatin1String("WHERE M.CODIGO_MATERIAL"))) {
            // A condition that is true for each row takes the place of the material test, so AND
            // conditions further down still have a WHERE to continue.
            out << QStringLiteral(" WHERE 1 = 1");
            continue;
        }
        // Without an overdue value line to copy, the open section keeps its own expression.
        if (group == 1 && line.endsWith(QLatin1String(" VALOR_PENDENTE,")) && !overduePending.isEmpty()) {
            out << overduePending;
            continue;
        }
        // The order restriction goes directly below a line with the marker, so each section that
        // has one is restricted in the same way.
        out << line;
        if (line.contains(QLatin1String("/* FILTER */")))
            out << orders;
    }
    return out;
}

void preparePendingOrders(db::Query& q, int itemKey)
{
    // The rewritten statement is set last, so that it replaces the one prepareSupplierOrders
    // leaves in the query.
    prepareSupplierOrders(q);
    q.setSql(pendingOrdersSql(itemKey));
}

// Rewrites orderItemsSql line by line: two value expressions are exchanged for simpler ones, the
// material condition is dropped and the ITEM_PENDENTE column is added. The matches include the
// leading blanks, so even a change of indentation in the source statement matters.
QStringList pendingItemsSql()
{
    // The item totals with IPI, without discounts and without rounding.
    const QString total = QStringLiteral("       I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100) * :VALOR_CONVERSAO VALOR_TOTAL,");
    // With a VALOR_TOTAL of 200 and an IPI of 10 percent this gives 200 * 1.10 = 220, and a null
    // IPI counts as 0. The expression above is the same amount times VALOR_CONVERSAO.
    const QString indexTotal = QStringLiteral("       I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100) TOTAL_INDICE,");
    QStringList out;
    QString skipTo;   // the end of an expression being replaced
    for (const QString& line : orderItemsSql()) {
        // A replaced expression runs over several lines. The ones after its first are dropped up
        // to and including the line that ends with the alias, because the replacement already
        // carries that alias.
        if (!skipTo.isEmpty()) {
            if (line.endsWith(skipTo))
                skipTo.clear();
            continue;
        }
        if (line.contains(QLatin1String("DECODE(:CODIGO_MATERIAL")))
            continue;
        if (line.startsWith(QLatin1String("       ROUND(I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100)"))) {
            out << total;
            skipTo = QStringLiteral(" VALOR_TOTAL,");
            continue;
        }
        // The whole line is compared, since the expression continues on the next line; a version
        // with more text on this line would be copied unchanged.
        if (line == QLatin1String("       I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100)")) {
            out << indexTotal;
            skipTo = QStringLiteral(" TOTAL_INDICE,");
            continue;
        }
        out << line;
        // An item with 10 ordered and 4 received gets 1; with 10 or 12 received it gets 0. The
        // column goes right behind the SELECT line, and the report's summary adds it up.
        if (line.startsWith(QLatin1String("SELECT /*PRG#1590*/")))
            out << QStringLiteral("       CASE WHEN I.QUANTIDADE - I.QUANTIDADE_RECEBIDA > 0 THEN 1 ELSE 0 END ITEM_PENDENTE,");
    }
    return out;
}

void preparePendingItems(db::Query& q)
{
    prepareOrderItems(q);
    q.setSql(pendingItemsSql());
    // ITEM_PENDENTE exists only in the rewritten statement, so its field is added on top of what
    // prepareOrderItems sets up.
    q.addField(QStringLiteral("ITEM_PENDENTE"), db::FieldType::Float);
}

// The XXXXXX is replaced by random characters, so two sends do not share a folder although the
// file name in it is fixed. QTemporaryDir removes the folder when it is destroyed, so this object
// has to live until the PDF has been sent or stored.
PendingPdf::PendingPdf() : dir_(QDir::tempPath() + QStringLiteral("/pendencias-XXXXXX"))
{
    // QTemporaryDir creates the folder 0700 already; say so in case a platform does otherwise.
    if (dir_.isValid())
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString PendingPdf::path() const
{
    return dir_.filePath(kArquivoPendencias);
}

// Prints a master and detail report: the rows of `orders` form one group per order, and a nested
// report in the group footer lists that order's items from a second query. That query, its row
// adapters and the callback that captures them are local, which works because print() runs before
// they go out of scope.
void printPendingReport(db::Query& orders, const QString& pdfFile, int itemKey)
{
    using namespace report;
    db::Query items;
    items.name = QStringLiteral("QRMateriais");
    preparePendingItems(items);
    // With an item key the report lists just the items stored under it, the counterpart of the
    // order restriction pendingOrdersSql makes for the same key. The condition is inserted below
    // the statement's marker line, and its parameter is bound once because the key is the same for
    // all orders.
    if (itemKey != 0) {
        QStringList sql = items.sql();
        const int filter = int(sql.indexOf(QStringLiteral("   /* Filter */")));
        sql.insert(filter + 1, QStringLiteral("   AND I.ID_ITEM_COMPRA IN (SELECT NUMERO FROM ORVIK.CLAUSULA_IN WHERE CHAVE = :CHAVE_ITENS)"));
        items.setSql(sql);
        items.paramByName(QStringLiteral("CHAVE_ITENS")).setAsInteger(itemKey);
    }
    // The items are reopened for each order, so the formats are tied to the opening instead of
    // being set once.
    items.afterOpen = [](db::Query& q) { setItemFormats(q); };
    QueryRows orderRows(&orders), itemRows(&items);

    Report r(QStringLiteral("Relatorio"));
    r.title = QStringLiteral("Relação de Entregas Pendentes");
    r.data = &orderRows;
    const double w = r.page.printableWidth();
    Font title;
    title.pointSize = 16;
    title.bold = true;
    Font bold;
    bold.bold = true;
    r.pageHeader.height = 11;
    r.pageHeader.addLabel({0, 1, w, 8}, QStringLiteral("Relação de Entregas Pendentes"), title);
    r.pageHeader.addLine(0, 10, w);

    // A new group starts when ORDEM_COMPRA changes; its header carries the order's own data and
    // the captions of the item columns printed below it.
    Group& g = r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("ORDEM_COMPRA"));
    g.keepTogether = true;
    g.header.height = 19;
    // Each caption has the room its bold text takes, so the value after it never overprints it.
    g.header.addLabel({0, 1, 36, 5}, QStringLiteral("Ordem Compra No:"), bold);
    g.header.addText({37, 1, 28, 5}, QStringLiteral("ORDEM_COMPRA"));
    g.header.addLabel({67, 1, 36, 5}, QStringLiteral("Previsão Entrega:"), bold);
    g.header.addText({104, 1, 24, 5}, QStringLiteral("PREVISAO_ENTREGA"));
    g.header.addLabel({130, 1, 17, 5}, QStringLiteral("Atraso:"), bold);
    g.header.addText({148, 1, 20, 5}, QStringLiteral("ATRASO"), QStringLiteral("#,0;-#,0"));
    g.header.addLine(0, 7, w);
    auto& shade = g.header.add<Shape>({100, 8, w - 100, 5});
    shade.pen = QColor();
    shade.brush = QColor(219, 219, 219);
    // The captions from here on and the item values of the nested report use the same left edges
    // and widths (100, 132 and 164), so a column moved in one place has to be moved in the other.
    g.header.addLabel({100, 8, w - 100, 5}, QStringLiteral("Quantidade"), bold, Qt::AlignHCenter);
    g.header.addLabel({0, 13, 95, 5}, QStringLiteral("Material"), bold);
    g.header.addLabel({100, 13, 30, 5}, QStringLiteral("Comprada"), bold, Qt::AlignRight);
    g.header.addLabel({132, 13, 30, 5}, QStringLiteral("Recebida"), bold, Qt::AlignRight);
    g.header.addLabel({164, 13, w - 164, 5}, QStringLiteral("Pendente"), bold, Qt::AlignRight);
    g.header.addLine(0, 18.5, w);

    g.footer.height = 1;
    auto& sub = g.footer.add<SubReport>({0, 0, w, 1});
    Report& child = sub.report();
    child.data = &itemRows;
    // Runs before the nested report prints and ties the items to the order the main report stands
    // on. The query is closed first so that it opens again with the new values. The parameter
    // ORDEM_COMPRA takes the numeric NUMERO_ORDEM_COMPRA, not the field ORDEM_COMPRA printed in
    // the header.
    child.beforePrint = [&](Report&) {
        items.close();
        items.paramByName(QStringLiteral("ORDEM_COMPRA")).setAsFloat(orders.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
        items.paramByName(QStringLiteral("ano_compra")).setAsFloat(orders.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat());
        items.paramByName(QStringLiteral("valor_conversao")).setAsFloat(orders.fieldByName(QStringLiteral("VALOR_CONVERSAO")).asFloat());
        items.open();
    };
    child.detail.height = 5;
    const QString qty = QStringLiteral("#,0.00;-#,0.00");
    child.detail.addText({0, 0, 98, 5}, QStringLiteral("NOME"));
    child.detail.addText({100, 0, 30, 5}, QStringLiteral("QUANTIDADE"), qty, {}, Qt::AlignRight);
    child.detail.addText({132, 0, 30, 5}, QStringLiteral("QUANTIDADE_RECEBIDA"), qty, {}, Qt::AlignRight);
    child.detail.addText({164, 0, w - 164, 5}, QStringLiteral("QUANTIDADE_PENDENTE"), qty, {}, Qt::AlignRight);

    // Totals: orders printed, item lines printed and those still pending.
    r.summary.height = 9;
    r.summary.addLine(0, 1, w);
    r.summary.addLabel({0, 2, 15, 5}, QStringLiteral("Total:"), bold);
    r.summary.addLabel({16, 2, 12, 5}, QStringLiteral("O.C.:"), bold);
    auto& ocs = r.summary.add<Calc>({28, 2, 20, 5});
    ocs.function = Calc::Function::Count;
    ocs.field = QStringLiteral("NUMERO_ORDEM_COMPRA");
    ocs.displayFormat = QStringLiteral("#,0;-#,0");
    r.summary.addLabel({55, 2, 32, 5}, QStringLiteral("Itens Comprados:"), bold);
    // This counts rows of the nested report's source, not of the main one. The items query holds
    // one order at a time, so its own record count could not give the total over all orders.
    auto& bought = r.summary.add<Calc>({87, 2, 20, 5});
    bought.function = Calc::Function::Count;
    bought.source = &itemRows;
    bought.displayFormat = QStringLiteral("#,0;-#,0");
    r.summary.addLabel({115, 2, 32, 5}, QStringLiteral("Itens Pendentes:"), bold);
    // ITEM_PENDENTE is 1 or 0 per item, so its total is the number of pending items: lines with 1,
    // 0 and 1 give 2.
    auto& pending = r.summary.add<Calc>({147, 2, 20, 5});
    pending.source = &itemRows;
    pending.field = QStringLiteral("ITEM_PENDENTE");
    pending.displayFormat = QStringLiteral("#,0;-#,0");
    r.summary.addLine(0, 8, w);

    // The output goes straight to the given file with no dialog, so the report can be printed as a
    // step of the sending.
    r.device = Device::PdfFile;
    r.fileName = pdfFile;
    r.showPrintDialog = false;
    r.print();
}

// Tells whether the company sends its follow-up through notifications, and with which subject and
// text. The inner join needs an existing auto text: a company without one gives no row, and the
// default choice is returned even if its notification flag is 1.
SendingChoice sendingChoice(double codigoEmpresa)
{
    db::Query q;
    q.name = QStringLiteral("Q_Notify");
    q.setSql(QStringList{
        QStringLiteral("SELECT P.UTILIZA_NOTIFY_FOLLOW_UP, P.ID_AUTO_TEXTO_FOLLOW_UP, T.ASSUNTO, T.MENSAGEM"),
        QStringLiteral("  FROM ORVIK_MAT.PARAMETRO_MATERIAIS P"),
        QStringLiteral("  JOIN ORVIK.AUTO_TEXTO T ON T.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_FOLLOW_UP"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    SendingChoice c;
    if (q.eof())
        return c;
    c.useNotify = q.field(0).asFloat() == 1;
    c.idAutoTexto = q.field(1).asFloat();
    c.assunto = q.field(2).asString();
    c.mensagem = q.field(3).asString();
    return c;
}

// Loads the company's mail settings; a company that is not found gives the default values. The
// password is handed on as stored, and storedPassword turns it into readable text.
CompanyMail companyMail(double codigoEmpresa)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT E_MAIL_COMPRADOR, SMTP, PORTA, POP3, POSSUI_CONEXAO_SEGURA_SSL, UTILIZA_AUTENTICACAO_SERVIDOR,"),
        QStringLiteral("       GRAVAR_SENHA_AUTENTICACAO, SENHA_AUTENTICACAO"),
        QStringLiteral("  FROM ORVIK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    CompanyMail m;
    if (q.eof())
        return m;
    m.emailComprador = q.field(0).asString();
    // The SMTP column is the host for both protocols. The POP3 column holds a port number and is
    // read into portaPop3 below.
    m.hostSmtp = m.hostPop3 = q.field(1).asString();
    m.portaSmtp = int(q.field(2).asFloat());
    m.portaPop3 = int(q.field(3).asFloat());
    m.conexaoSegura = q.field(4).asFloat() == 1;
    m.autenticacao = q.field(5).asFloat() == 1;
    m.gravarSenha = q.field(6).asFloat() == 1;
    m.senhaArmazenada = q.field(7).asString();
    return m;
}

void rememberPassword(double codigoEmpresa, bool remember, const QString& senha)
{
    db::Query q;
    q.setSql(QStringLiteral("UPDATE /*PRG# 1590*/ orvik_fis.empresa    SET SENHA_AUTENTICACAO        = :SENHA_AUTENTICACAO,"
                            "        GRAVAR_SENHA_AUTENTICACAO = :GRAVAR_SENHA_AUTENTICACAO  WHERE codigo_empresa = :codigo_empresa"));
    // Choosing not to remember also replaces a password stored earlier, so clearing the flag does
    // not leave the old one in the table.
    q.paramByName(QStringLiteral("SENHA_AUTENTICACAO")).setAsString(remember ? mail::Encrypt(senha.left(255)) : QString());
    q.paramByName(QStringLiteral("GRAVAR_SENHA_AUTENTICACAO")).setAsFloat(remember ? 1 : 0);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.execSql();
}

QString sentConfirmation(bool vencidos, bool abertos, const QString& nome)
{
    // The combined case has to come first, because each of the single tests below would also be
    // true for it. With neither flag set the text is empty.
    if (vencidos && abertos)
        return QStringLiteral("Enviado e-mail das Ordens de Compra VENCIDAS e ABERTAS ao fornecedor ") + nome + QStringLiteral(" !");
    if (vencidos)
        return QStringLiteral("Enviado e-mail das Ordens de Compra VENCIDAS ao fornecedor ") + nome + QStringLiteral(" !");
    if (abertos)
        return QStringLiteral("Enviado e-mail das Ordens de Compra ABERTAS ao fornecedor ") + nome + QStringLiteral(" !");
    return {};
}

// Builds the entity whose tags fill the placeholders of the notification text. The values come
// from the current row alone, so with several orders the order and process numbers are those of
// the row the caller has moved to.
std::unique_ptr<TEntidade> pendingEntity(db::Query& row)
{
    const auto v = [&](const char* f) { return row.fieldByName(QString::fromLatin1(f)).value(); };
    // The key arrives as a floating point field and is kept as a 64-bit integer, the form
    // queuePendingNotification reads it back in.
    auto e = std::make_unique<TEntidade>(QVariant(qint64(row.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat())));
    e->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), kArquivoPendencias);
    e->adicionarTag(QStringLiteral("<NUMERO_PROCESSO>"), v("PROCESSO_COMPRA"));
    e->adicionarTag(QStringLiteral("<NUMERO_ORDEM_COMPRA>"), v("ORDEM_COMPRA"));
    e->adicionarTag(QStringLiteral("<E_MAIL_COMPRADOR>"), v("E_MAIL_COMPRADOR"));
    e->adicionarTag(QStringLiteral("<RAZAO_SOCIAL_EMPRESA>"), v("RAZAO_SOCIAL"));
    e->adicionarTag(QStringLiteral("<ENDERECO_EMPRESA>"), v("ENDERECO_EMPRESA"));
    e->adicionarTag(QStringLiteral("<FONE_EMPRESA>"), v("FONE"));
    e->adicionarTag(QStringLiteral("<RAZAO_SOCIAL_FORNECEDOR>"), v("NOME_FORNECEDOR"));
    return e;
}

// Collects year, number and document of the list's rows, either all of them or those whose SEL is
// 1; SEL values of 1, 0 and 1 give the first and third row. A closed list gives an empty result.
QList<MarkedOrder> listedOrders(db::Query& list, bool markedOnly)
{
    QList<MarkedOrder> out;
    if (!list.active())
        return out;
    // Read from the rows as they are, without moving the current row or reloading anything.
    const int sel = list.fieldByName(QStringLiteral("SEL")).index();
    const int ano = list.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).index();
    const int numero = list.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index();
    const int documento = list.fieldByName(QStringLiteral("DOCUMENTO")).index();
    const int count = list.recordCount();
    for (int row = 0; row < count; ++row)
        if (!markedOnly || list.valueAt(row, sel).toInt() == 1)
            out.append({list.valueAt(row, ano).toDouble(), list.valueAt(row, numero).toDouble(),
                        list.valueAt(row, documento).toString()});
    return out;
}

// Defined here, where the types held by its unique_ptr members are complete, which deleting them
// requires.
PendingSend::PendingSend() = default;
PendingSend::PendingSend(PendingSend&&) noexcept = default;
PendingSend::~PendingSend() = default;

// Access to all marked orders is checked before CLAUSULA_IN is touched, so one refused order stops
// the send with the stored documents unchanged.
PendingSend preparePendingSend(db::Query& list, const QList<MarkedOrder>& marked)
{
    for (const MarkedOrder& m : marked)
        host::requireOrderAccess(m.year, m.number);

    // Written-off orders are kept out of the report by its own parameters, so the list (and its marks and
    // its "Baixadas" box) is never reloaded for it.
    LimpaClausulaIn(kChavePendencias);
    // The key was emptied just above, so documents of an earlier send do not get into this report.
    for (const MarkedOrder& m : marked)
        InsereClausulaIn(kChavePendencias, QVariant(m.documento));

    PendingSend s;
    // The supplier's data are read from the last row, which moves the current row of the caller's
    // list.
    list.last();
    s.empresa = list.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    s.emailFornecedor = list.fieldByName(QStringLiteral("E_MAIL")).asString();
    s.nomeFornecedor = list.fieldByName(QStringLiteral("NOME_FORNECEDOR")).asString();
    // An empty list and a missing address both set this flag; noAddressMessage tells the two apart
    // by the supplier's name.
    s.semEmail = list.isEmpty() || list.fieldByName(QStringLiteral("E_MAIL")).isNull();
    if (!list.isEmpty())
        s.entidade = pendingEntity(list);

    // The query is held by pointer, so its address stays the same when the result is moved to the
    // caller.
    s.orders = std::make_unique<db::Query>();
    db::Query& orders = *s.orders;
    orders.name = QStringLiteral("QRFornecedor");
    preparePendingOrders(orders);
    // Parameters that the list also has take its type and value, so the report covers the same
    // supplier and filters as the list. The others keep what the preparation gave them.
    for (int i = 0; i < orders.params().count(); ++i) {
        db::Param& p = orders.params()[i];
        if (const db::Param* from = list.params().find(p.name())) {
            p.setDataType(from->dataType());
            p.setValue(from->value());
        }
    }
    // This must follow the copying above, which could otherwise bring in the list's own setting
    // and let written-off orders into the report.
    orders.paramByName(QStringLiteral("BAIXADOS")).setAsFloat(0);
    orders.afterOpen = [](db::Query& q) { setOrderListFormats(q); };
    orders.open();
    return s;
}

// Creates one portal link for all orders in the report query and returns its paragraph for the
// mail. The rows are read by index, so the query's current row does not move. The text is empty
// when the query is missing or closed, or when no link is created.
QString portalLinkParagraph(const PendingSend& s)
{
    if (!s.orders || !s.orders->active())
        return {};
    db::Query& orders = *s.orders;
    const int ano = orders.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).index();
    const int numero = orders.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index();
    QList<portal::OrderKey> keys;
    const int count = orders.recordCount();
    for (int row = 0; row < count; ++row)
        keys.append({orders.valueAt(row, ano).toDouble(), orders.valueAt(row, numero).toDouble()});
    // The supplier is taken from the parameter the query was opened with, so it does not depend on
    // the current row.
    const double supplier = orders.paramByName(QStringLiteral("FORNECEDOR")).asFloat();
    const std::optional<portal::NewLink> link = portal::createLink(s.empresa, supplier, keys, portal::Origin::PendingOrders);
    return link ? portal::linkParagraph(*link) : QString();
}

// An empty name stands for a list without orders, so the message then speaks of nothing to send
// instead of a missing address.
QString noAddressMessage(const QString& nome)
{
    return nome.isEmpty() ? QStringLiteral("Não foi possível enviar o email pois não existem pendências a serem enviadas!")
                          : QStringLiteral("Fornecedor ") + nome + QStringLiteral(", não possui e-mail, ele não receberá a ordem de compra!");
}

// A stored password that cannot be decrypted comes back empty instead of raising CipherError, so
// opening the mail settings does not fail because of it.
QString storedPassword(const CompanyMail& m)
{
    try {
        return mail::Decrypt(m.senhaArmazenada.left(255));
    } catch (const mail::CipherError&) {
        return {};
    }
}

// Makes one attempt to send the PDF and reports the outcome in the result; standard exceptions are
// caught and become its error text. An empty `run` sends in the calling thread, otherwise `run`
// receives the send as a function and decides where it is executed.
MailAttempt sendPendingMail(double empresa, const CompanyMail& m, const QString& senha, bool lembrar,
                            const QString& destinatario, const QString& assunto, const QString& corpo, const QString& pdf,
                            const QString& copia, const SendRunner& run)
{
    MailAttempt a;
    try {
        int r = 0;
        // The function writes to local variables by reference, so `run` must not return before the
        // send has finished.
        const auto send = [&](const std::atomic_bool& cancel) {
            r = mail::Enviar(m.hostPop3, m.portaPop3, m.emailComprador, senha, m.hostSmtp, m.portaSmtp,
                             m.emailComprador, senha, m.emailComprador, copia, destinatario, assunto, {pdf}, corpo,
                             m.autenticacao ? 1 : 0, m.conexaoSegura ? 1 : 0, QString(), 0, 1, &a.error, &a.messageId,
                             &cancel);
            // A cancel that arrives after the message was accepted does not count: the result is 1
            // then, and the attempt is reported as sent.
            a.cancelled = r != 1 && cancel;
        };
        if (run) {
            run(send);
        } else {
            // With no runner nobody can cancel, so the send gets a flag that stays false.
            const std::atomic_bool never{false};
            send(never);
        }
        if (r == 1) {
            // Sent: the caller must never send it again, even if remembering the password fails.
            a.sent = true;
            a.error.clear();
            rememberPassword(empresa, lembrar, senha);
        }
    } catch (const std::exception& e) {
        // An error from remembering the password also ends here with `sent` already true, so the
        // caller has to look at `sent` before it takes the error text as a failed send.
        a.error = QString::fromUtf8(e.what());
    }
    return a;
}

QString sendFailureText(const QString& reason)
{
    return QStringLiteral("Problema no envio do E-mail ...") + (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason);
}

// Stores one notification per recipient address instead of sending at once. An empty result means
// success, any other text is the reason to show. The right, the supplier, the recipients and the
// addresses are checked in turn, and a failed check returns before the addresses are registered or
// a notification is stored.
QString queuePendingNotification(TEntidade& entidade, double empresa, const QString& assunto,
                                 const QString& mensagem, const QString& pdf, const QString& copias, QList<qint64>* ids)
{
    constexpr int processo = 2;   // purchasing
    // Queuing stores new rows (the notifications and the recipients' new addresses).
    if (!host::mayChange(host::Right::Insert, host::kDetailScreen))
        return host::RightDenied(host::Right::Insert).message();
    TListaEntidades lista;
    // An entity without a positive key is not added, so the list stays empty and the next check
    // refuses it.
    if (entidade.idEntidade.toLongLong() > 0)
        lista.add(entidade.idEntidade.toString(), &entidade);
    if (lista.isEmpty())
        return QStringLiteral("ATENÇÃO: Não existe(m) Fornecedor(es) Selecionado(s).");
    const std::vector<notify::Destinatario> destinatarios = notify::destinatarios(lista, processo);
    if (destinatarios.empty())
        return QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.");

    TAnexo anexo;
    anexo.caminhoArquivo = pdf;
    anexo.nomeArquivo = QFileInfo(pdf).fileName();
    anexo.tamanhoArquivo = notify::getTamanhoArquivoFormatado(pdf);
    // The sender is worked out once from the current user and shared by all the notifications.
    const QString remetente = notify::remetentePadrao(processo, GetUsuario().trimmed());
    TListaNotificacoes notificacoes;
    for (const notify::Destinatario& d : destinatarios) {
        auto n = std::make_unique<TNotificacoes>();
        n->assunto = assunto;
        n->mensagem = mensagem;
        n->remetente = remetente;
        n->destinatario = d.email;
        n->tabela = QStringLiteral("ORVIK_MAT.PROCESSO_COMPRA");
        n->chave = qint64(d.idEntidade);
        n->nome = d.nome;
        n->idProcesso = processo;
        n->codigoEmpresa = empresa;
        n->ListaAnexos.add(anexo);
        // The list is keyed by the id as text, so the floating point id goes through an integer
        // first: 1234567 would otherwise become "1.23457e+06" and miss its entry.
        n->Entidade = lista.find(QString::number(qint64(d.idEntidade)));
        notificacoes.push_back(std::move(n));
    }
    // Validation comes before the registration below, so a list with a bad address registers none
    // of its addresses.
    const QString falha = notify::validarListaDeEmail(notificacoes);
    if (!falha.isEmpty())
        return falha;
    notify::gravarEmailsEntidade(notificacoes, processo);
    // The copies are ours, not the supplier's: added after its addresses were registered.
    if (!copias.isEmpty())
        for (const auto& n : notificacoes)
            n->destinatario = n->destinatario.toString() + QLatin1Char(';') + copias;
    QStringList erros;
    // Individual errors are collected through the callback and joined one per line; the general
    // text is used when the call fails without reporting any.
    if (!notify::notificar(notificacoes, [&](const QString& erro) { erros << erro; }))
        return erros.isEmpty() ? QStringLiteral("As notificações não foram gravadas.") : erros.join(QLatin1Char('\n'));
    // The keys are handed out only after the queuing succeeded, and are added behind whatever the
    // caller's list already holds. A null `ids` means the caller does not need them.
    if (ids)
        for (const auto& n : notificacoes)
            ids->append(n->idNotificacao.toLongLong());
    return {};
}

} // namespace followup
