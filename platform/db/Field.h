#pragma once
// A column of a dataset's current record, with the display settings the screens give it.
#include "platform/db/FieldType.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class Query;
struct RawValue;

class Field {
public:
    Field(Query* dataSet, const QString& fieldName, FieldType type);

    Query* dataSet() const { return dataSet_; }
    const QString& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType t) { type_ = t; }
    int index() const { return index_; }   // position in the dataset's fields
    void setIndex(int i) { index_ = i; }

    // Current value in the current record (the new value while editing); null QVariant for NULL.
    QVariant value() const;
    // Writes into the current record; the dataset must be in edit or insert state and the field
    // writable, else DatabaseError. Runs onValidate (may throw) and onChange.
    void setValue(const QVariant& v);
    // The value when the record was read (or as last posted); null in an inserted record.
    QVariant oldValue() const;
    bool isNull() const;
    void clear() { setValue(QVariant()); }

    QString asString() const;      // NULL -> ""; numbers in C notation; dates "dd/mm/yyyy" (+ " hh:mm:ss" when timed)
    double asFloat() const;        // NULL -> 0
    qint64 asInteger() const;      // NULL -> 0
    QDateTime asDateTime() const;  // NULL -> invalid
    bool asBoolean() const;
    QByteArray asBytes() const;
    void setAsString(const QString& v);   // "" stores NULL
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v.isValid() ? QVariant(v) : QVariant()); }

    // Text for display: displayFormat applied to numbers and dates (Brazilian separators), plain text else.
    QString displayText() const;
    // Text for editing: no grouping, "dd/mm/yyyy" dates.
    QString text() const;

    QString displayFormat;   // e.g. ",0.00" or "dd/mm/yyyy"
    QString editFormat;
    QString displayLabel;    // empty -> fieldName
    QString editMask;
    bool readOnly = false;
    bool required = false;
    bool visible = true;
    int displayWidth = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int size = 0;            // max length of text fields; 0 = unlimited

    // Whether a blob/memo content was modified in the current edit.
    bool blobModified() const { return blobModified_; }
    void setBlobModified(bool m) { blobModified_ = m; }

    std::function<void(Field&, const QVariant& newValue)> onValidate;
    std::function<void(Field&)> onChange;
    // Replaces displayText() when set.
    std::function<QString(const Field&)> onGetText;

    QString label() const { return displayLabel.isEmpty() ? name_ : displayLabel; }
    bool isLarge() const { return type_ == FieldType::Blob || type_ == FieldType::Memo; }

private:
    bool fetchedCell(RawValue& raw) const;

    Query* dataSet_;
    QString name_;
    FieldType type_;
    int index_ = -1;
    bool blobModified_ = false;
};

} // namespace db
