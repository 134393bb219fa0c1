#pragma once
// The records of a dataset, in fetch order. Internal to the access layer.
#include "platform/db/FieldType.h"
#include <QVariant>
#include <cstddef>
#include <memory>
#include <vector>

namespace db {

enum class RowStatus : unsigned char { Unmodified, Modified, Inserted, Deleted };

using Values = std::unique_ptr<QVariant[]>;

// What a record carries once it is edited: its values as QVariants and its cached change. Most fetched
// records never get one, which keeps a record of a large result at two words.
struct RowChange {
    Values values;   // when set, the record's values (packed is then stale)
    Values original;
    quint64 changeSeq = 0;   // order of the first cached change
    int deletedAt = -1;      // position a cached delete took it from
    RowStatus status = RowStatus::Unmodified;
};

// One record: as fetched (packed, in the query's row store) until a change needs its values as QVariants,
// and the values as read while a cached change waits.
struct Row {
    explicit Row(int n) : change(new RowChange) { change->values.reset(new QVariant[size_t(n)]); }
    explicit Row(const std::byte* fetched) : packed(fetched) {}
    Row(Row&&) noexcept = default;
    Row& operator=(Row&&) noexcept = default;
    const std::byte* packed = nullptr;
    std::unique_ptr<RowChange> change;

    // The change, made on first need.
    RowChange& changed()
    {
        if (!change)
            change.reset(new RowChange);
        return *change;
    }
    QVariant* values() const { return change ? change->values.get() : nullptr; }
    const QVariant* original() const { return change ? change->original.get() : nullptr; }
    RowStatus status() const { return change ? change->status : RowStatus::Unmodified; }
    quint64 changeSeq() const { return change ? change->changeSeq : 0; }
    int deletedAt() const { return change ? change->deletedAt : -1; }
};

// Records in chunks of a fixed count: a large result grows without moving the records it holds (a single
// array would copy them all at every doubling, and fault in every copy), and each full chunk is one huge
// page. The first chunk grows from small, so a short result stays small. A record keeps its address
// while records are only added at the end; inserting or removing one moves those after it.
class RowList {
public:
    RowList() = default;
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;
    ~RowList() { clear(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Row& operator[](size_t i) { return chunks_[i >> kShift].get()[i & kMask]; }
    const Row& operator[](size_t i) const { return chunks_[i >> kShift].get()[i & kMask]; }

    void push_back(Row&& row)
    {
        if (size_ == capacity_)
            grow();
        new (&(*this)[size_]) Row(std::move(row));
        ++size_;
    }
    void insert(size_t at, Row&& row);   // before at; at == size() appends
    void erase(size_t at);
    // Removes the records pred selects, keeping the order of the others.
    template <class Pred>
    void eraseIf(Pred pred)
    {
        size_t kept = 0;
        for (size_t i = 0; i < size_; ++i)
            if (!pred(std::as_const((*this)[i]))) {
                if (kept != i)
                    (*this)[kept] = std::move((*this)[i]);
                ++kept;
            }
        while (size_ > kept)
            popBack();
    }
    void clear();

    template <class R>
    class Iter {
    public:
        Iter(R* list, size_t i) : list_(list), i_(i) {}
        auto& operator*() const { return (*list_)[i_]; }
        Iter& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator!=(const Iter& o) const { return i_ != o.i_; }

    private:
        R* list_;
        size_t i_;
    };
    Iter<RowList> begin() { return {this, 0}; }
    Iter<RowList> end() { return {this, size_}; }
    Iter<const RowList> begin() const { return {this, 0}; }
    Iter<const RowList> end() const { return {this, size_}; }

private:
    static constexpr int kShift = 17;   // 131072 records of 16 bytes: 2 MB
    static constexpr size_t kChunk = size_t(1) << kShift;
    static constexpr size_t kMask = kChunk - 1;

    void grow();
    void popBack()
    {
        --size_;
        (*this)[size_].~Row();
    }
    struct Free {
        void operator()(Row* p) const;
    };

    std::vector<std::unique_ptr<Row, Free>> chunks_;   // raw memory; records live in [0, size_)
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace db
