#pragma once
// Named bind parameters of a statement. A name that occurs several times in the text is one parameter;
// names ignore letter case (":Valor_Conversao" is ":VALOR_CONVERSAO") and may be numbers (":1").
#include "platform/db/FieldType.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace db {

class Param {
public:
    Param() = default;
    explicit Param(const QString& name) : name_(name) {}

    const QString& name() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType t) { type_ = t; }
    const QVariant& value() const { return value_; }
    void setValue(const QVariant& v);   // keeps the data type, or guesses it when Unknown
    bool isNull() const { return value_.isNull(); }
    void clear() { value_ = QVariant(); }

    void setAsFloat(double v) { type_ = FieldType::Float; value_ = v; }
    void setAsInteger(qint64 v) { type_ = FieldType::Integer; value_ = v; }
    void setAsString(const QString& v) { type_ = FieldType::String; value_ = v; }   // "" binds as NULL
    void setAsDate(const QDate& v) { type_ = FieldType::Date; value_ = v.isValid() ? QVariant(QDateTime(v, QTime(0, 0))) : QVariant(); }
    void setAsDateTime(const QDateTime& v) { type_ = FieldType::DateTime; value_ = v.isValid() ? QVariant(v) : QVariant(); }
    void setAsBlob(const QByteArray& v) { type_ = FieldType::Blob; value_ = v; }

    double asFloat() const { return value_.toDouble(); }
    qint64 asInteger() const { return value_.toLongLong(); }
    QString asString() const { return value_.toString(); }

private:
    QString name_;
    FieldType type_ = FieldType::Unknown;
    QVariant value_;
};

class Params {
public:
    int count() const { return int(list_.size()); }
    Param& operator[](int i) { return list_[i]; }
    const Param& operator[](int i) const { return list_[i]; }
    // Throws DatabaseError "Parameter 'x' not found" when missing.
    Param& byName(const QString& name);
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    // Rebuilds the list from the names found in a statement text, keeping the values of names kept.
    void parseSql(const QString& sql);
    void clear() { list_.clear(); }
    Param& add(const QString& name);

private:
    QList<Param> list_;
};

// The distinct parameter names of a statement, in order of first occurrence, as written.
// Skips strings, quoted identifiers, comments and ":=" assignments.
QStringList parameterNamesOf(const QString& sql);

} // namespace db
