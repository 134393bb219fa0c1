/*
 * Gives typed access to one column of a Query's current record; the value is fetched from the
 * Query at each read, so results follow its cursor. isNull, asString, asFloat and asDateTime first
 * try the raw cell and otherwise convert what value() returns. Writes meet in setValue, which
 * converts to the field's type, validates, stores in the Query and then notifies. text() gives the
 * form for editing and displayText() the form for showing.
 */
#include "platform/db/Field.h"
#include "platform/db/DayNumber.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include <cmath>

namespace db {

namespace {

bool isNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Numbers typed by people carry Brazilian separators; numbers written by code carry a point.
double textToNumber(const QString& text, bool* ok)
{
    // The Brazilian reading goes first and decides doubtful text: "1.234" is 1234, while "1.5"
    // fails there and is then read as 1.5. ok must not be null.
    double d = parseNumber(text, ok);
    if (!*ok)
        d = text.trimmed().toDouble(ok);
    return d;
}

// NULL, text in another layout and types with no date meaning all give an invalid result; coerce
// turns that into an error, asDateTime passes it on.
QDateTime toDateTime(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString: return parseDateTime(v.toString());
    default:
        if (isNumber(v.typeId()))
            return fromDayNumber(v.toDouble());
        return {};
    }
}

QString dateText(const QDateTime& dt, bool withTime)
{
    if (withTime && dt.time() != QTime(0, 0))
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return dt.toString(QStringLiteral("dd/MM/yyyy"));
}

// The value as the field's type holds it; text that does not fit the type is refused.
QVariant coerce(const QVariant& v, FieldType type)
{
    // NULL passes for every type without an error, so clearing a field does not fail on
    // conversion.
    if (v.isNull())
        return {};
    const int id = v.typeId();
    if (id == QMetaType::QString && v.toString().isEmpty())   // Oracle keeps no empty text
        return {};
    bool ok = true;
    switch (type) {
    case FieldType::Integer:
        if (id == QMetaType::QString) {
            const double d = textToNumber(v.toString(), &ok);
            if (!ok)
                throw DatabaseError(QStringLiteral("'%1' não é um número inteiro válido.").arg(v.toString()));
            // Fractions round half away from zero instead of being refused: "2,5" is stored as 3.
            return qint64(std::llround(d));
        }
        if (id == QMetaType::Double || id == QMetaType::Float)
            return qint64(std::llround(v.toDouble()));
        if (id == QMetaType::Bool)
            return qint64(v.toBool() ? 1 : 0);
        return v.toLongLong();
    case FieldType::Float:
        if (id == QMetaType::QString) {
            const double d = textToNumber(v.toString(), &ok);
            if (!ok)
                throw DatabaseError(QStringLiteral("'%1' não é um número válido.").arg(v.toString()));
            return d;
        }
        if (id == QMetaType::QDateTime || id == QMetaType::QDate)
            return toDayNumber(toDateTime(v));
        return v.toDouble();
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dt = toDateTime(v);
        if (!dt.isValid())
            throw DatabaseError(QStringLiteral("'%1' não é uma data válida.").arg(v.toString()));
        return dt;
    }
    case FieldType::String:
    case FieldType::Memo:
        return id == QMetaType::QString ? v : QVariant(v.toString());
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Blob:
        return v.toByteArray();
    default:
        return id == QMetaType::QDate ? QVariant(QDateTime(v.toDate(), QTime(0, 0))) : v;
    }
}

} // namespace

Field::Field(Query* dataSet, const QString& fieldName, FieldType type)
    : dataSet_(dataSet), name_(fieldName), type_(type) {}

QVariant Field::value() const { return dataSet_ ? dataSet_->currentValue(index_) : QVariant(); }
QVariant Field::oldValue() const { return dataSet_ ? dataSet_->currentOldValue(index_) : QVariant(); }

// The quick reads below give what value() would, straight from a fetched record's cell, for the cases
// where no conversion rule applies; anything else goes the long way. A file-local helper, so that the
// compiler inlines it into every quick read.
static bool quickCell(const Field& f, RawValue& raw)
{
    // False sends the caller to value(). A Text cell points into memory that is valid only until
    // the statement moves on, so it must be copied at once, as asString does.
    return f.dataSet() && f.dataSet()->currentRaw(f.index(), raw);
}

bool Field::fetchedCell(RawValue& raw) const { return quickCell(*this, raw); }

bool Field::isNull() const
{
    RawValue raw;
    if (quickCell(*this, raw))
        return raw.kind == RawValue::Null;
    return value().isNull();
}

// The order matters: coerce and onValidate may throw while the record is still untouched, and
// onValidate sees the converted value, not the caller's. onChange and the notification come after
// the store so that they read the new value.
void Field::setValue(const QVariant& v)
{
    if (readOnly)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(label()));
    // A field without a dataset counts as inactive and stops at the check below, which is what
    // lets the later lines use dataSet_ without testing it.
    const DataSetState st = dataSet_ ? dataSet_->state() : DataSetState::Inactive;
    if (st != DataSetState::Edit && st != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    const QVariant stored = coerce(v, type_);
    if (onValidate)
        onValidate(*this, stored);
    dataSet_->setCurrentValue(index_, stored);
    if (isLarge())
        blobModified_ = true;
    if (onChange)
        onChange(*this);
    dataSet_->notifyDataChange(this);
}

QString Field::asString() const
{
    RawValue raw;
    // Date columns must go through value() to be laid out by dateText; number cells fall through
    // to it as well.
    if (type_ != FieldType::Date && type_ != FieldType::DateTime && quickCell(*this, raw)) {
        if (raw.kind == RawValue::Text)
            return QString::fromUtf8(raw.data, raw.size);
        if (raw.kind == RawValue::Null)
            return {};
    }
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return dateText(v.toDateTime(), true);
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

double Field::asFloat() const
{
    RawValue raw;
    if (type_ != FieldType::Date && type_ != FieldType::DateTime && quickCell(*this, raw)) {
        if (raw.kind == RawValue::Real)
            return raw.real;
        if (raw.kind == RawValue::Integer)
            return double(raw.integer);
        if (raw.kind == RawValue::Null)
            return 0;
    }
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QDateTime: return toDayNumber(v.toDateTime());
    case QMetaType::QString: {
        bool ok = false;
        const double d = textToNumber(v.toString(), &ok);
        // Unreadable text counts as 0 here, where setValue on a number field would throw.
        return ok ? d : 0;
    }
    default: return v.toDouble();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    // Integers are returned without passing through a double, which would lose digits above 2^53;
    // doubles round half away from zero, so 2.5 gives 3.
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::Double: return std::llround(v.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const double d = textToNumber(v.toString(), &ok);
        return ok ? std::llround(d) : 0;
    }
    default: return v.toLongLong();
    }
}

QDateTime Field::asDateTime() const
{
    RawValue raw;
    // Only in a date column does a number cell mean a day number. A Text cell falls through to
    // value() and toDateTime.
    if ((type_ == FieldType::Date || type_ == FieldType::DateTime) && quickCell(*this, raw)) {
        if (raw.kind == RawValue::Real)
            return cachedFromDayNumber(raw.real);
        if (raw.kind == RawValue::Integer)
            return cachedFromDayNumber(double(raw.integer));
        if (raw.kind == RawValue::Null)
            return {};
    }
    return toDateTime(value());
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        // Any other text is false, "10" included, while a number is true whenever it is not 0.
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S") ||
               s == QLatin1String("Y") || s == QLatin1String("1");
    }
    return isNumber(v.typeId()) ? v.toDouble() != 0 : v.toBool();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void Field::setAsString(const QString& v) { setValue(v.isEmpty() ? QVariant() : QVariant(v)); }

QString Field::displayText() const
{
    // The handler replaces the whole text, for NULL too, and must not call displayText() on the
    // same field or it would recurse without end.
    if (onGetText)
        return onGetText(*this);
    return db::displayText(value(), type_, displayFormat);
}

// Ignores onGetText and displayFormat so that the text can be typed back: without an editFormat
// 1234.5 gives "1234,5", which setAsString on a Float field reads as 1234.5 again.
QString Field::text() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return dateText(v.toDateTime(), type_ != FieldType::Date);
    if (isNumber(v.typeId())) {
        if (v.typeId() != QMetaType::Double)
            return QString::number(v.toLongLong());
        return formatNumber(v.toDouble(), editFormat);
    }
    return asString();
}

} // namespace db
