#pragma once
// A db::Query as a report's rows. Header-only so that only code that prints from a query links the
// data access layer's datasets.
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/RowSource.h"

namespace report {

class QueryRows : public RowSource {
public:
    explicit QueryRows(db::Query* q = nullptr) : q_(q) {}
    void setQuery(db::Query* q) { q_ = q; }
    db::Query* query() const { return q_; }

    void first() override { if (q_->active()) q_->first(); }
    void next() override { q_->next(); }
    bool eof() const override { return !q_->active() || q_->isEmpty() || q_->eof(); }
    int recNo() const override { return q_->active() ? q_->recNo() : 0; }
    void setRecNo(int recNo) override { q_->setRecNo(recNo); }
    QVariant value(const QString& field) const override { return q_->fieldByName(field).value(); }
    QString displayFormat(const QString& field) const override
    {
        db::Field* f = q_->findField(field);
        return f ? f->displayFormat : QString();
    }
    db::FieldType fieldType(const QString& field) const override
    {
        db::Field* f = q_->findField(field);
        return f ? f->dataType() : db::FieldType::Unknown;
    }

private:
    db::Query* q_;
};

} // namespace report
