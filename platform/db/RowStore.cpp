/*
 * Packs fetched rows into blocks of memory and turns single cells back into QVariants on demand.
 * add measures a row, takes one contiguous piece from allocate and writes slots, tags and bytes
 * into it; value reads a cell back and converts it through valueOf. The returned row pointers
 * belong to the store and stay good until restart or clear, because blocks are never moved. The
 * column count is not stored, so readers must pass the same one that add was given.
 */
#include "platform/db/RowStore.h"
#include "platform/db/DayNumber.h"
#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace db {

QVariant valueOf(const RawValue& raw, FieldType type)
{
    const bool number = raw.kind == RawValue::Integer || raw.kind == RawValue::Real;
    // Used only when number is true. An Integer column returns raw.integer instead, because a
    // double cannot hold every integer beyond 2^53.
    const double real = raw.kind == RawValue::Integer ? double(raw.integer) : number ? raw.real : 0;
    auto text = [&] { return QString::fromUtf8(raw.data, raw.size); };
    if (raw.kind == RawValue::Null)
        return {};
    switch (type) {
    case FieldType::Date:
    case FieldType::DateTime:
        if (number)
            return cachedFromDayNumber(real);
        if (raw.kind == RawValue::Text) {
            const QString t = text();
            const QDateTime dt = parseDayMonthYear(t);
            // Text that does not parse as a date is shown as it was stored rather than lost.
            return dt.isValid() ? QVariant(dt) : QVariant(t);
        }
        break;
    case FieldType::Float:
        if (number)
            return real;
        break;
    case FieldType::Integer:
        if (raw.kind == RawValue::Integer)
            return raw.integer;
        if (raw.kind == RawValue::Real)   // a fraction in an integer column is kept, not cut
            return raw.real;
        break;
    case FieldType::Boolean:
        if (number)
            return real != 0;
        break;
    default:
        break;
    }
    // Reached when the stored kind does not fit the column type, such as text in a Float column:
    // the value keeps its own kind. Null has already returned, and value() handles Other before
    // calling here.
    switch (raw.kind) {
    case RawValue::Integer: return raw.integer;
    case RawValue::Real: return raw.real;
    case RawValue::Text: return text();
    default: return QByteArray(raw.data, raw.size);
    }
}

namespace {

constexpr size_t kFirstBlock = 8 * 1024;

// A row: columns words of 8 bytes, then columns tags, then the text and bytes the words point at
// (offset from the row's start in the low half of the slot, length in the high half).
size_t headerSize(int columns) { return (size_t(columns) * 9 + 7) & ~size_t(7); }

} // namespace

void* allocateHugeBlock()
{
    // aligned_alloc needs a size that is a multiple of the alignment; here they are equal.
    void* block = std::aligned_alloc(kHugeBlock, kHugeBlock);
    if (!block)
        throw std::bad_alloc();
    // One fault for the block instead of 512.
    madvise(block, kHugeBlock, MADV_HUGEPAGE);
    return block;
}

void RowStore::Free::operator()(std::byte* p) const { std::free(p); }

std::byte* RowStore::allocate(size_t bytes)
{
    if (free_ < bytes) {
        // Blocks go 8 KB, 16 KB, 32 KB and so on up to 2 MB. A row larger than the next step gets
        // a block of its own size, and whatever was left in the previous block stays unused.
        nextBlock_ = nextBlock_ == 0 ? kFirstBlock : std::min(nextBlock_ * 2, kHugeBlock);
        size_t size = std::max(bytes, nextBlock_);
        std::byte* block = nullptr;
        if (size == kHugeBlock) {
            block = static_cast<std::byte*>(allocateHugeBlock());
        } else {
            size = (size + 7) & ~size_t(7);
            block = static_cast<std::byte*>(std::malloc(size));
            if (!block)
                throw std::bad_alloc();
        }
        if (blocks_.empty())
            firstBlock_ = size;
        blocks_.emplace_back(block);
        next_ = block;
        free_ = size;
    }
    std::byte* p = next_;
    next_ += bytes;
    free_ -= bytes;
    return p;
}

const std::byte* RowStore::add(const RawValue* cells, int columns, OtherValue other, void* context)
{
    auto carriesBytes = [](RawValue::Kind k) { return k == RawValue::Text || k == RawValue::Bytes; };
    const size_t header = headerSize(columns);
    size_t bytes = header;
    for (int c = 0; c < columns; ++c)
        bytes += carriesBytes(cells[c].kind) ? size_t(cells[c].size) : 0;
    // Rounded up to 8 so that the next row starts aligned. Two columns holding "abc" and "de" need
    // a 24-byte header (18 rounded up) plus 5 bytes, so 32 are taken.
    std::byte* row = allocate((bytes + 7) & ~size_t(7));
    auto* tags = reinterpret_cast<unsigned char*>(row + size_t(columns) * 8);
    size_t at = header;
    for (int c = 0; c < columns; ++c) {
        const RawValue& v = cells[c];
        quint64 word;
        if (carriesBytes(v.kind)) {
            if (v.size > 0)
                std::memcpy(row + at, v.data, size_t(v.size));
            // Offsets count from the row's start: in that example "abc" is stored as offset 24,
            // length 3, and "de" as offset 27, length 2.
            word = quint64(at) | quint64(quint32(v.size)) << 32;
            at += size_t(v.size);
        } else if (v.kind == RawValue::Other) {
            // The slot keeps the position in others_, which value() later reads back through
            // v.integer.
            word = others_.size();
            others_.push_back(other(context, c));
        } else {
            std::memcpy(&word, &v.integer, 8);   // the integer's or the real's bits; 0 for NULL
        }
        std::memcpy(row + size_t(c) * 8, &word, 8);
        tags[c] = static_cast<unsigned char>(v.kind);
    }
    return row;
}

QVariant RowStore::value(const std::byte* row, int columns, int column, FieldType type) const
{
    RawValue v;
    cell(row, columns, column, v);
    if (v.kind == RawValue::Other)
        return others_[size_t(v.integer)];
    return valueOf(v, type);
}

void RowStore::restart()
{
    if (blocks_.empty())
        return;
    // Frees the later blocks and reuses the first, so rows handed out earlier must no longer be
    // read: the next add overwrites them.
    blocks_.resize(1);
    next_ = blocks_.front().get();
    free_ = firstBlock_;
    others_.clear();
}

void RowStore::clear()
{
    blocks_.clear();
    // Starts the doubling again from the smallest block; restart leaves the step where it was.
    nextBlock_ = 0;
    next_ = nullptr;
    free_ = 0;
    others_.clear();
}

} // namespace db
