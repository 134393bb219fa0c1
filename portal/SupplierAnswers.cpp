/*
 * Lists a link's pending lines with their latest answers, parses and checks what the supplier
 * sends, and records it as proposals. linkLines and storedLine share one filter, so a line that is
 * shown and a line that may be answered meet the same conditions. recordAnswers does the writing:
 * in one transaction it locks the link, reads its state, then takes each answer through lock,
 * reread, check, replacement of the waiting proposal and insert. A broken rule leaves the
 * transaction as an AnswerRefused exception.
 */
#include "portal/SupplierAnswers.h"

#include "host/data/OrderAccess.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "portal/PortalSql.h"
#include "portal/SupplierLinks.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace portal {

namespace {

// Quantities are kept at four decimals: rules compare them as whole ten-thousandths.
qint64 scaled(double quantity) { return std::llround(quantity * 10000.0); }

const QStringList& pendingLineFilter()
{
    static const QStringList lines{
        QStringLiteral("   AND I.ID_ITEM_COMPRA = L.ID_ITEM_COMPRA"),
        QStringLiteral("   AND O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL AND I.APROVADO = 1"),
        QStringLiteral("   AND I.QUANTIDADE > NVL(I.QUANTIDADE_RECEBIDA, 0)"),
    };
    return lines;
}

// What recordAnswers takes from the database rather than from the supplier's answer.
struct StoredLine {
    double year = 0, number = 0, pending = 0, company = 0;
};

// Gives nothing both when the item is not in this link and when it is no longer pending, so the
// caller's refusal has to name both reasons. With 10 ordered and 4 received, pending is 6; a null
// received quantity counts as 0.
std::optional<StoredLine> storedLine(double linkId, double idItem)
{
    db::Query q;
    q.setSql(QStringList{
                 QStringLiteral("SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, I.QUANTIDADE - NVL(I.QUANTIDADE_RECEBIDA, 0) PENDENTE,"),
                 QStringLiteral("       O.CODIGO_EMPRESA"),
                 QStringLiteral("  FROM ORVIK_MAT.LINK_FORNECEDOR_ITEM L, ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.ORDEM_COMPRA O"),
                 QStringLiteral(" WHERE L.ID_LINK_FORNECEDOR = :LINK AND L.ID_ITEM_COMPRA = :ITEM"),
             } + pendingLineFilter());
    sql::bind(q, {{QStringLiteral("LINK"), linkId}, {QStringLiteral("ITEM"), idItem}});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return StoredLine{q.field(0).asFloat(), q.field(1).asFloat(), q.field(2).asFloat(), q.field(3).asFloat()};
}

// Throws at the first broken rule, with the item's name in front of the message. The comment is
// checked for both kinds of answer.
void checkAnswer(const LineAnswer& a, const StoredLine& line, const QDate& today, const QString& name)
{
    const QString problem = commentProblem(a.comment);
    if (!problem.isEmpty())
        throw AnswerRefused(name + QStringLiteral(": ") + problem);
    // Dates do not matter for a confirmation: recordAnswers skips any deliveries that come with
    // it.
    if (a.kind == LineAnswer::Kind::Confirm)
        return;
    if (a.deliveries.isEmpty())
        throw AnswerRefused(name + QStringLiteral(": informe ao menos uma data de entrega."));
    if (a.deliveries.size() > kMaxDatesPerLine)
        throw AnswerRefused(name + QStringLiteral(": informe no máximo %1 datas.").arg(kMaxDatesPerLine));
    qint64 total = 0;
    for (const ProposedDelivery& d : a.deliveries) {
        if (!d.date.isValid())
            throw AnswerRefused(name + QStringLiteral(": data inválida."));
        if (d.date < today)
            throw AnswerRefused(name + QStringLiteral(": a data %1 já passou.").arg(d.date.toString(QStringLiteral("dd/MM/yyyy"))));
        // The limit is 3 * 366 = 1098 days from today, and that last day itself still passes.
        if (d.date > today.addDays(kMaxDaysAhead))
            throw AnswerRefused(name + QStringLiteral(": a data %1 está longe demais.").arg(d.date.toString(QStringLiteral("dd/MM/yyyy"))));
        // The test is written as "not above zero" so that NaN, which fails the comparison, is
        // refused too. It has to come before scaled, because llround has no specified result for
        // NaN or infinity.
        if (!(d.quantity > 0) || !std::isfinite(d.quantity))
            throw AnswerRefused(name + QStringLiteral(": informe quantidades maiores que zero."));
        // 1.23456 gives 12345.6, which is 0.4 away from the whole 12346, and is refused; 2.5 gives
        // 25000 and passes. The tolerance is there for binary rounding.
        if (std::abs(d.quantity * 10000.0 - double(scaled(d.quantity))) > 1e-6)
            throw AnswerRefused(name + QStringLiteral(": use no máximo quatro casas decimais nas quantidades."));
        total += scaled(d.quantity);
    }
    // Whole units keep rounding out of the sum: 0.1 and 0.2 make 1000 + 2000 = 3000, equal to a
    // pending 0.3, while added as doubles they would come out above it. A sum below the pending
    // quantity is accepted.
    if (total > scaled(line.pending))
        throw AnswerRefused(name + QStringLiteral(": as quantidades somam mais que o pendente (%1).").arg(quantityText(line.pending)));
}

} // namespace

QString quantityText(double quantity)
{
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // The four fixed decimals guarantee a separator, which stops the loop below from eating zeros
    // of the whole part: 10 is written 10,0000 and ends as 10, not 1. 1234.5 goes from 1.234,5000
    // to 1.234,5.
    QString text = br.toString(double(scaled(quantity)) / 10000.0, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(br.decimalPoint()))
        text.chop(1);
    return text;
}

QList<LinkLine> linkLines(double linkId)
{
    db::Query q;
    q.setSql(QStringList{
                 QStringLiteral("SELECT I.ID_ITEM_COMPRA, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, I.CODIGO_MATERIAL,"),
                 QStringLiteral("       M.NOME, NVL(I.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA) UNIDADE,"),
                 QStringLiteral("       I.QUANTIDADE - NVL(I.QUANTIDADE_RECEBIDA, 0) PENDENTE, O.PREVISAO_ENTREGA"),
                 QStringLiteral("  FROM ORVIK_MAT.LINK_FORNECEDOR_ITEM L, ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.ORDEM_COMPRA O, ORVIK_MAT.MATERIAL M"),
                 QStringLiteral(" WHERE L.ID_LINK_FORNECEDOR = :LINK AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
             } + pendingLineFilter()
             + QStringList{QStringLiteral(" ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, I.ID_ITEM_COMPRA")});
    q.addField(QStringLiteral("PREVISAO_ENTREGA"), db::FieldType::DateTime);
    sql::bind(q, {{QStringLiteral("LINK"), linkId}});
    QList<LinkLine> out;
    for (q.open(); !q.eof(); q.next()) {
        LinkLine l;
        l.idItem = q.field(0).asFloat();
        l.order = QStringLiteral("%1/%2").arg(q.field(1).asInteger()).arg(q.field(2).asInteger());
        l.document = q.field(3).asString();
        l.material = q.field(4).asFloat();
        l.materialName = q.field(5).asString();
        l.unit = q.field(6).asString();
        l.pending = q.field(7).asFloat();
        l.expected = q.field(8).asDateTime().date();
        out.append(l);
    }
    // The proposal is looked up by item and not by link, so an answer given through another link
    // shows here too. Replaced proposals, marked 'S', are left out, and the descending key puts
    // the newest in the first row, the only one read. A line without a proposal keeps its null
    // letters and dates.
    for (LinkLine& l : out) {
        db::Query p;
        p.setSql(QStringList{
            QStringLiteral("SELECT P.ID_PROPOSTA_ENTREGA, P.SITUACAO, P.TIPO, P.DATA_RESPOSTA, P.DATA_DECISAO, P.COMENTARIO"),
            QStringLiteral("  FROM ORVIK_MAT.PROPOSTA_ENTREGA P"),
            QStringLiteral(" WHERE P.ID_ITEM_COMPRA = :ITEM AND P.SITUACAO <> 'S'"),
            QStringLiteral(" ORDER BY P.ID_PROPOSTA_ENTREGA DESC"),
        });
        p.addField(QStringLiteral("DATA_RESPOSTA"), db::FieldType::DateTime);
        p.addField(QStringLiteral("DATA_DECISAO"), db::FieldType::DateTime);
        sql::bind(p, {{QStringLiteral("ITEM"), l.idItem}});
        p.open();
        if (p.isEmpty())
            continue;
        const double id = p.field(0).asFloat();
        l.answerState = firstChar(p.field(1).asString());
        l.answerKind = firstChar(p.field(2).asString());
        l.answeredOn = p.field(3).asDateTime().date();
        l.decidedOn = p.field(4).asDateTime().date();
        l.comment = p.field(5).asString();
        db::Query d;
        d.setSql(QStringLiteral("SELECT DATA_ENTREGA, QUANTIDADE FROM ORVIK_MAT.PROPOSTA_ENTREGA_DATA WHERE ID_PROPOSTA_ENTREGA = :ID ORDER BY SEQUENCIA"));
        d.addField(QStringLiteral("DATA_ENTREGA"), db::FieldType::DateTime);
        sql::bind(d, {{QStringLiteral("ID"), id}});
        // Stays empty for a confirmation, because recordAnswers stores no date rows for one.
        QStringList parts;
        for (d.open(); !d.eof(); d.next())
            parts << d.field(0).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(": ")
                         + quantityText(d.field(1).asFloat());
        l.answerDates = parts.join(QStringLiteral("; "));
    }
    return out;
}

QList<double> recordAnswers(const QString& token, const QList<LineAnswer>& answers, const RecordedHook& recorded)
{
    if (answers.isEmpty())
        throw AnswerRefused(QStringLiteral("Nenhuma linha foi respondida."));
    QList<double> ids;
    // An exception at a later line also undoes the answers already inserted for earlier lines, the
    // link's access date and whatever the hook wrote through this transaction.
    db::inTransaction([&] {
        // The link's row lock first: answers through one link queue here, and its state is read after it.
        if (wellFormedToken(token))
            sql::exec({QStringLiteral("UPDATE ORVIK_MAT.LINK_FORNECEDOR SET DATA_ULTIMO_ACESSO = SYSDATE WHERE HASH_TOKEN = :HASH")},
                      {{QStringLiteral("HASH"), tokenHash(token)}});
        // A malformed token skipped the update above and comes back as Unknown here, so it is
        // refused like one that is not stored. revokeLink updates the same row, so a revocation is
        // either seen now or waits until this transaction ends.
        const LinkInfo link = findLink(token);
        if (link.state != LinkState::Valid)
            throw AnswerRefused(link.state == LinkState::Unknown ? QStringLiteral("Link não encontrado.")
                                                                 : QStringLiteral("Este link não está mais válido."),
                                true);
        const QDate today = sql::today();
        // Without this set, a second answer to an item would mark the first, inserted a moment
        // before, as replaced.
        QSet<qint64> seen;
        for (const LineAnswer& a : answers) {
            const QString name = QStringLiteral("Item %1").arg(qint64(a.idItem));
            if (seen.contains(qint64(a.idItem)))
                throw AnswerRefused(name + QStringLiteral(": respondido mais de uma vez."));
            seen.insert(qint64(a.idItem));
            // The item's row lock, as future deliveries take it: answers to the same line queue here.
            sql::exec({QStringLiteral("UPDATE ORVIK_MAT.ITEM_COMPRA SET QUANTIDADE = QUANTIDADE WHERE ID_ITEM_COMPRA = :ITEM")},
                      {{QStringLiteral("ITEM"), a.idItem}});
            // Both the ordered and the received quantity sit in the row just locked, so the
            // pending figure cannot change between this read and the insert.
            const std::optional<StoredLine> line = storedLine(link.id, a.idItem);
            if (!line)
                throw AnswerRefused(name + QStringLiteral(": não está mais pendente ou não faz parte deste link."));
            host::requireOrderAccess(line->year, line->number);
            checkAnswer(a, *line, today, name);

            // This has to run before the insert below, which also writes 'P': the other way round
            // the new proposal would be marked as replaced itself. Accepted and rejected proposals
            // stay as they are.
            sql::exec({QStringLiteral("UPDATE ORVIK_MAT.PROPOSTA_ENTREGA SET SITUACAO = 'S'"),
                       QStringLiteral(" WHERE ID_ITEM_COMPRA = :ITEM AND SITUACAO = 'P'")},
                      {{QStringLiteral("ITEM"), a.idItem}});
            const double id = sql::nextValue(QStringLiteral("ORVIK_MAT.SQ_PROPOSTA_ENTREGA"));
            const bool confirms = a.kind == LineAnswer::Kind::Confirm;
            // The row comes from a select on the order so that the date expected at this moment is
            // kept in PREVISAO_ATUAL beside the answer.
            sql::exec({QStringLiteral("INSERT INTO ORVIK_MAT.PROPOSTA_ENTREGA (ID_PROPOSTA_ENTREGA, ID_LINK_FORNECEDOR, ID_ITEM_COMPRA,"),
                       QStringLiteral("       TIPO, PREVISAO_ATUAL, COMENTARIO, DATA_RESPOSTA, SITUACAO)"),
                       QStringLiteral("SELECT :ID, :LINK, :ITEM, :TIPO, O.PREVISAO_ENTREGA, :COMENTARIO, SYSDATE, 'P'"),
                       QStringLiteral("  FROM ORVIK_MAT.ORDEM_COMPRA O"),
                       QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA = :ANO AND O.NUMERO_ORDEM_COMPRA = :NUMERO")},
                      {{QStringLiteral("ID"), id},
                       {QStringLiteral("LINK"), link.id},
                       {QStringLiteral("ITEM"), a.idItem},
                       {QStringLiteral("TIPO"), confirms ? QStringLiteral("C") : QStringLiteral("N")},
                       {QStringLiteral("COMENTARIO"), a.comment.trimmed()},
                       {QStringLiteral("ANO"), line->year},
                       {QStringLiteral("NUMERO"), line->number}});
            // Numbers run from 1 in the order of the supplier's list, and linkLines reads the
            // dates back in that order.
            int sequence = 0;
            for (const ProposedDelivery& d : a.deliveries)
                if (!confirms)
                    sql::exec({QStringLiteral("INSERT INTO ORVIK_MAT.PROPOSTA_ENTREGA_DATA (ID_PROPOSTA_ENTREGA, SEQUENCIA, DATA_ENTREGA, QUANTIDADE)"),
                               QStringLiteral("VALUES (:ID, :SEQUENCIA, :DATA, :QUANTIDADE)")},
                              {{QStringLiteral("ID"), id},
                               {QStringLiteral("SEQUENCIA"), double(++sequence)},
                               {QStringLiteral("DATA"), d.date},
                               {QStringLiteral("QUANTIDADE"), double(scaled(d.quantity)) / 10000.0}});
            ids.append(id);
            // Calling an empty std::function throws, so the default hook must be skipped.
            if (recorded)
                recorded(id, confirms, line->company);
        }
    });
    return ids;
}

// 30/06/2025 and 2025-06-30 give the same date, and an impossible one such as 31/02/2025 gives
// nothing. Whether the date is in range is left to checkAnswer.
std::optional<QDate> parseAnswerDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<double> parseAnswerQuantity(const QString& text)
{
    // Brazilian first ("1.234,5", "2,5", "1.234"); a dot that cannot be a thousands separator is the
    // decimal point ("2.5").
    QString t = text.trimmed();
    // Three digits after each dot make it a thousands separator, so 1.234 is read as 1234, while
    // 12.34 falls through to the second pattern and stays 12.34. Signs and exponents fit neither
    // pattern. Zero does, and is refused later by checkAnswer.
    static const QRegularExpression brazilian(QStringLiteral("^([0-9]{1,3}(\\.[0-9]{3})+|[0-9]+)(,[0-9]+)?$"));
    static const QRegularExpression plain(QStringLiteral("^[0-9]+\\.[0-9]+$"));
    // The dots must go before the comma becomes one, or the decimal point would be removed with
    // them: 1.234,5 turns into 1234,5 and then 1234.5.
    if (brazilian.match(t).hasMatch())
        t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    else if (!plain.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString commentProblem(const QString& text)
{
    // The size counts UTF-16 units of the text as given, before recordAnswers trims it. Exactly
    // 500 passes.
    if (text.size() > kMaxCommentLength)
        return QStringLiteral("o comentário passa de %1 caracteres.").arg(kMaxCommentLength);
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            return QStringLiteral("o comentário contém caracteres de controle.");
    return {};
}

} // namespace portal
