/*
 * Reads, checks and writes the reminder levels of a company, and the interval kept with its
 * materials parameters. Levels are numbered from 1 without gaps and their days rise strictly from
 * one level to the next; the checks compare a level with its stored neighbours to keep it so. A
 * check returns the message for the user, empty when nothing is wrong, and saving or removing
 * turns that message into a DatabaseError. Both of these test the user's right first, then run
 * check and write in one transaction, with the statements that prepareReminderLevelWrites
 * supplies.
 */
#include "followup/data/ReminderLevels.h"

#include "host/data/OrderAccess.h"
#include "notify/data/NotifyRules.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSql.h"

#include <optional>

namespace followup {

namespace {

// Company codes are held as doubles. Going through an integer prints the digits in full, where
// QString::number on the double would turn 1234567 into 1.23457e+06.
QString companyText(double company) { return QString::number(qint64(company)); }

// The level's days when the company has that level.
std::optional<int> daysOfLevel(double company, int level)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT DIAS FROM ORVIK_MAT.NIVEL_LEMBRETE_FOLLOW_UP"),
        QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND NIVEL = :NIVEL"),
    });
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
    q.paramByName(QStringLiteral("NIVEL")).setAsInteger(level);
    q.open();
    // No row gives nullopt and not 0, because 0 is a valid number of days. Callers that only ask
    // whether a level exists must test the optional, not the number.
    if (q.isEmpty())
        return std::nullopt;
    return int(q.field(0).asInteger());
}

// Binds the level's values to whichever of them the statement names.
void bindLevel(db::Query& q, const ReminderLevel& l)
{
    // A parameter the statement lacks is skipped, which lets one function serve both the insert,
    // without OLD_ names, and the update, without the plain key names.
    const auto set = [&](const char* name, const QVariant& value) {
        if (db::Param* p = q.params().find(QString::fromLatin1(name)))
            p->setValue(value);
    };
    // The OLD_ key gets the same value as the new one, so an update finds the row by the level's
    // own company and number; saving cannot renumber a level.
    for (const char* key : {"CODIGO_EMPRESA", "OLD_CODIGO_EMPRESA"})
        set(key, l.company);
    for (const char* key : {"NIVEL", "OLD_NIVEL"})
        set(key, l.level);
    set("DIAS", l.days);
    set("COPIA_COMPRADOR", l.copyBuyer ? 1 : 0);
    set("EMAIL_COPIA", normalisedAddresses(l.copyTo));
    set("ASSUNTO", l.subject.trimmed());
    set("MENSAGEM", l.message);
}

// Takes the right in its negative form, as in noInsert: true means that the user may not do it.
void requireRight(bool refused, const QString& action)
{
    if (refused)
        throw db::DatabaseError(QStringLiteral("O usuário não tem permissão para %1.").arg(action));
}

} // namespace

// Shows only companies the user is permitted. The parameters are left-joined so that a company
// without that row still lists its levels, with an interval of 3; that 3 is written apart from
// kDefaultReminderInterval, so a change of the default has to reach both. ORDER BY must stay the
// last line, because prepareReminderLevels inserts a condition just before it.
QStringList reminderLevelsSql()
{
    return {
        QStringLiteral("SELECT /*PRG#1640*/ N.CODIGO_EMPRESA, E.RAZAO_SOCIAL NOME_EMPRESA, N.NIVEL, N.DIAS, N.COPIA_COMPRADOR,"),
        QStringLiteral("       N.EMAIL_COPIA, N.ASSUNTO, N.MENSAGEM, NVL(P.DIAS_INTERVALO_LEMBRETE, 3) INTERVALO"),
        QStringLiteral("  FROM ORVIK_MAT.NIVEL_LEMBRETE_FOLLOW_UP N"),
        QStringLiteral("  JOIN ORVIK_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"),
        QStringLiteral("  LEFT JOIN ORVIK_MAT.PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE N.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
        QStringLiteral(" ORDER BY N.CODIGO_EMPRESA, N.NIVEL"),
    };
}

void prepareReminderLevels(db::Query& q, double company)
{
    QStringList sql = reminderLevelsSql();
    // Company 0 means all the permitted companies. For another value the condition goes in at size
    // - 1, index 6 of the seven lines, between WHERE and ORDER BY.
    if (company != 0)
        sql.insert(sql.size() - 1, QStringLiteral("   AND N.CODIGO_EMPRESA = :EMPRESA"));
    q.setSql(sql);
    if (company != 0)
        q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(company);
    q.addField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Float);
    q.addField(QStringLiteral("NIVEL"), db::FieldType::Integer);
    q.addField(QStringLiteral("DIAS"), db::FieldType::Integer);
    q.addField(QStringLiteral("COPIA_COMPRADOR"), db::FieldType::Integer);
    q.addField(QStringLiteral("INTERVALO"), db::FieldType::Integer);
}

void prepareReminderLevelWrites(db::UpdateSql& update)
{
    update.insertSql = {
        QStringLiteral("INSERT INTO /*PRG#1640*/ ORVIK_MAT.NIVEL_LEMBRETE_FOLLOW_UP"),
        QStringLiteral("  (CODIGO_EMPRESA, NIVEL, DIAS, COPIA_COMPRADOR, EMAIL_COPIA, ASSUNTO, MENSAGEM)"),
        QStringLiteral("VALUES (:CODIGO_EMPRESA, :NIVEL, :DIAS, :COPIA_COMPRADOR, :EMAIL_COPIA, :ASSUNTO, :MENSAGEM)"),
    };
    // The key columns are left out of SET and appear only in the condition.
    update.modifySql = {
        QStringLiteral("UPDATE /*PRG#1640*/ ORVIK_MAT.NIVEL_LEMBRETE_FOLLOW_UP"),
        QStringLiteral("   SET DIAS = :DIAS, COPIA_COMPRADOR = :COPIA_COMPRADOR, EMAIL_COPIA = :EMAIL_COPIA,"),
        QStringLiteral("       ASSUNTO = :ASSUNTO, MENSAGEM = :MENSAGEM"),
        QStringLiteral(" WHERE CODIGO_EMPRESA = :OLD_CODIGO_EMPRESA AND NIVEL = :OLD_NIVEL"),
    };
    update.deleteSql = {
        QStringLiteral("DELETE FROM /*PRG#1640*/ ORVIK_MAT.NIVEL_LEMBRETE_FOLLOW_UP"),
        QStringLiteral(" WHERE CODIGO_EMPRESA = :OLD_CODIGO_EMPRESA AND NIVEL = :OLD_NIVEL"),
    };
}

ReminderLevel reminderLevelOf(db::Query& row)
{
    ReminderLevel l;
    l.company = row.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    l.level = int(row.fieldByName(QStringLiteral("NIVEL")).asInteger());
    l.days = int(row.fieldByName(QStringLiteral("DIAS")).asInteger());
    // Mirrors bindLevel, which stores 1 or 0; a number other than 1 reads as false.
    l.copyBuyer = row.fieldByName(QStringLiteral("COPIA_COMPRADOR")).asInteger() == 1;
    l.copyTo = row.fieldByName(QStringLiteral("EMAIL_COPIA")).asString();
    l.subject = row.fieldByName(QStringLiteral("ASSUNTO")).asString();
    l.message = row.fieldByName(QStringLiteral("MENSAGEM")).asString();
    return l;
}

// The list comes ordered by company and level, and is empty when there are no levels or the user
// may not use the company.
QList<ReminderLevel> reminderLevels(double company)
{
    db::Query q;
    prepareReminderLevels(q, company);
    q.open();
    QList<ReminderLevel> out;
    for (; !q.eof(); q.next())
        out << reminderLevelOf(q);
    return out;
}

QString normalisedAddresses(const QString& list)
{
    QStringList parts;
    // SkipEmptyParts drops only parts of no length, so blank ones are tested after trimming: " a ;
    // ;b;" splits into " a ", " " and "b", and becomes "a;b".
    for (const QString& part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QLatin1Char(';'));
}

QString checkCopyAddresses(const QString& list)
{
    // Stops at the first bad address and names it. An empty list splits into nothing and passes,
    // so the copy is optional.
    for (const QString& address : normalisedAddresses(list).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!notify::validarEmail(address))
            return QStringLiteral("E-mail de cópia inválido: %1").arg(address);
    return {};
}

// Returns the first problem found. The checks on the values themselves come before those that read
// the stored levels, and the company comes first of all, so a user without access learns nothing
// about its levels.
QString checkReminderLevel(const ReminderLevel& l, bool isNew)
{
    if (!host::mayUseCompany(l.company))
        return QStringLiteral("Empresa %1 não encontrada ou não permitida ao usuário.").arg(companyText(l.company));
    if (l.level < 1 || l.level > kMaxReminderLevel)
        return QStringLiteral("O nível deve ser de 1 a %1.").arg(kMaxReminderLevel);
    if (l.days < -kReminderDaysLimit || l.days > kReminderDaysLimit)
        return QStringLiteral("Os dias devem estar entre -%1 e %1 (negativos: antes da previsão de entrega).")
            .arg(kReminderDaysLimit);
    if (l.subject.trimmed().isEmpty())
        return QStringLiteral("Informe o assunto do lembrete.");
    if (l.message.trimmed().isEmpty())
        return QStringLiteral("Informe a mensagem do lembrete.");
    const QString copies = checkCopyAddresses(l.copyTo);
    if (!copies.isEmpty())
        return copies;
    const bool exists = daysOfLevel(l.company, l.level).has_value();
    if (isNew && exists)
        return QStringLiteral("O nível %1 já existe na empresa %2.").arg(l.level).arg(companyText(l.company));
    if (!isNew && !exists)
        return QStringLiteral("O nível %1 não existe na empresa %2.").arg(l.level).arg(companyText(l.company));
    // The level before must exist and have fewer days, and the level after, if there is one, must
    // have more; equal days are refused. With level 1 at -3 and level 3 at 5, level 2 may have
    // from -2 to 4 days. Level 1 has nothing before it, so that part is skipped.
    if (l.level > 1) {
        const std::optional<int> before = daysOfLevel(l.company, l.level - 1);
        if (!before)
            return QStringLiteral("Cadastre antes o nível %1 da empresa %2.").arg(l.level - 1).arg(companyText(l.company));
        if (*before >= l.days)
            return QStringLiteral("O nível %1 deve vir depois do nível %2: mais de %3 dias.").arg(l.level).arg(l.level - 1).arg(*before);
    }
    if (const std::optional<int> after = daysOfLevel(l.company, l.level + 1); after && *after <= l.days)
        return QStringLiteral("O nível %1 deve vir antes do nível %2: menos de %3 dias.").arg(l.level).arg(l.level + 1).arg(*after);
    return {};
}

QString checkReminderLevelRemoval(double company, int level)
{
    if (!host::mayUseCompany(company))
        return QStringLiteral("Empresa %1 não encontrada ou não permitida ao usuário.").arg(companyText(company));
    if (!daysOfLevel(company, level))
        return QStringLiteral("O nível %1 não existe na empresa %2.").arg(level).arg(companyText(company));
    // Only the highest level can go, otherwise the numbering would have a gap: with levels 1 to 3,
    // removing 2 asks for 3 to be removed first.
    if (daysOfLevel(company, level + 1))
        return QStringLiteral("Exclua antes o nível %1 da empresa %2.").arg(level + 1).arg(companyText(company));
    return {};
}

void saveReminderLevel(const ReminderLevel& level)
{
    db::inTransaction([&] {
        // Whether the level is new is decided from the table and not by the caller. It chooses the
        // right required, the checks made and the statement run, so the three agree.
        const bool isNew = !daysOfLevel(level.company, level.level).has_value();
        const host::RecordRights rights = host::recordRights();
        requireRight(isNew ? rights.noInsert : rights.noUpdate,
                     isNew ? QStringLiteral("incluir níveis de lembrete") : QStringLiteral("alterar níveis de lembrete"));
        const QString problem = checkReminderLevel(level, isNew);
        // Throwing here leaves the transaction's body before anything has been written.
        if (!problem.isEmpty())
            throw db::DatabaseError(problem);
        db::UpdateSql statements;
        prepareReminderLevelWrites(statements);
        db::Query q;
        q.setSql(isNew ? statements.insertSql : statements.modifySql);
        bindLevel(q, level);
        q.execSql();
    });
}

void removeReminderLevel(double company, int level)
{
    // The right to delete does not depend on stored data, so it is tested before a transaction is
    // opened; saving has to look up the level first to know which right applies.
    requireRight(host::recordRights().noDelete, QStringLiteral("excluir níveis de lembrete"));
    db::inTransaction([&] {
        const QString problem = checkReminderLevelRemoval(company, level);
        if (!problem.isEmpty())
            throw db::DatabaseError(problem);
        db::UpdateSql statements;
        prepareReminderLevelWrites(statements);
        db::Query q;
        q.setSql(statements.deleteSql);
        q.paramByName(QStringLiteral("OLD_CODIGO_EMPRESA")).setAsFloat(company);
        q.paramByName(QStringLiteral("OLD_NIVEL")).setAsInteger(level);
        q.execSql();
    });
}

int reminderInterval(double company)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT DIAS_INTERVALO_LEMBRETE FROM ORVIK_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA"));
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(company);
    q.open();
    // A company without a parameters row and one with a NULL interval both get the default; a
    // stored 0 is a real choice and is returned as 0.
    return q.isEmpty() || q.field(0).isNull() ? kDefaultReminderInterval : int(q.field(0).asInteger());
}

// Access, right and range are settled before the transaction starts. Unlike a level's days, the
// interval cannot be negative.
void setReminderInterval(double company, int days)
{
    host::requireCompanyAccess(company);
    requireRight(host::recordRights().noUpdate, QStringLiteral("alterar o intervalo entre os lembretes"));
    if (days < 0 || days > kReminderDaysLimit)
        throw db::DatabaseError(QStringLiteral("O intervalo entre os níveis deve ser de 0 a %1 dias.").arg(kReminderDaysLimit));
    db::inTransaction([&] {
        db::Query q;
        q.setSql(QStringLiteral("UPDATE ORVIK_MAT.PARAMETRO_MATERIAIS SET DIAS_INTERVALO_LEMBRETE = :DIAS WHERE CODIGO_EMPRESA = :EMPRESA"));
        q.paramByName(QStringLiteral("DIAS")).setAsInteger(days);
        q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(company);
        // The update counts the rows it matched, even when the value was already the same, so 0
        // means that the company has no parameters row yet. Only then does the insert below run,
        // which names two columns and leaves the others to the table's defaults.
        if (q.execSql() > 0)
            return;
        db::Query insert;
        insert.setSql(QStringLiteral("INSERT INTO ORVIK_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DIAS_INTERVALO_LEMBRETE)"
                                     " VALUES (:EMPRESA, :DIAS)"));
        insert.paramByName(QStringLiteral("DIAS")).setAsInteger(days);
        insert.paramByName(QStringLiteral("EMPRESA")).setAsFloat(company);
        insert.execSql();
    });
}

} // namespace followup
