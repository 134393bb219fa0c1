/*
 * Writes a purchase order off, and undoes it, from the state the database holds at that moment.
 * Both operations follow the same path: open a transaction, lock the order's row, check the user's
 * right and the order's standing, write, commit. Writing off also validates the order's entry
 * notes and closes those whose divergences come from orders alone. standing() is the single judge
 * of the state, for the questions a caller may ask beforehand as well as for the checks made under
 * the lock.
 */
#include "followup/data/WriteOff.h"
#include "host/data/OrderAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Number.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace followup {

namespace {

// An order has just one of these. The write-off is tested before the quantities, so an order
// written off with its items fully received is WrittenOff, not Received.
enum class Standing { Unlisted, Pending, WrittenOff, Received };

// The order's state among the detail's groups, from the same tables and conditions the detail lists it
// with (sent, approved items); Unlisted when the detail would not show it at all.
Standing standing(const OrderKey& order)
{
    // An order the user may not use gets the same answer as one that does not exist.
    if (!host::mayUseOrder(order.year, order.number))
        return Standing::Unlisted;
    db::Query q;
    // Received quantities are capped line by line before the sum. Two lines of 10 with 15 and 5
    // received give 10 + 5 = 15 of 20, still pending; uncapped, 20 of 20 would look complete.
    // Several joined tables supply no column, but being inner joins they drop an order that lacks
    // its index, material, group, company or supplier row.
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG#1712*/ O.DATA_BAIXA,"),
        QStringLiteral("       SUM(CASE WHEN I.QUANTIDADE_RECEBIDA > I.QUANTIDADE THEN I.QUANTIDADE ELSE I.QUANTIDADE_RECEBIDA END) RECEBIDA,"),
        QStringLiteral("       SUM(I.QUANTIDADE) QUANTIDADE"),
        QStringLiteral("  FROM ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral("  JOIN ORVIK_FIN.INDICE D ON D.CODIGO_INDICE = O.CODIGO_INDICE"),
        QStringLiteral("  JOIN ORVIK_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("  JOIN ORVIK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN ORVIK_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
        QStringLiteral("  JOIN ORVIK_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA"),
        QStringLiteral("  JOIN ORVIK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"),
        QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA    = :ANO"),
        QStringLiteral("   AND O.NUMERO_ORDEM_COMPRA = :NUMERO"),
        QStringLiteral("   AND O.ENVIADA  = 1"),
        QStringLiteral("   AND I.APROVADO = 1"),
        QStringLiteral(" GROUP BY O.DATA_BAIXA"),
    });
    q.addField(QStringLiteral("RECEBIDA"), db::FieldType::Float);
    q.addField(QStringLiteral("QUANTIDADE"), db::FieldType::Float);
    q.paramByName(QStringLiteral("ANO")).setAsFloat(order.year);
    q.paramByName(QStringLiteral("NUMERO")).setAsFloat(order.number);
    q.open();
    // No row means the order is missing, was not sent, has no approved item or fell out of a join.
    if (q.eof())
        return Standing::Unlisted;
    if (!q.fieldByName(QStringLiteral("DATA_BAIXA")).isNull())
        return Standing::WrittenOff;
    // The sums are compared at the quantity scale, so a tiny binary difference does not keep a
    // fully received order pending. A negative result means less was received than ordered.
    return db::compareAtScale(q.fieldByName(QStringLiteral("RECEBIDA")).asFloat(),
                              q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), db::scale::quantity) < 0
        ? Standing::Pending
        : Standing::Received;
}

// Holds the order's row until the transaction ends: a second buyer writing off or reopening the same order
// waits here, then judges the state the first one left. Orders of other companies are refused first.
void lockOrder(const OrderKey& order)
{
    host::requireOrderAccess(order.year, order.number);
    db::Query q;
    // Setting the column to itself takes the row's lock without changing data, and the lock lasts
    // just as long as the caller's transaction, so one must already be open. For an order that
    // does not exist this touches no row and raises nothing; the standing check that follows
    // refuses it.
    q.setSql(QStringList{
        QStringLiteral("UPDATE /*PRG#1712*/ ORVIK_MAT.ORDEM_COMPRA SET DATA_BAIXA = DATA_BAIXA"),
        QStringLiteral(" WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO"),
    });
    q.paramByName(QStringLiteral("ANO")).setAsFloat(order.year);
    q.paramByName(QStringLiteral("NUMERO")).setAsFloat(order.number);
    q.execSql();
}

QString orderText(const OrderKey& order)
{
    return QStringLiteral("%1/%2").arg(qint64(order.year)).arg(qint64(order.number));
}

// The loop runs in the database, in one call for the order's notes, and does nothing when there
// are none. An error raised for one note ends the block and, by its exception, the write-off
// before its commit. It has to come before notesToClose(), which reads the divergences as they
// stand after validation.
void validateEntryNotes(const OrderKey& order)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("     FOR /*PRG#1712*/ R IN (SELECT NE.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL"),
        QStringLiteral("                              FROM ORVIK_MAT.ORDEM_COMPRA_ENTREGUE OCE, ORVIK_MAT.ORDEM_COMPRA OC, ORVIK_MAT.NOTA_ENTRADA NE"),
        QStringLiteral("                             WHERE OCE.ANO_ORDEM_COMPRA        = OC.ANO_ORDEM_COMPRA"),
        QStringLiteral("                               AND OCE.NUMERO_ORDEM_COMPRA     = OC.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("                               AND NE.SEQUENCIAL_NOTA_ENTRADA  = OCE.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("                               AND OC.NUMERO_ORDEM_COMPRA      = :ORDEM_COMPRA"),
        QStringLiteral("                               AND OC.ANO_ORDEM_COMPRA         = :ANO_ORDEM_COMPRA)"),
        QStringLiteral("     LOOP"),
        QStringLiteral("         ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(R.SEQUENCIAL);"),
        QStringLiteral("     END LOOP;"),
        QStringLiteral("END;"),
    });
    q.paramByName(QStringLiteral("ORDEM_COMPRA")).setAsFloat(order.number);
    q.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(order.year);
    q.execSql();
}

// The order's entry notes whose every divergence comes from purchase orders.
QList<double> notesToClose(const OrderKey& order)
{
    // Both counts are over all the divergences of a note, not just those tied to this order. A
    // note with 3 divergences, 3 of them 'OC', is returned; with 2 of 3 it is left open. A note
    // linked to the order more than once multiplies both counts alike, so the comparison still
    // holds. A note without divergences gives no row.
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG#1712*/ N.SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("       COUNT(N.SEQUENCIAL_NOTA_ENTRADA) QTDE_NOTA,"),
        QStringLiteral("       SUM(decode(N.ORIGEM, 'OC', 1, 0)) QTDE_ORIGEM_OC"),
        QStringLiteral("  FROM ORVIK_MAT.NOTA_ENTRADA_DIVERGENCIA N, ORVIK_MAT.ORDEM_COMPRA O, ORVIK_MAT.ORDEM_COMPRA_ENTREGUE OCE"),
        QStringLiteral(" WHERE OCE.ANO_ORDEM_COMPRA        = O.ANO_ORDEM_COMPRA"),
        QStringLiteral("   AND OCE.NUMERO_ORDEM_COMPRA     = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND N.SEQUENCIAL_NOTA_ENTRADA   = OCE.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("   AND O.ANO_ORDEM_COMPRA          = :ANO"),
        QStringLiteral("   AND O.NUMERO_ORDEM_COMPRA       = :ORDEM_COMPRA"),
        QStringLiteral(" GROUP BY N.SEQUENCIAL_NOTA_ENTRADA"),
    });
    q.paramByName(QStringLiteral("ANO")).setAsFloat(order.year);
    q.paramByName(QStringLiteral("ORDEM_COMPRA")).setAsFloat(order.number);
    q.open();
    QList<double> notes;
    for (; !q.eof(); q.next()) {
        // The counts are whole numbers, which doubles hold exactly at this size, so plain equality
        // is enough.
        if (q.fieldByName(QStringLiteral("QTDE_ORIGEM_OC")).asFloat() == q.fieldByName(QStringLiteral("QTDE_NOTA")).asFloat())
            notes << q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    }
    return notes;
}

// The condition on 'F' keeps a note that is already closed as it was: its earlier user, date and
// justification are not overwritten. In that case no row changes and no error is raised.
void closeNoteDivergences(double note, const QString& justification, const QString& user, const QDate& today)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("   UPDATE /*PRG#1712*/ ORVIK_MAT.NOTA_ENTRADA N"),
        QStringLiteral("      SET USUARIO_BAIXA_DIVERGENCIA    = :USUARIO,"),
        QStringLiteral("          DATA_BAIXA_DIVERGENCIA       = :DATA,"),
        QStringLiteral("          JUSTIFICATIVA_BAIXA_DIVERGEN = :JUSTIFICATIVA,"),
        QStringLiteral("          SITUACAO                     = 'F'"),
        QStringLiteral("    WHERE N.SEQUENCIAL_NOTA_ENTRADA      = :SEQUENCIAL "),
        QStringLiteral("      AND N.SITUACAO                     <> 'F';  "),
        QStringLiteral("END;"),
    });
    q.paramByName(QStringLiteral("USUARIO")).setAsString(user);
    q.paramByName(QStringLiteral("DATA")).setAsDate(today);
    q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(justification);
    q.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(note);
    q.execSql();
}

// Filling Data_Baixa is what makes standing() answer WrittenOff. The CASE has no ELSE, so
// situacao_redespacho becomes 'C' where redespacho is 1 and null elsewhere; the earlier letter is
// lost, and reopenOrder() has to work it out again.
void writeOrderOff(const OrderKey& order, const QString& justification, const QString& user, const QDate& today)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral("    UPDATE /*PRG#1712*/ ORVIK_MAT.Ordem_Compra "),
        QStringLiteral("       SET Data_Baixa          = :data_baixa, "),
        QStringLiteral("           Justificativa_Baixa = :justificativa, "),
        QStringLiteral("           Usuario_Baixa       = :usuario, "),
        QStringLiteral("           situacao_redespacho = (case when redespacho = 1 then 'C' end )  "),
        QStringLiteral("     WHERE Numero_Ordem_Compra = :ordem_compra"),
        QStringLiteral("       AND ano_ordem_compra    = :ano;"),
        QStringLiteral("END;"),
    });
    q.paramByName(QStringLiteral("data_baixa")).setAsDate(today);
    q.paramByName(QStringLiteral("justificativa")).setAsString(justification);
    q.paramByName(QStringLiteral("usuario")).setAsString(user);
    q.paramByName(QStringLiteral("ordem_compra")).setAsFloat(order.number);
    q.paramByName(QStringLiteral("ano")).setAsFloat(order.year);
    q.execSql();
}

} // namespace

// Reads without a lock, so the answer can be out of date by the time the user acts. It suits
// enabling a command; writeOffOrder() asks again once it holds the row.
bool mayWriteOff(const OrderKey& order)
{
    return standing(order) == Standing::Pending;
}

// Like mayWriteOff(), a momentary answer that reopenOrder() repeats under its lock.
bool mayReopen(const OrderKey& order)
{
    return standing(order) == Standing::WrittenOff;
}

// The right to change the order is tested first, so a user without it gets that refusal and not
// the one about the order's state. An order already received in full is refused here as well.
void requireWriteOff(const OrderKey& order)
{
    host::requireOrderChange(order.year, order.number, host::Right::Update, host::kDetailScreen);
    if (!mayWriteOff(order))
        throw db::DatabaseError(QStringLiteral("A ordem de compra %1 não pode ser baixada: só uma ordem enviada, "
                                               "não baixada e com itens a receber pode ser baixada.")
                                    .arg(orderText(order)));
}

// A fully received order that was never written off is refused too: what counts is the write-off
// date, not the quantities.
void requireReopen(const OrderKey& order)
{
    host::requireOrderChange(order.year, order.number, host::Right::Update, host::kDetailScreen);
    if (!mayReopen(order))
        throw db::DatabaseError(QStringLiteral("A ordem de compra %1 não está baixada: não há baixa a cancelar.")
                                    .arg(orderText(order)));
}

// An empty result means the text is acceptable, and an empty justification passes. Besides line
// breaks, tabs and escapes, the format category covers invisible characters such as zero-width
// joiners and direction marks.
QString justificationProblem(const QString& justification)
{
    for (const QChar c : justification)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("A justificativa não pode conter caracteres de controle (quebra de linha, tabulação, escape).");
    return {};
}

void writeOffOrder(const OrderKey& order, const QString& justification, const QString& user, const QDate& today)
{
    // The text is checked before the transaction opens, so a bad justification is refused without
    // locking the order or touching the database.
    if (const QString problem = justificationProblem(justification); !problem.isEmpty())
        throw db::DatabaseError(problem);
    db::Transaction tx(db::Database::named());
    // The lock must come before the check. Otherwise two buyers could both find the order pending,
    // and the second write-off would replace the first one's user, date and justification.
    lockOrder(order);
    requireWriteOff(order);
    validateEntryNotes(order);
    // The notes receive the same justification, user and day as the order, so the closing can be
    // matched to the write-off that caused it.
    for (double note : notesToClose(order))
        closeNoteDivergences(note, justification, user, today);
    writeOrderOff(order, justification, user, today);
    // Notes and order are committed together; an exception in any step above leaves before this
    // point.
    tx.commit();
}

// Writes to the order's row alone. Entry notes that the write-off closed keep their 'F' and their
// closing data. The lock comes first for the same reason as in writeOffOrder().
void reopenOrder(const OrderKey& order)
{
    db::Transaction tx(db::Database::named());
    lockOrder(order);
    requireReopen(order);
    db::Query q;
    // The letter replaced by the write-off is rebuilt from the dates, and the first one present
    // decides: acceptance 'A', refusal 'R', closing 'F', else 'P'. An order with both an
    // acceptance and a closing date therefore returns to 'A', so the order of the branches
    // matters. Where redespacho is not 1 the outer CASE gives null.
    q.setSql(QStringList{
        QStringLiteral("update /*PRG#1590*/ orvik_mat.ordem_compra set data_baixa = null, usuario_baixa = null, justificativa_baixa = null, "),
        QStringLiteral("     situacao_redespacho = (case when redespacho = 1 then  "),
        QStringLiteral("                                 case when data_aceite_redespacho is not null then "),
        QStringLiteral("                                 'A' "),
        QStringLiteral("                                 when data_recusa_redespacho is not null then "),
        QStringLiteral("                                 'R' "),
        QStringLiteral("                                 when data_fechamento_redespacho is not null then "),
        QStringLiteral("                                 'F' "),
        QStringLiteral("                                 else 'P' "),
        QStringLiteral("                                 end "),
        QStringLiteral("                            end )"),
        QStringLiteral("where ano_ordem_compra = :ano and numero_ordem_compra = :nro_compra"),
    });
    q.paramByName(QStringLiteral("ano")).setAsFloat(order.year);
    q.paramByName(QStringLiteral("nro_compra")).setAsFloat(order.number);
    q.execSql();
    tx.commit();
}

} // namespace followup
