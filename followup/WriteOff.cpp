/*
 * Writes a purchase order off and reverses that, through SQL and PL/SQL run in the database. A
 * write-off validates the order's entry notes, picks those whose divergences all come from
 * purchase orders, closes them one by one and marks the order last. The closing and marking blocks
 * contain their own COMMIT, so each is final once it returns, and the order of the steps matters.
 * The reversal is a single update of the order row.
 */
#include "followup/WriteOff.h"
#include "platform/db/Query.h"

namespace followup {

namespace {

// The loop runs inside the database, one call per delivery row of the order, so a note linked by
// two rows is validated twice. An error raised by VALIDAR_NOTA ends the block and surfaces from
// execSql, before anything is closed.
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
    // Compares two counts per note: all its divergences and those with ORIGEM 'OC'; a null ORIGEM
    // counts as not 'OC'. Several delivery rows for one note multiply both counts alike: 3
    // divergences, 2 of them 'OC', over 2 deliveries give 6 against 4, and the note stays out,
    // while 3 of 3 give 6 and 6. A note without divergences has no row here and is not closed.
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
        // Both values are whole-number counts, so comparing them as floating point is exact.
        if (q.fieldByName(QStringLiteral("QTDE_ORIGEM_OC")).asFloat() == q.fieldByName(QStringLiteral("QTDE_NOTA")).asFloat())
            notes << q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    }
    return notes;
}

// The SITUACAO condition keeps the user, date and justification of a note that is already closed:
// it matches no row and the block ends without error. A null SITUACAO does not match either,
// because in SQL a comparison with null is not true.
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
        QStringLiteral("    COMMIT;"),
        QStringLiteral("END;"),
    });
    q.paramByName(QStringLiteral("USUARIO")).setAsString(user);
    q.paramByName(QStringLiteral("DATA")).setAsDate(today);
    q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(justification);
    q.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(note);
    q.execSql();
}

// The CASE has no ELSE, so an order whose redespacho is not 1 gets a null situacao_redespacho, and
// one with 1 gets 'C'. Nothing tests for an earlier write-off: a second call replaces its date,
// user and justification.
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
        QStringLiteral("     COMMIT;"),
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

void writeOffOrder(const OrderKey& order, const QString& justification, const QString& user, const QDate& today)
{
    // Validation goes first because its failure must stop everything else while nothing has been
    // committed.
    validateEntryNotes(order);
    // The list is read in full before the first note is closed. If it is empty, only the order
    // itself is updated. The same date, user and justification go to the notes and to the order.
    for (double note : notesToClose(order))
        closeNoteDivergences(note, justification, user, today);
    writeOrderOff(order, justification, user, today);
}

// Clears the write-off fields and works out the redespacho state again from its dates, since the
// write-off had overwritten it with 'C'. The first date present wins, in the order acceptance,
// refusal, closing: an order with both acceptance and closing dates becomes 'A', and one with none
// of the three 'P'. If redespacho is not 1 the state is null. Entry notes closed by the write-off
// are left as they are, and this statement, unlike the write-off blocks, has no COMMIT of its own.
void reopenOrder(const OrderKey& order)
{
    db::Query q;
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
}

} // namespace followup
