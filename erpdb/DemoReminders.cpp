// Demo data of the reminders to late suppliers: the levels every company escalates through, and the first
// reminder the showcase supplier already had from each company five days before the reference date.
#include "erpdb/DemoContext.h"
#include "erpdb/SchemaParts.h"

#include <QDate>

namespace erpdb::demo {

namespace {

// Starts with a blank line so that every body can end right at its last sentence. The names in
// angle brackets are stored exactly as written; no code here replaces them.
const char* const kSignature = "\n\nAtenciosamente,\nSetor de Compras - <RAZAO_SOCIAL_EMPRESA>\n<E_MAIL_COMPRADOR> - Fone <FONE_EMPRESA>";

// Both parts go through fromUtf8 because the bodies hold accented letters.
QString text(const char* body) { return QString::fromUtf8(body) + QString::fromUtf8(kSignature); }

} // namespace

// Has to run before buildReminderHistory, which reads DIAS of level 1 from the rows added here:
// without them its join finds no late lines and no history is written. The closing UPDATE changes
// nothing if company 2 has no parameter row yet.
void buildReminderLevels(Context& ctx)
{
    struct Level {
        int level, days, copyBuyer;
        const char* copyTo;
        const char* subject;
        const char* message;
    };
    // Used with the negative DIAS, while the delivery date still lies ahead.
    const QString before = text("Prezado(a) <RAZAO_SOCIAL_FORNECEDOR>,\n\nLembramos que os itens abaixo têm entrega prevista "
                                "para os próximos dias:\n\n<LISTA_PENDENCIAS>\n\nA relação segue em anexo (<LISTA_ANEXO>). "
                                "Se o prazo mudou, por favor nos avise.");
    // Used for the first step after the date, whichever level number that is for the company.
    const QString late = text("Prezado(a) <RAZAO_SOCIAL_FORNECEDOR>,\n\nOs itens abaixo estão com a entrega em atraso:\n\n"
                              "<LISTA_PENDENCIAS>\n\nSolicitamos a nova previsão de entrega. A relação segue em anexo "
                              "(<LISTA_ANEXO>).");
    // Refers to an earlier notice, so it belongs only on levels that follow one with the late
    // text.
    const QString later = text("Prezado(a) <RAZAO_SOCIAL_FORNECEDOR>,\n\nApesar do aviso anterior, os itens abaixo continuam "
                               "sem entrega:\n\n<LISTA_PENDENCIAS>\n\nPedimos o retorno ainda hoje com a data de entrega; o "
                               "atraso está sendo acompanhado pela gerência de compras.");
    // Values are matched to columns by position, so the arguments of every add below have to keep
    // this order.
    Insert ins(ctx.db, "ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP",
               {"CODIGO_EMPRESA", "NIVEL", "DIAS", "COPIA_COMPRADOR", "EMAIL_COPIA", "ASSUNTO", "MENSAGEM"});
    // Vale (1 and its branch 4): a notice before the date, then two steps after it; Serra (2): only after
    // the date, the last step also to its board; DPI (3): before the date and once after it.
    for (int company : {1, 4}) {
        // DIAS counts from the expected delivery, negative meaning before it. The history compares
        // "day - expected date >= DIAS": with -3 and day 100, lines expected up to day 103
        // qualify.
        ins.add(company, 1, -3, 0, null, "Entrega prevista - <RAZAO_SOCIAL_EMPRESA>", before);
        ins.add(company, 2, 1, 1, null, "Entrega em atraso - <RAZAO_SOCIAL_EMPRESA>", late);
        ins.add(company, 3, 7, 1, "gerencia.compras@valeconfeccoes.com.br", "Segundo aviso de atraso - <RAZAO_SOCIAL_EMPRESA>",
                later);
    }
    // Level 1 of this company already lies after the date, so with day 100 only lines expected on
    // day 99 or earlier qualify for its first reminder.
    ins.add(2, 1, 1, 0, null, "Entrega em atraso - <RAZAO_SOCIAL_EMPRESA>", late);
    ins.add(2, 2, 5, 1, null, "Segundo aviso de atraso - <RAZAO_SOCIAL_EMPRESA>", later);
    ins.add(2, 3, 12, 1, "diretoria@serrametal.ind.br", "Último aviso de atraso - <RAZAO_SOCIAL_EMPRESA>", later);
    ins.add(3, 1, -2, 0, null, "Entrega prevista - <RAZAO_SOCIAL_EMPRESA>", before);
    ins.add(3, 2, 3, 1, null, "Entrega em atraso - <RAZAO_SOCIAL_EMPRESA>", late);
    // Serra escalates faster than the default three days.
    schema::exec(ctx.db, "UPDATE ORVIK_MAT__PARAMETRO_MATERIAIS SET DIAS_INTERVALO_LEMBRETE = 2 WHERE CODIGO_EMPRESA = 2");
}

// Writes a header per company, then its items, then the notes on the orders. The order matters:
// the notes read the recipient from the headers and count the items. The header takes the company
// code as its id, which lets the items find their header without a lookup, but allows only one
// demo reminder per company.
void buildReminderHistory(Context& ctx)
{
    // Each company's first level, sent five days ago to the showcase supplier for the lines that were due
    // then (orders' dates, lines without future deliveries), with the note it left on each order.
    const double sent = ctx.today - 5 + 10.0 / 24;
    // Dates are day numbers counted from 30/12/1899, so 45000 is 15/03/2023. The text has to show
    // the same day and hour as the stored send time, which adds 10/24 of a day.
    const QString when = QDate(1899, 12, 30).addDays(qint64(ctx.today - 5)).toString(QStringLiteral("dd/MM/yyyy")) +
                         QStringLiteral(" 10:00");
    // The FROM and WHERE shared by the header's EXISTS and the item insert, so a company gets a
    // header exactly when it has items to put under it. It must end inside its WHERE, because the
    // header query appends one more AND. The alias E inside NOT EXISTS is local to that subquery
    // and does not clash with the company alias E outside.
    const QString due = QStringLiteral(
        "   FROM ORVIK_MAT__ORDEM_COMPRA O"
        "   JOIN ORVIK_MAT__ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
        "   JOIN ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP N ON N.CODIGO_EMPRESA = O.CODIGO_EMPRESA AND N.NIVEL = 1"
        "  WHERE O.CODIGO_FORNECEDOR = 1 AND O.ENVIADA = 1 AND I.APROVADO = 1 AND O.DATA_BAIXA IS NULL"
        "    AND I.QUANTIDADE > I.QUANTIDADE_RECEBIDA AND O.PREVISAO_ENTREGA IS NOT NULL"
        "    AND %1 - O.PREVISAO_ENTREGA >= N.DIAS"
        "    AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA E WHERE E.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)")
                            .arg(qint64(ctx.today - 5));
    // A company without a parameter row survives the LEFT JOIN and gets 'E', since NULL = 1 is not
    // true. In the note, the CASE on OBSERVACAO_FOLLOWUP is needed because || with NULL gives
    // NULL; an existing note is kept and the new one goes on its own line. The send time is filled
    // in first, with fixed decimals that keep the hour; the fragment and the date text then go in
    // together, so neither is searched for markers of the other.
    const QString sql = QStringLiteral(
        "INSERT INTO ORVIK_MAT__LEMBRETE_FOLLOW_UP (ID_LEMBRETE_FOLLOW_UP, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NIVEL, SITUACAO,"
        "  DATA_RESERVA, DATA_ENVIO, USUARIO, DESTINATARIO, ID_MENSAGEM)"
        " SELECT E.CODIGO_EMPRESA, E.CODIGO_EMPRESA, 1, 1, CASE WHEN P.UTILIZA_NOTIFY_FOLLOW_UP = 1 THEN 'F' ELSE 'E' END,"
        "        %1, %1, 'COMPRADOR', F.E_MAIL,"
        "        CASE WHEN P.UTILIZA_NOTIFY_FOLLOW_UP = 1 THEN NULL ELSE 'lembrete-' || E.CODIGO_EMPRESA || '@demo' END"
        "   FROM ORVIK_FIS__EMPRESA E"
        "   JOIN ORVIK_MAT__FORNECEDOR F ON F.CODIGO_FORNECEDOR = 1"
        "   LEFT JOIN ORVIK_MAT__PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
        "  WHERE EXISTS (SELECT 1 %2 AND O.CODIGO_EMPRESA = E.CODIGO_EMPRESA);"
        "INSERT INTO ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM (ID_LEMBRETE_FOLLOW_UP, ID_ITEM_COMPRA, NIVEL, ANO_ORDEM_COMPRA,"
        "  NUMERO_ORDEM_COMPRA, QUANTIDADE_PENDENTE, PREVISAO_ENTREGA, ATIVO)"
        " SELECT O.CODIGO_EMPRESA, I.ID_ITEM_COMPRA, 1, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA,"
        "        I.QUANTIDADE - I.QUANTIDADE_RECEBIDA, O.PREVISAO_ENTREGA, 1 %2;"
        "UPDATE ORVIK_MAT__ORDEM_COMPRA SET OBSERVACAO_FOLLOWUP ="
        "       CASE WHEN OBSERVACAO_FOLLOWUP IS NULL THEN '' ELSE OBSERVACAO_FOLLOWUP || char(10) END ||"
        "       '%3 - Lembrete nível 1 ' || (SELECT CASE WHEN L.SITUACAO = 'F' THEN 'colocado na fila de notificações para '"
        "                                                ELSE 'enviado por e-mail a ' END || L.DESTINATARIO"
        "                                    FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP L WHERE L.CODIGO_EMPRESA = ORVIK_MAT__ORDEM_COMPRA.CODIGO_EMPRESA"
        "                                     AND L.CODIGO_FORNECEDOR = 1) ||"
        "       ': ' || (SELECT COUNT(*) FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM LI"
        "                 WHERE LI.ANO_ORDEM_COMPRA = ORVIK_MAT__ORDEM_COMPRA.ANO_ORDEM_COMPRA"
        "                   AND LI.NUMERO_ORDEM_COMPRA = ORVIK_MAT__ORDEM_COMPRA.NUMERO_ORDEM_COMPRA) || ' item(ns) pendente(s).'"
        " WHERE EXISTS (SELECT 1 FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM LI"
        "                WHERE LI.ANO_ORDEM_COMPRA = ORVIK_MAT__ORDEM_COMPRA.ANO_ORDEM_COMPRA"
        "                  AND LI.NUMERO_ORDEM_COMPRA = ORVIK_MAT__ORDEM_COMPRA.NUMERO_ORDEM_COMPRA);")
                            .arg(sent, 0, 'f', 6)
                            .arg(due, when);
    // The statements run in sequence and the first failure throws, leaving the later ones unrun.
    // Nothing here opens a transaction around them.
    schema::exec(ctx.db, sql.toUtf8().constData());
}

} // namespace erpdb::demo
