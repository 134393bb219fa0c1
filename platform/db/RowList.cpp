/*
 * Grows, shifts and frees the chunked storage behind the record list. Chunks are raw memory whose
 * deleter only calls std::free, so records are built with placement new and destroyed by hand.
 * Indexing splits a position by shift and mask, so the first chunk must reach full size before a
 * second is added.
 */
#include "platform/db/RowList.h"
#include "platform/db/RowStore.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace db {

static_assert(sizeof(Row) * (size_t(1) << 17) == kHugeBlock, "a full chunk of records is one huge block");

void RowList::Free::operator()(Row* p) const { std::free(p); }

void RowList::grow()
{
    if (capacity_ >= kChunk) {
        chunks_.emplace_back(static_cast<Row*>(allocateHugeBlock()));
        capacity_ += kChunk;
        return;
    }
    // The first chunk doubles until it is full size, moving its records as an array would.
    const size_t wanted = capacity_ == 0 ? 16 : capacity_ * 2;
    Row* grown = wanted == kChunk ? static_cast<Row*>(allocateHugeBlock())
                                  : static_cast<Row*>(std::malloc(wanted * sizeof(Row)));
    if (!grown)
        throw std::bad_alloc();
    if (!chunks_.empty()) {
        Row* old = chunks_[0].get();
        for (size_t i = 0; i < size_; ++i) {
            new (&grown[i]) Row(std::move(old[i]));
            old[i].~Row();
        }
        chunks_[0].reset(grown);
    } else {
        chunks_.emplace_back(grown);
    }
    capacity_ = wanted;
}

void RowList::insert(size_t at, Row&& row)
{
    if (at >= size_) {
        push_back(std::move(row));
        return;
    }
    Row last(std::move((*this)[size_ - 1]));   // growing may move the first chunk
    push_back(std::move(last));
    // With five records and at 2, the last is already copied to slot 5, so slots 4 and 3 take
    // records 3 and 2.
    for (size_t i = size_ - 2; i > at; --i)
        (*this)[i] = std::move((*this)[i - 1]);
    (*this)[at] = std::move(row);
}

// at must be below size(), since the last slot is dropped whatever at is.
void RowList::erase(size_t at)
{
    for (size_t i = at; i + 1 < size_; ++i)
        (*this)[i] = std::move((*this)[i + 1]);
    popBack();
}

void RowList::clear()
{
    for (size_t c = 0; c < chunks_.size() && c * kChunk < size_; ++c) {
        Row* chunk = chunks_[c].get();
        // For 131073 records this gives 131072 in the first chunk and 1 in the second.
        const size_t n = std::min(kChunk, size_ - c * kChunk);
        for (size_t i = 0; i < n; ++i)
            chunk[i].~Row();
    }
    size_ = 0;
    chunks_.clear();
    capacity_ = 0;
}

} // namespace db
