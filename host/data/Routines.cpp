/*
 * Reads the database user and maintains the rows of ORVIK.CLAUSULA_IN, where CHAVE groups a list
 * of values and each value sits in the column of its type. LimpaClausulaIn deletes the rows of one
 * CHAVE and InsereClausulaIn adds one value per call, so a caller that wants a fresh list clears
 * its key before filling it. The form in which a value is bound is decided by bindAsText.
 */
#include "host/data/Routines.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"

#include <cmath>
#include <stdexcept>

namespace {

// A scalar as the module writes it in text: integral numbers without decimals, dates dd/mm/yyyy.
QString asText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // The 1e15 bound keeps the cast to qint64 in range. 12.0 becomes "12", while 1.5, huge
        // values and NaN go to formatNumber.
        return std::trunc(d) == d && std::fabs(d) < 1e15 ? QString::number(qint64(d)) : db::formatNumber(d, {});
    }
    case QMetaType::QDate:
        return db::formatDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? db::formatDate(dt.date())
                                        : db::formatDateTime(dt, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    default:
        return v.toString();
    }
}

bool isDate(const QVariant& v)
{
    const int t = v.metaType().id();
    return t == QMetaType::QDate || t == QMetaType::QDateTime;
}

bool isFraction(const QVariant& v)
{
    // 1.5 is a fraction, 2.0 is not, so 2.0 is bound as the text "2".
    const int t = v.metaType().id();
    return (t == QMetaType::Double || t == QMetaType::Float) && std::trunc(v.toDouble()) != v.toDouble();
}

} // namespace

namespace host {

// Dates and fractions keep their type: the embedded engine compares and stores a text '07/03/2024' or
// '1,5' as text, not as the date or number it names, while Oracle converts either form to the same value.
void bindAsText(db::Param& p, const QVariant& v)
{
    // A plain QDate becomes a date-time at the start of that day.
    if (isDate(v))
        p.setAsDateTime(v.toDateTime());
    else if (isFraction(v))
        p.setAsFloat(v.toDouble());
    else
        p.setAsString(asText(v));
}

} // namespace host

QString GetUsuario()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

void LimpaClausulaIn(int chave)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("DELETE ORVIK.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSql();
}

void InsereClausulaIn(int chave, const QVariant& valor)
{
    QString coluna;
    // The type picks the column, not the content: the integer 5 goes to NUMERO, the string "5" to
    // CARACTER. An unsupported type throws before any statement is run.
    switch (valor.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        coluna = QStringLiteral("NUMERO");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA");
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        coluna = QStringLiteral("CARACTER");
        break;
    default:   // Boolean, null, 64-bit and unsigned words, lists...
        throw std::runtime_error(QStringLiteral("Tipo de dado inválido!").toStdString());
    }
    db::Query q(QStringLiteral("Data_Base"));
    // A column name cannot be a bind variable, so it is joined into the text; it is one of the
    // three literals above, and the value itself is bound.
    q.setSql(QStringList{QStringLiteral("INSERT INTO ORVIK.CLAUSULA_IN ( CHAVE , ") + coluna + QStringLiteral(" ) "),
                         QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Bytes are read as Latin-1 here because QVariant's own conversion to a string would read them
    // as UTF-8.
    const QVariant texto = valor.metaType().id() == QMetaType::QByteArray ? QVariant(QString::fromLatin1(valor.toByteArray())) : valor;
    host::bindAsText(q.paramByName(QStringLiteral("DADOS")), texto);
    q.execSql();
}
