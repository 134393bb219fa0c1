#pragma once
// The rows a report walks. The engine only moves forward, steps back by record number to print group
// footers with the group's last row, and restarts a group kept together on a new page.
#include "platform/db/FieldType.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int recNo() const = 0;          // 1-based, 0 when empty
    virtual void setRecNo(int recNo) = 0;
    virtual QVariant value(const QString& field) const = 0;   // null QVariant for NULL
    // The field's own display format (the data-bound text uses it when it has none of its own).
    virtual QString displayFormat(const QString& field) const { return {}; }
    virtual db::FieldType fieldType(const QString& field) const { return db::FieldType::Unknown; }
};

// Rows held in memory: local data, tests and benchmarks.
class MemoryRows : public RowSource {
public:
    MemoryRows() = default;
    explicit MemoryRows(QStringList columns) : columns_(std::move(columns)) {}
    void setColumns(QStringList columns) { columns_ = std::move(columns); }
    void addRow(QVariantList values) { rows_.push_back(std::move(values)); }
    void clear() { rows_.clear(); pos_ = 0; eof_ = true; }
    void setDisplayFormat(const QString& field, const QString& fmt);
    void setFieldType(const QString& field, db::FieldType t);
    int rowCount() const { return int(rows_.size()); }

    void first() override;
    void next() override;
    bool eof() const override { return eof_; }
    int recNo() const override { return rows_.empty() ? 0 : pos_ + 1; }
    void setRecNo(int recNo) override;
    QVariant value(const QString& field) const override;
    QString displayFormat(const QString& field) const override;
    db::FieldType fieldType(const QString& field) const override;

private:
    int column(const QString& field) const;
    QStringList columns_;
    std::vector<QVariantList> rows_;
    QStringList formats_;
    std::vector<db::FieldType> types_;
    int pos_ = 0;
    bool eof_ = true;
};

} // namespace report
