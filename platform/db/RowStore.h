#pragma once
// Fetched rows in compact form: per row one 8-byte slot and one tag per column, then the row's text and
// bytes. Numbers stay numbers, dates stay day numbers and text stays UTF-8; a QVariant is built only when
// a field is read. Internal to the access layer.
#include "platform/db/Driver.h"
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace db {

// Blocks of fetched rows of a large result: 2 MB, aligned so that the system can give each one as a
// single huge page. Freed with std::free; throws std::bad_alloc.
constexpr size_t kHugeBlock = 2 * 1024 * 1024;
void* allocateHugeBlock();

class RowStore {
public:
    // Copies one row out of the engine. A cell of kind Other takes its value from other(context, column).
    using OtherValue = QVariant (*)(void* context, int column);
    const std::byte* add(const RawValue* cells, int columns, OtherValue other, void* context);
    // The stored cell of a row, in the form the engine gave it (a Text or Bytes cell points into the store).
    // Inline and written field by field: fields read every cell of a large result through it, and a
    // cell built whole on the stack and copied costs a stalled load per read.
    static void cell(const std::byte* row, int columns, int column, RawValue& out)
    {
        quint64 word;
        std::memcpy(&word, row + size_t(column) * 8, 8);
        const auto kind = RawValue::Kind(static_cast<unsigned char>(row[size_t(columns) * 8 + size_t(column)]));
        out.kind = kind;
        if (kind == RawValue::Text || kind == RawValue::Bytes) {
            out.data = reinterpret_cast<const char*>(row) + (word & 0xffffffffu);
            out.size = int(word >> 32);
        } else {
            std::memcpy(&out.integer, &word, 8);   // the integer's or the real's bits; an Other's index
        }
    }
    // Stored cell read as type; Other cells come back as they were given.
    QVariant value(const std::byte* row, int columns, int column, FieldType type) const;
    void clear();
    // Empty again, its first block kept for the next rows (a reader that holds a few rows at a time).
    void restart();

private:
    std::byte* allocate(size_t bytes);

    struct Free {
        void operator()(std::byte* p) const;
    };
    std::vector<std::unique_ptr<std::byte, Free>> blocks_;
    size_t nextBlock_ = 0;    // size of the next block: small results stay small, large ones grow fast
    size_t firstBlock_ = 0;   // size of blocks_[0]
    std::byte* next_ = nullptr;
    size_t free_ = 0;
    std::vector<QVariant> others_;   // values only the driver's value() could give
};

} // namespace db
