// Sending one reminder message: reserve its lines, print its report, mail or queue it, record it.
#include "followup/data/Reminders.h"

#include "followup/data/FollowUpStatements.h"
#include "followup/data/Observation.h"
#include "followup/data/PendingMail.h"
#include "followup/data/ReminderLevels.h"
#include "host/data/OrderAccess.h"
#include "host/data/Routines.h"
#include "notify/data/Notificacoes.h"
#include "notify/data/NotifyRules.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "portal/SupplierLinks.h"

#include <QPair>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace followup {

namespace {

// The session's key list of a reminder's item ids (key 5 holds the pending e-mail's documents).
constexpr int kChaveItensLembrete = 6;
// No send takes this long: a reservation older than this belongs to a run that stopped halfway.
constexpr int kReservationMinutes = 30;
constexpr int kProcessoCompras = 2;

// Values for the composer's company tags; buyer also goes into the copy list when the level asks
// for it.
struct Company {
    QString name, phone, address, buyer;
};

// A code with no row gives four empty strings rather than an error: the tags are then filled with
// nothing, and copiesOf drops the empty buyer address.
Company companyOf(double code)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT RAZAO_SOCIAL, FONE, ENDERECO ||' '|| NUMERO, E_MAIL_COMPRADOR FROM ORVIK_FIS.EMPRESA"
                            " WHERE CODIGO_EMPRESA = :EMPRESA"));
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(code);
    q.open();
    if (q.isEmpty())
        return {};
    // Filled by position, so the column order of the SELECT must stay that of the struct's
    // members.
    return {q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()};
}

// entity is 0 when the supplier has no row; reminderRecipients then puts no entity in the list it
// asks recipients for.
struct Supplier {
    QString email;
    qint64 entity = 0;
};

Supplier supplierOf(double code)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT E_MAIL, ID_ENTIDADE FROM ORVIK_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :FORNECEDOR"));
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(code);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.field(0).asString().trimmed(), qint64(q.field(1).asFloat())};
}

// Goes through all the company's levels, and gives nullopt when the number is not registered.
// Callers must handle that, since a level can be removed after a message was built for it.
std::optional<ReminderLevel> levelOf(double company, int level)
{
    for (const ReminderLevel& l : reminderLevels(company))
        if (l.level == level)
            return l;
    return std::nullopt;
}

QString orderText(const ReminderLine& l) { return QStringLiteral("%1/%2").arg(qint64(l.year)).arg(qint64(l.number)); }

// Keeps the order of first appearance and drops empty values: "2024/7", "", "2024/7", "2024/9"
// gives "2024/7, 2024/9". A message has one entry per line, so an order with several lines would
// otherwise be repeated.
QString distinctJoined(const QStringList& values)
{
    QStringList out;
    for (const QString& v : values)
        if (!v.isEmpty() && !out.contains(v))
            out << v;
    return out.join(QStringLiteral(", "));
}

// The supplier with the composer's tags, valued for this message.
std::unique_ptr<TEntidade> reminderEntity(const ReminderMessage& m, const Company& c, qint64 entity)
{
    // One entry per line in both lists. A line whose order has no process adds an empty text,
    // which distinctJoined leaves out.
    QStringList orders, processes;
    for (const ReminderLine& l : m.lines) {
        orders << orderText(l);
        processes << l.process;
    }
    auto e = std::make_unique<TEntidade>(QVariant(entity));
    e->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), kArquivoPendencias);
    e->adicionarTag(QStringLiteral("<NUMERO_PROCESSO>"), distinctJoined(processes));
    e->adicionarTag(QStringLiteral("<NUMERO_ORDEM_COMPRA>"), distinctJoined(orders));
    e->adicionarTag(QStringLiteral("<E_MAIL_COMPRADOR>"), c.buyer);
    e->adicionarTag(QStringLiteral("<RAZAO_SOCIAL_EMPRESA>"), c.name);
    e->adicionarTag(QStringLiteral("<ENDERECO_EMPRESA>"), c.address);
    e->adicionarTag(QStringLiteral("<FONE_EMPRESA>"), c.phone);
    e->adicionarTag(QStringLiteral("<RAZAO_SOCIAL_FORNECEDOR>"), m.supplierName);
    e->adicionarTag(QStringLiteral("<NIVEL_LEMBRETE>"), m.level);
    // withLineList makes sure the message holds this tag, so the list of lines has a place in the
    // text even when the level's author left it out.
    e->adicionarTag(QStringLiteral("<LISTA_PENDENCIAS>"), reminderLineList(m));
    return e;
}

// The paragraph with the supplier's link to answer for these lines, when the portal has a public address.
QString portalLink(const ReminderMessage& m)
{
    // Gives an empty text when no link is created, so the caller can append the result without a
    // test. sendReminder calls it only after the lines are reserved, so a refused or taken message
    // creates no link.
    QList<double> items;
    for (const ReminderLine& l : m.lines)
        items << double(l.item);
    const std::optional<portal::NewLink> link = portal::createLinkForLines(m.company, m.supplier, items, portal::Origin::Reminder);
    return link ? QStringLiteral("\n\n") + portal::linkParagraph(*link) : QString();
}

// The level's message with the list of lines where it asks for it, else at its end.
QString withLineList(const QString& message)
{
    // "Prezados" becomes "Prezados", a blank line and the tag; a message that already has the tag,
    // in upper or lower case, comes back unchanged.
    const QString tag = QStringLiteral("<LISTA_PENDENCIAS>");
    return message.contains(tag, Qt::CaseInsensitive) ? message : message + QStringLiteral("\n\n") + tag;
}

// The buyer comes first, then the level's fixed addresses, each kept once and none that is already
// a main recipient. With recipient A, buyer a and fixed list "C;c;D", the result is "C;D".
QString copiesOf(const ReminderLevel& level, const Company& c, const QString& to)
{
    QStringList out;
    const QStringList candidates = QStringList{level.copyBuyer ? c.buyer.trimmed() : QString()}
                                   + normalisedAddresses(level.copyTo).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Lowercased here and again at the comparison, so a difference in case alone does not send
    // someone a second copy.
    const QStringList own = to.toLower().split(QLatin1Char(';'));
    for (const QString& a : candidates)
        if (!a.isEmpty() && !own.contains(a.toLower()) && !out.contains(a, Qt::CaseInsensitive))
            out << a;
    return out.join(QLatin1Char(';'));
}

// Runs one statement with its own query, binding between setSql and execSql. The number of rows
// changed is dropped, so code that needs it (record, releaseStaleReminders) runs its query
// directly.
void exec(const QStringList& sql, const std::function<void(db::Query&)>& bind)
{
    db::Query q;
    q.setSql(sql);
    bind(q);
    q.execSql();
}

// Reserves the message's lines under its level; throws when another message holds one of them.
qint64 reserve(const ReminderMessage& m, const QDateTime& now, const QString& recipients)
{
    // The inserts are themselves the test for a clash; nothing is read beforehand, which would
    // leave a gap for another run to step in. Header and lines share one transaction, so a clash
    // on the third line leaves neither the header nor the first two lines behind.
    qint64 id = 0;
    db::inTransaction([&] {
        db::Query seq;
        // A sequence number is not given back on rollback, so gaps between ids are normal.
        seq.setSql(QStringLiteral("SELECT ORVIK_MAT.SQ_LEMBRETE_FOLLOW_UP.NEXTVAL FROM DUAL"));
        seq.open();
        id = qint64(seq.field(0).asFloat());
        exec({QStringLiteral("INSERT INTO /*PRG#1590*/ ORVIK_MAT.LEMBRETE_FOLLOW_UP"),
              QStringLiteral("  (ID_LEMBRETE_FOLLOW_UP, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NIVEL, SITUACAO, DATA_RESERVA, USUARIO, DESTINATARIO)"),
              QStringLiteral("VALUES (:ID, :EMPRESA, :FORNECEDOR, :NIVEL, 'R', :AGORA, TRIM(USER), :DESTINATARIO)")},
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("ID")).setAsFloat(double(id));
                 q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(m.company);
                 q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(m.supplier);
                 q.paramByName(QStringLiteral("NIVEL")).setAsInteger(m.level);
                 // The reservation's age is counted from the caller's clock, the same value that
                 // releaseStaleReminders later compares with its limit.
                 q.paramByName(QStringLiteral("AGORA")).setAsDateTime(now);
                 q.paramByName(QStringLiteral("DESTINATARIO")).setAsString(recipients);
             });
        // The level is repeated on each line so that taken and the query for due lines can look up
        // a held item without reading the header. Pending quantity and expected date are stored as
        // they were when the message was built.
        for (const ReminderLine& l : m.lines)
            exec({QStringLiteral("INSERT INTO /*PRG#1590*/ ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM"),
                  QStringLiteral("  (ID_LEMBRETE_FOLLOW_UP, ID_ITEM_COMPRA, NIVEL, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"),
                  QStringLiteral("   QUANTIDADE_PENDENTE, PREVISAO_ENTREGA, ATIVO)"),
                  QStringLiteral("VALUES (:ID, :ITEM, :NIVEL, :ANO, :NUMERO, :PENDENTE, :PREVISAO, 1)")},
                 [&](db::Query& q) {
                     q.paramByName(QStringLiteral("ID")).setAsFloat(double(id));
                     q.paramByName(QStringLiteral("ITEM")).setAsFloat(double(l.item));
                     q.paramByName(QStringLiteral("NIVEL")).setAsInteger(m.level);
                     q.paramByName(QStringLiteral("ANO")).setAsFloat(l.year);
                     q.paramByName(QStringLiteral("NUMERO")).setAsFloat(l.number);
                     q.paramByName(QStringLiteral("PENDENTE")).setAsFloat(l.pending);
                     q.paramByName(QStringLiteral("PREVISAO")).setAsDate(l.expected);
                 });
    });
    return id;
}

// Whether another message holds one of the lines under this level.
bool taken(const ReminderMessage& m)
{
    // Meant to be asked after reserve has thrown, to tell a clash from another failure. The failed
    // reservation's own rows are gone by then, so a row found here belongs to another message.
    db::Query q;
    q.setSql(QStringLiteral("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM WHERE NIVEL = :NIVEL AND ATIVO = 1"
                            " AND ID_ITEM_COMPRA = :ITEM"));
    for (const ReminderLine& l : m.lines) {
        // One query serves all the lines: it is closed before the next item is bound and opened
        // again.
        q.close();
        q.paramByName(QStringLiteral("NIVEL")).setAsInteger(m.level);
        q.paramByName(QStringLiteral("ITEM")).setAsFloat(double(l.item));
        q.open();
        if (!q.isEmpty())
            return true;
    }
    return false;
}

// The attempt failed: its lines are free again, the attempt and its reason stay.
void release(qint64 id, const QString& error)
{
    // ATIVO goes to NULL instead of the rows being deleted: taken and the query for due lines
    // count only ATIVO = 1, so the items are free while the attempt can still be read. The header
    // changes only while it is 'R', so a message already recorded as sent keeps its state.
    db::inTransaction([&] {
        exec({QStringLiteral("UPDATE /*PRG#1590*/ ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM SET ATIVO = NULL WHERE ID_LEMBRETE_FOLLOW_UP = :ID")},
             [&](db::Query& q) { q.paramByName(QStringLiteral("ID")).setAsFloat(double(id)); });
        exec({QStringLiteral("UPDATE /*PRG#1590*/ ORVIK_MAT.LEMBRETE_FOLLOW_UP SET SITUACAO = 'X', ERRO = :ERRO"),
              QStringLiteral(" WHERE ID_LEMBRETE_FOLLOW_UP = :ID AND SITUACAO = 'R'")},
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("ID")).setAsFloat(double(id));
                 q.paramByName(QStringLiteral("ERRO")).setAsString(error.left(2000));
             });
    });
}

// The reservation becomes the record of what went, and each order's observation notes it. Inside the
// caller's transaction.
void record(const ReminderMessage& m, qint64 id, bool queued, const QDateTime& now, const QString& messageId,
            qint64 idNotificacao, const QString& to)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("UPDATE /*PRG#1590*/ ORVIK_MAT.LEMBRETE_FOLLOW_UP"),
        QStringLiteral("   SET SITUACAO = :SITUACAO, DATA_ENVIO = :AGORA, ID_MENSAGEM = :ID_MENSAGEM, ID_NOTIFICACAO = :ID_NOTIFICACAO"),
        QStringLiteral(" WHERE ID_LEMBRETE_FOLLOW_UP = :ID AND SITUACAO = 'R'"),
    });
    // 'F' is queued and 'E' is mailed. The query for due lines accepts both as a sent level and
    // counts the days to the next one from DATA_ENVIO.
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(queued ? QStringLiteral("F") : QStringLiteral("E"));
    q.paramByName(QStringLiteral("AGORA")).setAsDateTime(now);
    q.paramByName(QStringLiteral("ID_MENSAGEM")).setAsString(messageId);
    db::Param& notification = q.paramByName(QStringLiteral("ID_NOTIFICACAO"));
    notification.setAsFloat(double(idNotificacao));
    // Zero stands for no notification: the mail route passes 0, and ids.value(0) gives 0 when the
    // queue returned no id. The column is then null instead of holding an id that does not exist.
    if (idNotificacao <= 0)
        notification.clear();
    q.paramByName(QStringLiteral("ID")).setAsFloat(double(id));
    // No row matches when releaseStaleReminders has turned the header to 'X' in the meantime.
    // Throwing undoes the caller's transaction, so on the queue route the notification goes away
    // with the record.
    if (q.execSql() != 1)
        throw db::DatabaseError(QStringLiteral("A reserva do lembrete %1 expirou antes do registro do envio.").arg(id));

    // Only neighbouring lines are grouped, which relies on dueReminders delivering each message
    // sorted by order. Lines of 2024/7, 2024/7 and 2024/9 give the counts 2 and 1, hence one note
    // per order; unsorted lines would give an order several notes.
    QList<QPair<QString, int>> perOrder;
    for (const ReminderLine& l : m.lines) {
        if (perOrder.isEmpty() || perOrder.last().first != orderText(l))
            perOrder.append({orderText(l), 0});
        ++perOrder.last().second;
    }
    for (const auto& [order, count] : perOrder) {
        // Found for certain, because each key was made from one of these lines; it is needed for
        // the numeric year and number that the key holds only as text.
        const ReminderLine& any = *std::find_if(m.lines.begin(), m.lines.end(), [&](const ReminderLine& l) { return orderText(l) == order; });
        const QString how = queued ? QStringLiteral("colocado na fila de notificações para") : QStringLiteral("enviado por e-mail a");
        appendObservationNote(any.year, any.number,
                              QStringLiteral("%1 - Lembrete nível %2 %3 %4: %5 item(ns) pendente(s).")
                                  .arg(db::formatDateTime(now, QStringLiteral("dd/mm/yyyy hh:nn")))
                                  .arg(m.level)
                                  .arg(how, to)
                                  .arg(count));
    }
}

// "Relação de Entregas Pendentes" of exactly the message's lines.
void printReminderReport(const ReminderMessage& m, const QString& pdf)
{
    // The list outlives a single message, so it is emptied first; otherwise the items of the
    // previous reminder would be printed in this supplier's report.
    LimpaClausulaIn(kChaveItensLembrete);
    for (const ReminderLine& l : m.lines)
        InsereClausulaIn(kChaveItensLembrete, QVariant(double(l.item)));
    db::Query orders;
    orders.name = QStringLiteral("QRFornecedor");
    preparePendingOrders(orders, kChaveItensLembrete);
    DetailFilter filter;
    filter.supplier = m.supplier;
    filter.company = m.company;
    // A range wide enough not to restrict anything: the lines are picked by the key list, and a
    // date filter could drop some that the message names.
    filter.from = QDate(1900, 1, 1);
    filter.to = QDate(2999, 12, 31);
    bindSupplierOrders(orders, filter);
    // Must be set before open, which is when it runs.
    orders.afterOpen = [](db::Query& q) { setOrderListFormats(q); };
    orders.open();
    // The same key goes to the orders and to the printing, so both work from the same list of
    // items.
    printPendingReport(orders, pdf, kChaveItensLembrete);
}

// For refusals made before reserve: id is left unset and there is nothing to release.
ReminderOutcome failed(const QString& error)
{
    ReminderOutcome o;
    o.error = error;
    return o;
}

} // namespace

// Also decides the route: sendReminder queues or mails according to queued. On the queue route the
// address comes from the notification rules for the supplier's entity, on the mail route from the
// supplier's own record. An empty to is a valid result here, and sendReminder refuses it.
ReminderRecipients reminderRecipients(const ReminderMessage& m)
{
    ReminderRecipients r;
    r.queued = sendingChoice(m.company).useNotify;
    const Supplier s = supplierOf(m.supplier);
    if (r.queued) {
        // The list receives a pointer to this local object, so the entity is declared first and
        // outlives the list.
        TEntidade entity{QVariant(s.entity)};
        TListaEntidades list;
        if (s.entity > 0)
            list.add(QString::number(s.entity), &entity);
        for (const notify::Destinatario& d : notify::destinatarios(list, kProcessoCompras))
            r.to = d.email.trimmed();
    } else {
        r.to = s.email;
    }
    // Must come after r.to is known, because copiesOf leaves out the main recipients. With the
    // level gone, the copies stay empty.
    if (const std::optional<ReminderLevel> level = levelOf(m.company, m.level))
        r.copies = copiesOf(*level, companyOf(m.company), r.to);
    return r;
}

// Either missing right is enough to refuse: reserve inserts, while record and release update, so
// with only one of them a message could go out and never be recorded.
QString reminderRightsProblem()
{
    const host::RecordRights rights = host::recordRights();
    if (rights.noInsert || rights.noUpdate)
        return QStringLiteral("O usuário %1 não tem permissão para registrar lembretes.").arg(GetUsuario().trimmed());
    return {};
}

// Runs in three stages: checks that write nothing, the reservation, then report, delivery and
// record. Until the reservation there is nothing to undo; after it, each failure must either
// release the lines or deliberately keep them. Failures from then on are returned in error instead
// of being thrown, while a database error during the checks reaches the caller.
ReminderOutcome sendReminder(const ReminderMessage& m, const QDateTime& now)
{
    if (m.lines.isEmpty())
        return failed(QStringLiteral("O lembrete não tem linhas pendentes."));
    if (const QString refused = reminderRightsProblem(); !refused.isEmpty())
        return failed(refused);
    if (!host::mayUseCompany(m.company))
        return failed(QStringLiteral("Empresa %1 não encontrada ou não permitida ao usuário.").arg(qint64(m.company)));
    const std::optional<ReminderLevel> level = levelOf(m.company, m.level);
    if (!level)
        return failed(QStringLiteral("O nível %1 não está cadastrado na empresa %2.").arg(m.level).arg(qint64(m.company)));

    const ReminderRecipients r = reminderRecipients(m);
    if (r.to.isEmpty())
        return failed(r.queued ? QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.")
                               : noAddressMessage(m.supplierName));
    const CompanyMail mail = companyMail(m.company);
    // Only the mail route needs a password. A server that asks for one when none is stored is
    // refused here, before any line is reserved.
    const QString password = r.queued ? QString() : storedPassword(mail);
    if (!r.queued && mail.autenticacao && password.isEmpty())
        return failed(QStringLiteral("o servidor de e-mail da empresa %1 exige autenticação e não há senha lembrada")
                          .arg(qint64(m.company)));

    ReminderOutcome o;
    // What is stored as DESTINATARIO: recipient A with copies "C;D" gives "A;C;D".
    o.recipients = r.copies.isEmpty() ? r.to : r.to + QLatin1Char(';') + r.copies;
    try {
        o.id = reserve(m, now, o.recipients);
    } catch (const std::exception& e) {
        // Another run that got there first is an expected result, reported as Taken with no error
        // text; anything else is reported with its message.
        if (taken(m)) {
            o.kind = ReminderOutcome::Kind::Taken;
            return o;
        }
        o.error = QString::fromUtf8(e.what());
        return o;
    }

    try {
        // Declared inside the try so that it lives until the queue or the mail has used its path.
        PendingPdf pdf;
        if (!pdf.isValid())
            throw db::DatabaseError(QStringLiteral("Não foi possível criar a pasta temporária do arquivo %1.").arg(kArquivoPendencias));
        printReminderReport(m, pdf.path());
        const std::unique_ptr<TEntidade> entity = reminderEntity(m, companyOf(m.company), supplierOf(m.supplier).entity);
        const QString message = withLineList(level->message) + portalLink(m);
        if (r.queued) {
            // The queue and the record in one transaction: queued means recorded.
            db::inTransaction([&] {
                QList<qint64> ids;
                // A refusal comes back as text, not as an exception. Throwing it rolls the
                // transaction back and leads to the outer catch, which frees the lines.
                const QString refused =
                    queuePendingNotification(*entity, m.company, level->subject, message, pdf.path(), r.copies, &ids);
                if (!refused.isEmpty())
                    throw db::DatabaseError(refused.simplified());
                record(m, o.id, true, now, QString(), ids.value(0), r.to);
            });
            o.kind = ReminderOutcome::Kind::Queued;
            return o;
        }
        // A mail cannot be rolled back, so it goes out before the recording transaction and not
        // inside it. The tags are replaced here, whereas the queue route hands over the raw texts
        // together with the entity.
        const MailAttempt sent =
            sendPendingMail(m.company, mail, password, mail.autenticacao && mail.gravarSenha, r.to,
                            notify::SubstituiVariavelMensagem(entity->ListaTags, level->subject),
                            notify::SubstituiVariavelMensagem(entity->ListaTags, message), pdf.path(), r.copies);
        if (!sent.sent)
            throw db::DatabaseError(sendFailureText(sent.error).simplified());
        try {
            db::inTransaction([&] { record(m, o.id, false, now, sent.messageId, 0, r.to); });
        } catch (const std::exception& e) {
            // The supplier has it: the reservation stays, so no run sends it again while it holds the lines.
            o.error = QStringLiteral("Lembrete enviado, mas não registrado: %1").arg(QString::fromUtf8(e.what()));
            return o;
        }
        o.kind = ReminderOutcome::Kind::Mailed;
        return o;
    } catch (const std::exception& e) {
        // Reached when the report, the queue or the mail fails, so nothing is known to have gone
        // out and the lines can be tried again.
        o.error = QString::fromUtf8(e.what());
        try {
            // If this fails too, the header stays 'R' and releaseStaleReminders frees the lines
            // once the 30 minutes are over.
            release(o.id, o.error);
        } catch (const std::exception& again) {
            o.error += QStringLiteral(" (a reserva fica até expirar: %1)").arg(QString::fromUtf8(again.what()));
        }
        return o;
    }
}

// At 10:00 the limit is 09:30: a reservation made at 09:29 is released, one made at exactly 09:30
// is kept. The result counts messages, not lines.
int releaseStaleReminders(const QDateTime& now)
{
    int released = 0;
    const QDateTime limit = now.addSecs(-60 * kReservationMinutes);
    db::inTransaction([&] {
        // The lines must go first: they are found through headers still in 'R', and the next
        // statement turns those to 'X'. In the opposite order no line would be freed.
        exec({QStringLiteral("UPDATE /*PRG#1590*/ ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM SET ATIVO = NULL"),
              QStringLiteral(" WHERE ATIVO = 1 AND ID_LEMBRETE_FOLLOW_UP IN (SELECT L.ID_LEMBRETE_FOLLOW_UP FROM ORVIK_MAT.LEMBRETE_FOLLOW_UP L"),
              QStringLiteral("                                               WHERE L.SITUACAO = 'R' AND L.DATA_RESERVA < :LIMITE)")},
             [&](db::Query& q) { q.paramByName(QStringLiteral("LIMITE")).setAsDateTime(limit); });
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("UPDATE /*PRG#1590*/ ORVIK_MAT.LEMBRETE_FOLLOW_UP SET SITUACAO = 'X', ERRO = :ERRO"),
            QStringLiteral(" WHERE SITUACAO = 'R' AND DATA_RESERVA < :LIMITE"),
        });
        q.paramByName(QStringLiteral("ERRO")).setAsString(QStringLiteral("Envio interrompido: a reserva expirou."));
        q.paramByName(QStringLiteral("LIMITE")).setAsDateTime(limit);
        released = q.execSql();
    });
    return released;
}

} // namespace followup
