/*
 * Answers whether the session user may touch an order, a company or a kind of change by querying
 * the database on each call; no answer is kept here. The checks on order, right and company each
 * return a bool and have a require... partner that turns false into an exception with a text for
 * the user. requireOrderChange chains the order check and the right check. Errors of the queries
 * themselves are not caught, so they reach the caller and do not read as a refusal.
 */
#include "host/data/OrderAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"

namespace host {

namespace {

// These words are what mayChange binds as the action of VERIFICA_PERMISSAO. The return after the
// switch only serves a value outside the enum.
const char* actionOf(Right right)
{
    switch (right) {
    case Right::Insert: return "INSERT";
    case Right::Update: return "UPDATE";
    case Right::Delete: return "DELETE";
    }
    return "";
}

QString sessionUser()
{
    // The name is only used in the RightDenied text. It stays empty when the database is not
    // registered or not connected, so building that exception never asks a closed connection for
    // its user.
    const db::Database* base = db::Database::find(QStringLiteral("Data_Base"));
    return base && base->connected() ? base->connection().userName().toUpper() : QString();
}

} // namespace

// The key parts arrive as doubles; the casts drop the fraction, so 2024.0 and 15.0 read as
// 2024/15.
OrderAccessDenied::OrderAccessDenied(double year, double number)
    : db::DatabaseError(QStringLiteral("Ordem de compra %1/%2 não encontrada ou de empresa não permitida ao usuário.")
                            .arg(qint64(year)).arg(qint64(number)))
{
}

// Both texts go into one arg call, so a user name containing %2 would not be taken for the second
// placeholder.
RightDenied::RightDenied(Right right)
    : db::DatabaseError(QStringLiteral("O usuário %1 não tem permissão para %2 registros.")
                            .arg(sessionUser(), right == Right::Insert   ? QStringLiteral("incluir")
                                                : right == Right::Update ? QStringLiteral("alterar")
                                                                         : QStringLiteral("excluir")))
{
}

bool mayUseOrder(double year, double number)
{
    db::Query q(QStringLiteral("Data_Base"));
    // COUNT without GROUP BY returns exactly one row, so no end-of-data test is needed. An unknown
    // order and a forbidden company both count 0.
    q.setSql(QStringList{
        QStringLiteral("SELECT COUNT(*) QTDE"),
        QStringLiteral("  FROM ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA    = :ANO"),
        QStringLiteral("   AND O.NUMERO_ORDEM_COMPRA = :NUMERO"),
        QStringLiteral("   AND O.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
    });
    q.paramByName(QStringLiteral("ANO")).setAsFloat(year);
    q.paramByName(QStringLiteral("NUMERO")).setAsFloat(number);
    q.open();
    return q.fieldByName(QStringLiteral("QTDE")).asFloat() > 0;
}

void requireOrderAccess(double year, double number)
{
    if (!mayUseOrder(year, number))
        throw OrderAccessDenied(year, number);
}

bool hasPermission(const QString& action, const QString& screen)
{
    // The rights belong to the ERP's user administration; the database answers per screen and action.
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT ORVIK.PKG_ORVIK.VERIFICA_PERMISSAO(:acao, :formulario) PERMITIDO FROM DUAL"));
    q.paramByName(QStringLiteral("acao")).setAsString(action);
    q.paramByName(QStringLiteral("formulario")).setAsString(screen);
    q.open();
    // A missing row or a result other than 1 is a refusal.
    return !q.eof() && q.field(0).asInteger() == 1;
}

bool mayChange(Right right, const QString& screen)
{
    // The decision comes from hasPermission alone; the flags of recordRights() are not read here.
    return hasPermission(QString::fromLatin1(actionOf(right)), screen);
}

void requireRight(Right right, const QString& screen)
{
    if (!mayChange(right, screen))
        throw RightDenied(right);
}

void requireOrderChange(double year, double number, Right right, const QString& screen)
{
    requireOrderAccess(year, number);
    requireRight(right, screen);
}

bool mayUseCompany(double company)
{
    db::Query q(QStringLiteral("Data_Base"));
    // Reads the same company list as the subquery in mayUseOrder; the two must stay in step, or a
    // user could use a company but not its orders.
    q.setSql(QStringLiteral("SELECT COUNT(*) QTDE FROM ORVIK.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :EMPRESA"));
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(company);
    q.open();
    return q.fieldByName(QStringLiteral("QTDE")).asFloat() > 0;
}

void requireCompanyAccess(double company)
{
    if (!mayUseCompany(company))
        throw db::DatabaseError(QStringLiteral("Empresa %1 não encontrada ou não permitida ao usuário.").arg(qint64(company)));
}

RecordRights recordRights()
{
    db::Query q(QStringLiteral("Data_Base"));
    // The flags are prohibitions: 1 forbids. NVL turns an unset flag into 0, so it counts as not
    // forbidden.
    q.setSql(QStringLiteral("SELECT NVL(orvik.pkg_orvik.get_NO_INSERT,0) NO_INSERT, "
                            "NVL(orvik.pkg_orvik.get_NO_UPDATE,0) NO_UPDATE, "
                            "NVL(orvik.pkg_orvik.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.open();
    RecordRights r;
    r.noInsert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    r.noUpdate = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    r.noDelete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return r;
}

} // namespace host
