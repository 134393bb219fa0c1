/*
 * Creates, finds, lists and revokes supplier links, and keeps the public address they start with.
 * createLink turns orders into items and hands them to createLinkForLines, which needs a usable
 * address, keeps the pending lines and writes the link with them in one transaction. findLink goes
 * the other way: it hashes an incoming token and looks for that hash. The stored expiry is the
 * first moment a link no longer opens, so the dates handed out are one day earlier. Creation,
 * expiry and revocation all go by the database's clock.
 */
#include "portal/SupplierLinks.h"

#include "host/data/OrderAccess.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "portal/PortalSql.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace portal {

namespace {

// Must stay a multiple of 4, because newToken fills 32-bit words. 32 bytes are 256 bits, which at
// 6 bits a character make 43 characters without padding; wellFormedToken demands that length, so
// the two change together.
constexpr int kTokenBytes = 32;

QString newToken()
{
    // The system generator reads the kernel's random source: fit for secrets.
    quint32 words[kTokenBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    // The URL alphabet uses - and _ in place of + and /, so the token can stand in a path without
    // escaping.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), kTokenBytes)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool loopbackHost(const QString& host)
{
    // QUrl gives an IPv6 host without its brackets, which is why that form is compared bare.
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// The company's validity of a link in days (30 when it has no setting), kept within a year.
int validityDays(double company)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT DIAS_VALIDADE_LINK_FORNECEDOR FROM ORVIK_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA"));
    sql::bind(q, {{QStringLiteral("EMPRESA"), company}});
    q.open();
    // A company without a row and one with a null setting both get 30. The clamp turns 0 into 1
    // and 1000 into 365.
    const qint64 days = q.isEmpty() || q.field(0).isNull() ? 30 : q.field(0).asInteger();
    return int(std::clamp<qint64>(days, 1, 365));
}

} // namespace

QString publicUrlProblem(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // createLinkForLines appends a path to this address, and it would land inside a query or
    // fragment if there were one. An empty text has no host and is refused here too, which
    // publicUrl relies on.
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return QStringLiteral("endereço público inválido: %1").arg(text);
    if (url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopbackHost(url.host())))
        return {};
    return QStringLiteral("o endereço público deve usar https (http só em 127.0.0.1): %1").arg(text);
}

QString publicUrl()
{
    db::Query q;
    // MAX gives one row even for an empty table, so the field can be read without a test; its null
    // then ends as an empty address.
    q.setSql(QStringLiteral("SELECT MAX(URL_PORTAL_FORNECEDOR) URL FROM ORVIK.CONFIG_ORVIK"));
    q.open();
    QString url = q.field(0).asString().trimmed();
    // The link path begins with a slash of its own, which a trailing one here would double.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    // A stored address that breaks the rules counts as none, and createLinkForLines then makes no
    // link.
    return publicUrlProblem(url).isEmpty() ? url : QString();
}

void recordPublicUrl(const QString& url)
{
    const QString problem = publicUrlProblem(url);
    if (!problem.isEmpty())
        throw db::DatabaseError(problem);
    db::inTransaction([&] {
        // The update has no condition, so zero changed rows means the table is empty, and only
        // then is a row inserted.
        if (sql::exec({QStringLiteral("UPDATE ORVIK.CONFIG_ORVIK SET URL_PORTAL_FORNECEDOR = :URL")}, {{QStringLiteral("URL"), url}}) == 0)
            sql::exec({QStringLiteral("INSERT INTO ORVIK.CONFIG_ORVIK (URL_PORTAL_FORNECEDOR) VALUES (:URL)")},
                      {{QStringLiteral("URL"), url}});
    });
}

// No salt goes in, because findLink searches by this value and equal tokens must give equal
// hashes. Stored links depend on the exact form, lower-case hex of the SHA-256: a change here
// would leave them impossible to find.
QString tokenHash(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

bool wellFormedToken(const QString& token)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    return form.match(token).hasMatch();
}

// Collects the items of the orders whether pending or not and leaves the choice to
// createLinkForLines. An order listed twice does no harm, since repeated items are dropped there.
// The access check comes before an order's items are read, and nothing is written until all orders
// have been through it.
std::optional<NewLink> createLink(double company, double supplier, const QList<OrderKey>& orders, Origin origin)
{
    QList<double> items;
    for (const OrderKey& o : orders) {
        host::requireOrderAccess(o.year, o.number);
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("SELECT I.ID_ITEM_COMPRA FROM ORVIK_MAT.ITEM_COMPRA I"),
            QStringLiteral(" WHERE I.ANO_ORDEM_COMPRA = :ANO AND I.NUMERO_ORDEM_COMPRA = :NUMERO ORDER BY I.ID_ITEM_COMPRA"),
        });
        sql::bind(q, {{QStringLiteral("ANO"), o.year}, {QStringLiteral("NUMERO"), o.number}});
        for (q.open(); !q.eof(); q.next())
            items << q.field(0).asFloat();
    }
    return createLinkForLines(company, supplier, items, origin);
}

std::optional<NewLink> createLinkForLines(double company, double supplier, const QList<double>& items, Origin origin)
{
    const QString base = publicUrl();
    if (base.isEmpty() || items.isEmpty())
        return std::nullopt;
    // Only the supplier's lines still pending go into the link.
    const QStringList pendingLine{
        QStringLiteral("  FROM ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral(" WHERE I.ID_ITEM_COMPRA = :ITEM"),
        QStringLiteral("   AND O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND O.CODIGO_FORNECEDOR = :FORNECEDOR AND O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL"),
        QStringLiteral("   AND I.APROVADO = 1 AND I.QUANTIDADE > NVL(I.QUANTIDADE_RECEBIDA, 0)"),
    };
    QList<double> pending;
    for (double item : items) {
        db::Query q;
        q.setSql(QStringList{QStringLiteral("SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA")} + pendingLine);
        sql::bind(q, {{QStringLiteral("ITEM"), item}, {QStringLiteral("FORNECEDOR"), supplier}});
        q.open();
        // An item that is not pending, or is another supplier's, gives no row and is passed over
        // without an error. A repeated item is dropped as well, so it enters the link once.
        if (q.isEmpty() || pending.contains(item))
            continue;
        // Callers can bring a list of lines without going through createLink, so the order behind
        // each kept line is checked here as well.
        host::requireOrderAccess(q.field(0).asFloat(), q.field(1).asFloat());
        pending << item;
    }
    if (pending.isEmpty())
        return std::nullopt;

    NewLink link;
    link.token = newToken();
    link.url = base + QStringLiteral("/r/") + link.token;
    const int days = validityDays(company);
    // The link and its lines are written together: an error on one line also undoes the link, so
    // none is left with part of its lines.
    db::inTransaction([&] {
        link.id = sql::nextValue(QStringLiteral("ORVIK_MAT.SQ_LINK_FORNECEDOR"));
        // The expiry is a midnight, one day past the last valid day. A link made on 10 June with
        // 30 days gets 10 June + 1 + 30 = 11 July at 00:00, so it opens through the whole of 10
        // July, whatever the hour it was made.
        sql::exec({QStringLiteral("INSERT INTO ORVIK_MAT.LINK_FORNECEDOR (ID_LINK_FORNECEDOR, HASH_TOKEN, CODIGO_EMPRESA,"),
                   QStringLiteral("       CODIGO_FORNECEDOR, ORIGEM, DATA_CRIACAO, USUARIO_CRIACAO, DATA_EXPIRACAO)"),
                   QStringLiteral("VALUES (:ID, :HASH, :EMPRESA, :FORNECEDOR, :ORIGEM, SYSDATE, USER, TRUNC(SYSDATE) + 1 + :DIAS)")},
                  {{QStringLiteral("ID"), link.id},
                   {QStringLiteral("HASH"), tokenHash(link.token)},
                   {QStringLiteral("EMPRESA"), company},
                   {QStringLiteral("FORNECEDOR"), supplier},
                   {QStringLiteral("ORIGEM"), QString(QChar::fromLatin1(char(origin)))},
                   {QStringLiteral("DIAS"), double(days)}});
        for (double item : pending)
            sql::exec({QStringLiteral("INSERT INTO ORVIK_MAT.LINK_FORNECEDOR_ITEM (ID_LINK_FORNECEDOR, ID_ITEM_COMPRA) VALUES (:ID, :ITEM)")},
                      {{QStringLiteral("ID"), link.id}, {QStringLiteral("ITEM"), item}});
    });
    // The database worked out the expiry from its own date, so it is read back rather than
    // computed again here, where the clock may show another day.
    db::Query q;
    q.setSql(QStringLiteral("SELECT DATA_EXPIRACAO FROM ORVIK_MAT.LINK_FORNECEDOR WHERE ID_LINK_FORNECEDOR = :ID"));
    q.addField(QStringLiteral("DATA_EXPIRACAO"), db::FieldType::DateTime);
    sql::bind(q, {{QStringLiteral("ID"), link.id}});
    q.open();
    // The last whole day the link opens.
    link.expires = q.field(0).asDateTime().date().addDays(-1);
    return link;
}

QString linkParagraph(const NewLink& link)
{
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls a percent sign and digit inside the address could be taken for a place.
    return QStringLiteral("Para confirmar as datas de entrega destes itens ou propor outras, acesse:\n%1\n"
                          "(link pessoal, válido até %2)")
        .arg(link.url, link.expires.toString(QStringLiteral("dd/MM/yyyy")));
}

LinkInfo findLink(const QString& token)
{
    // Starts as Unknown, and each early return below hands it back like that.
    LinkInfo info;
    if (!wellFormedToken(token))
        return info;
    db::Query q;
    // Revocation is tested before expiry, so a link that is both is reported as revoked. An expiry
    // equal to the current time already counts as expired.
    q.setSql(QStringList{
        QStringLiteral("SELECT L.ID_LINK_FORNECEDOR, L.CODIGO_EMPRESA, L.CODIGO_FORNECEDOR, L.DATA_EXPIRACAO,"),
        QStringLiteral("       CASE WHEN L.DATA_REVOGACAO IS NOT NULL THEN 'R' WHEN L.DATA_EXPIRACAO <= SYSDATE THEN 'E' ELSE 'V' END ESTADO,"),
        QStringLiteral("       F.RAZAO_SOCIAL, E.RAZAO_SOCIAL EMPRESA"),
        QStringLiteral("  FROM ORVIK_MAT.LINK_FORNECEDOR L, ORVIK_MAT.FORNECEDOR F, ORVIK_FIS.EMPRESA E"),
        QStringLiteral(" WHERE L.HASH_TOKEN = :HASH"),
        QStringLiteral("   AND F.CODIGO_FORNECEDOR = L.CODIGO_FORNECEDOR AND E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        // The portal's own user answers only for the companies it may use.
        QStringLiteral("   AND L.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
    });
    q.addField(QStringLiteral("DATA_EXPIRACAO"), db::FieldType::DateTime);
    sql::bind(q, {{QStringLiteral("HASH"), tokenHash(token)}});
    q.open();
    // This also covers a link of a company the current user may not use: the caller sees Unknown,
    // just as for a token that was never stored.
    if (q.isEmpty())
        return info;
    info.id = q.field(0).asFloat();
    info.company = q.field(1).asFloat();
    info.supplier = q.field(2).asFloat();
    info.expires = q.field(3).asDateTime().date().addDays(-1);
    const QString state = q.field(4).asString();
    info.state = state == QLatin1String("R") ? LinkState::Revoked : state == QLatin1String("E") ? LinkState::Expired : LinkState::Valid;
    info.supplierName = q.field(5).asString();
    info.companyName = q.field(6).asString();
    return info;
}

// Fills the caller's query and leaves it open for reading. A supplier of 0 makes DECODE compare
// the column with itself, which lifts the filter; another number is compared as it is.
void openLinks(db::Query& q, double supplier)
{
    // The query may still be open from an earlier call, for instance when a list is refreshed.
    q.close();
    q.setSql(QStringList{
        QStringLiteral("SELECT L.ID_LINK_FORNECEDOR, L.CODIGO_EMPRESA, L.CODIGO_FORNECEDOR, L.ORIGEM, L.DATA_CRIACAO,"),
        QStringLiteral("       L.USUARIO_CRIACAO, L.DATA_EXPIRACAO - 1 VALIDO_ATE, L.DATA_REVOGACAO, L.DATA_ULTIMO_ACESSO,"),
        QStringLiteral("       (SELECT COUNT(*) FROM ORVIK_MAT.LINK_FORNECEDOR_ITEM I WHERE I.ID_LINK_FORNECEDOR = L.ID_LINK_FORNECEDOR) LINHAS,"),
        QStringLiteral("       (SELECT COUNT(*) FROM ORVIK_MAT.PROPOSTA_ENTREGA P WHERE P.ID_LINK_FORNECEDOR = L.ID_LINK_FORNECEDOR) RESPOSTAS"),
        QStringLiteral("  FROM ORVIK_MAT.LINK_FORNECEDOR L"),
        QStringLiteral(" WHERE L.CODIGO_FORNECEDOR = DECODE(:FORNECEDOR, 0, L.CODIGO_FORNECEDOR, :FORNECEDOR)"),
        QStringLiteral("   AND L.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
        QStringLiteral(" ORDER BY L.ID_LINK_FORNECEDOR DESC"),
    });
    // The fields stay with the query between calls, so they are added just the first time; one of
    // them stands for the whole set in this test.
    if (!q.findField(QStringLiteral("DATA_CRIACAO"))) {
        q.addField(QStringLiteral("ID_LINK_FORNECEDOR"), db::FieldType::Integer);
        q.addField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Integer);
        q.addField(QStringLiteral("CODIGO_FORNECEDOR"), db::FieldType::Integer);
        q.addField(QStringLiteral("ORIGEM"), db::FieldType::String);
        q.addField(QStringLiteral("DATA_CRIACAO"), db::FieldType::DateTime);
        q.addField(QStringLiteral("USUARIO_CRIACAO"), db::FieldType::String);
        q.addField(QStringLiteral("VALIDO_ATE"), db::FieldType::Date);
        q.addField(QStringLiteral("DATA_REVOGACAO"), db::FieldType::DateTime);
        q.addField(QStringLiteral("DATA_ULTIMO_ACESSO"), db::FieldType::DateTime);
        q.addField(QStringLiteral("LINHAS"), db::FieldType::Integer);
        q.addField(QStringLiteral("RESPOSTAS"), db::FieldType::Integer);
    }
    sql::bind(q, {{QStringLiteral("FORNECEDOR"), supplier}});
    q.open();
}

void revokeLink(double id)
{
    // The permission check and the update share one transaction, and the exception below leaves it
    // before anything is changed.
    db::inTransaction([&] {
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("SELECT COUNT(*) QTDE FROM ORVIK_MAT.LINK_FORNECEDOR L"),
            QStringLiteral(" WHERE L.ID_LINK_FORNECEDOR = :ID"),
            QStringLiteral("   AND L.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
        });
        sql::bind(q, {{QStringLiteral("ID"), id}});
        q.open();
        // COUNT gives a row in any case, so a missing link shows as 0. A link of another company
        // gives 0 too, and the message covers both.
        if (q.field(0).asFloat() == 0)
            throw db::DatabaseError(QStringLiteral("Link %1 não encontrado ou de empresa não permitida ao usuário.").arg(qint64(id)));
        // For a link already revoked the condition matches no row, so the call ends quietly and
        // the first date and user stay.
        sql::exec({QStringLiteral("UPDATE ORVIK_MAT.LINK_FORNECEDOR SET DATA_REVOGACAO = SYSDATE, USUARIO_REVOGACAO = USER"),
                   QStringLiteral(" WHERE ID_LINK_FORNECEDOR = :ID AND DATA_REVOGACAO IS NULL")},
                  {{QStringLiteral("ID"), id}});
    });
}

} // namespace portal
