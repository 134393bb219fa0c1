/*
 * Finds the order lines whose next reminder is due on a given day and bundles them into one
 * message per company, supplier and level. The SQL does all the deciding; dueReminders binds the
 * scope and the day, then cuts the sorted rows into messages. The remaining functions reduce a
 * message, or a reminder already stored, to its item ids, and write the lines out as text for the
 * message body. Nothing here writes to the database: a line moves up a level only through the rows
 * that the sending code inserts into LEMBRETE_FOLLOW_UP_ITEM.
 */
#include "followup/data/Reminders.h"

#include "followup/data/ReminderLevels.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"


namespace followup {

// A line's next level is its highest active one plus 1, and the join drops it when the company has
// no such level. A reserved level counts too, but the EXISTS wants the previous one sent ('E' or
// 'F'), so a line being sent is not due again. With DIAS = 5 and 10 May expected, it is due from
// 15 May; from level 2 on, the interval since the last sending must also have passed. Deliveries
// of 10 and 20 with 10 received: 10 - 10 is not above 0, 30 - 10 is, so the second date counts.
QStringList dueReminderLinesSql()
{
    // The line's expected date: the first future delivery that what was received does not cover yet (the
    // deliveries in date order, each covering its quantity), else the order's.
    return {
        QStringLiteral("SELECT /*PRG#1590*/ X.CODIGO_EMPRESA, X.CODIGO_FORNECEDOR, X.NOME_FORNECEDOR, X.NIVEL,"),
        QStringLiteral("       X.ANO_ORDEM_COMPRA, X.NUMERO_ORDEM_COMPRA, X.DOCUMENTO, X.PROCESSO_COMPRA,"),
        QStringLiteral("       X.ID_ITEM_COMPRA, X.MATERIAL, X.UNIDADE, X.QUANTIDADE_PENDENTE, X.PREVISAO_LINHA"),
        QStringLiteral("  FROM (SELECT O.CODIGO_EMPRESA, O.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL NOME_FORNECEDOR,"),
        QStringLiteral("               O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM DOCUMENTO,"),
        QStringLiteral("               DECODE(O.ANO_PROCESSO, NULL, NULL, O.ANO_PROCESSO||'/'||O.NUMERO_PROCESSO) PROCESSO_COMPRA,"),
        QStringLiteral("               I.ID_ITEM_COMPRA, M.NOME MATERIAL, NVL(I.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA) UNIDADE,"),
        QStringLiteral("               I.QUANTIDADE - I.QUANTIDADE_RECEBIDA QUANTIDADE_PENDENTE,"),
        QStringLiteral("               NVL((SELECT MIN(E.DATA_ENTREGA) FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA E"),
        QStringLiteral("                     WHERE E.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA"),
        QStringLiteral("                       AND ROUND((SELECT SUM(E2.QUANTIDADE) FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA E2"),
        QStringLiteral("                                   WHERE E2.ID_ITEM_COMPRA = E.ID_ITEM_COMPRA"),
        QStringLiteral("                                     AND (E2.DATA_ENTREGA < E.DATA_ENTREGA"),
        QStringLiteral("                                          OR (E2.DATA_ENTREGA = E.DATA_ENTREGA"),
        QStringLiteral("                                              AND E2.ID_ITEM_COMPRA_ENTREGA_FUTURA <= E.ID_ITEM_COMPRA_ENTREGA_FUTURA)))"),
        QStringLiteral("                                 - I.QUANTIDADE_RECEBIDA, 4) > 0),"),
        QStringLiteral("                   O.PREVISAO_ENTREGA) PREVISAO_LINHA,"),
        QStringLiteral("               NVL((SELECT MAX(LI.NIVEL) FROM ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM LI"),
        QStringLiteral("                     WHERE LI.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA AND LI.ATIVO = 1), 0) + 1 NIVEL"),
        QStringLiteral("          FROM ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral("          JOIN ORVIK_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("          JOIN ORVIK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("          JOIN ORVIK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"),
        QStringLiteral("         WHERE O.ENVIADA = 1"),
        QStringLiteral("           AND I.APROVADO = 1"),
        QStringLiteral("           AND O.DATA_BAIXA IS NULL"),
        QStringLiteral("           AND ROUND(I.QUANTIDADE - I.QUANTIDADE_RECEBIDA, 4) > 0"),
        QStringLiteral("           AND O.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, O.CODIGO_EMPRESA, :CODIGO_EMPRESA)"),
        QStringLiteral("           AND O.CODIGO_FORNECEDOR = DECODE(:FORNECEDOR, 0, O.CODIGO_FORNECEDOR, :FORNECEDOR)"),
        QStringLiteral("           AND O.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)) X"),
        QStringLiteral("  JOIN ORVIK_MAT.NIVEL_LEMBRETE_FOLLOW_UP N ON N.CODIGO_EMPRESA = X.CODIGO_EMPRESA AND N.NIVEL = X.NIVEL"),
        QStringLiteral(" WHERE X.PREVISAO_LINHA IS NOT NULL"),
        QStringLiteral("   AND :HOJE - TRUNC(X.PREVISAO_LINHA) >= N.DIAS"),
        QStringLiteral("   AND (X.NIVEL = 1 OR EXISTS (SELECT 1"),
        QStringLiteral("                                 FROM ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM LA"),
        QStringLiteral("                                 JOIN ORVIK_MAT.LEMBRETE_FOLLOW_UP L ON L.ID_LEMBRETE_FOLLOW_UP = LA.ID_LEMBRETE_FOLLOW_UP"),
        QStringLiteral("                                WHERE LA.ID_ITEM_COMPRA = X.ID_ITEM_COMPRA"),
        QStringLiteral("                                  AND LA.NIVEL = X.NIVEL - 1"),
        QStringLiteral("                                  AND LA.ATIVO = 1"),
        QStringLiteral("                                  AND L.SITUACAO IN ('E', 'F')"),
        QStringLiteral("                                  AND :HOJE - TRUNC(L.DATA_ENVIO) >="),
        QStringLiteral("                                      NVL((SELECT P.DIAS_INTERVALO_LEMBRETE FROM ORVIK_MAT.PARAMETRO_MATERIAIS P"),
        QStringLiteral("                                            WHERE P.CODIGO_EMPRESA = X.CODIGO_EMPRESA), %1)))").arg(kDefaultReminderInterval),
        QStringLiteral(" ORDER BY X.CODIGO_EMPRESA, X.CODIGO_FORNECEDOR, X.NIVEL, X.ANO_ORDEM_COMPRA, X.NUMERO_ORDEM_COMPRA,"),
        QStringLiteral("          X.MATERIAL, X.ID_ITEM_COMPRA"),
    };
}

// Returns messages in the order of the SQL, with the lines of each sorted by order and material.
// Each row either opens a new message or joins the last one, so the grouping holds only as long as
// the ORDER BY starts with company, supplier and level.
QList<ReminderMessage> dueReminders(const ReminderScope& scope, const QDate& today)
{
    db::Query q;
    q.setSql(dueReminderLinesSql());
    for (const char* f : {"CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "QUANTIDADE_PENDENTE"})
        q.addField(QString::fromLatin1(f), db::FieldType::Float);
    q.addField(QStringLiteral("NIVEL"), db::FieldType::Integer);
    q.addField(QStringLiteral("ID_ITEM_COMPRA"), db::FieldType::Integer);
    q.addField(QStringLiteral("PREVISAO_LINHA"), db::FieldType::Date);
    // Zero, for the company or the supplier, means no restriction: the DECODE then compares the
    // column with itself. Companies the user may not use stay out either way.
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(scope.company);
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(scope.supplier);
    // The day comes from the caller instead of the database clock, so the check against the
    // expected date and the one against the interval use the same day throughout.
    q.paramByName(QStringLiteral("HOJE")).setAsDate(today);
    q.open();
    const auto f = [&](const char* name) -> db::Field& { return q.fieldByName(QString::fromLatin1(name)); };
    QList<ReminderMessage> out;
    for (; !q.eof(); q.next()) {
        const double company = f("CODIGO_EMPRESA").asFloat(), supplier = f("CODIGO_FORNECEDOR").asFloat();
        const int level = int(f("NIVEL").asInteger());
        // Rows for company 1 and supplier 50 with levels 1, 1 and 2 give two messages, of two
        // lines and one. out.isEmpty() must be tested first, because last() needs an element.
        if (out.isEmpty() || out.last().company != company || out.last().supplier != supplier || out.last().level != level) {
            ReminderMessage m;
            m.company = company;
            m.supplier = supplier;
            m.level = level;
            m.supplierName = f("NOME_FORNECEDOR").asString();
            out << m;
        }
        ReminderLine l;
        l.item = f("ID_ITEM_COMPRA").asInteger();
        l.year = f("ANO_ORDEM_COMPRA").asFloat();
        l.number = f("NUMERO_ORDEM_COMPRA").asFloat();
        l.document = f("DOCUMENTO").asString();
        l.process = f("PROCESSO_COMPRA").asString();
        l.material = f("MATERIAL").asString();
        l.unit = f("UNIDADE").asString();
        l.pending = f("QUANTIDADE_PENDENTE").asFloat();
        // Only the day is kept; the query also truncates the date before it counts the days.
        l.expected = f("PREVISAO_LINHA").asDateTime().date();
        // There is always a last message here: the test above has just added one if none fitted.
        out.last().lines << l;
    }
    return out;
}

// Keeps the items in the message's order, whereas reminderLines returns them by id, so compare the
// two as sets and not position by position.
MessageLines messageLines(const ReminderMessage& message)
{
    MessageLines m;
    m.company = message.company;
    m.supplier = message.supplier;
    m.level = message.level;
    for (const ReminderLine& l : message.lines)
        m.items << l.item;
    return m;
}

// An unknown id and a reminder of a company the user may not use look the same: an empty result
// with no items. ATIVO is not tested, so the lines of a released attempt are returned as well.
MessageLines reminderLines(qint64 idLembrete)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT L.CODIGO_EMPRESA, L.CODIGO_FORNECEDOR, L.NIVEL, LI.ID_ITEM_COMPRA"),
        QStringLiteral("  FROM ORVIK_MAT.LEMBRETE_FOLLOW_UP L"),
        QStringLiteral("  JOIN ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM LI ON LI.ID_LEMBRETE_FOLLOW_UP = L.ID_LEMBRETE_FOLLOW_UP"),
        QStringLiteral(" WHERE L.ID_LEMBRETE_FOLLOW_UP = :ID"),
        QStringLiteral("   AND L.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
        QStringLiteral(" ORDER BY LI.ID_ITEM_COMPRA"),
    });
    q.addField(QStringLiteral("ID_ITEM_COMPRA"), db::FieldType::Integer);
    q.paramByName(QStringLiteral("ID")).setAsFloat(double(idLembrete));
    q.open();
    MessageLines m;
    // The header's values repeat on each row, so overwriting them changes nothing; only the item
    // differs.
    for (; !q.eof(); q.next()) {
        m.company = q.field(0).asFloat();
        m.supplier = q.field(1).asFloat();
        m.level = int(q.field(2).asInteger());
        m.items << q.field(3).asInteger();
    }
    return m;
}

// One sentence per line, joined by line breaks with none at the end; a message without lines gives
// an empty text. It is the value of the <LISTA_PENDENCIAS> tag.
QString reminderLineList(const ReminderMessage& message)
{
    QStringList out;
    // The free texts go in through one arg call with several values, which fills its places in a
    // single pass: a material name that contains "%5" is left as it is instead of being taken for
    // a placeholder. The quantity shows at least two decimals and at most four, in line with the
    // rounding to 4 in the query.
    for (const ReminderLine& l : message.lines)
        out << QStringLiteral("Ordem %1/%2 (documento %3) - %4: pendente %5 %6, previsão de entrega %7")
                   .arg(qint64(l.year))
                   .arg(qint64(l.number))
                   .arg(l.document, l.material, db::formatNumber(l.pending, QStringLiteral("#,0.00##")), l.unit,
                        db::formatDate(l.expected));
    return out.join(QLatin1Char('\n'));
}

} // namespace followup
