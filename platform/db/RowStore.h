#pragma once
// Fetched rows in compact form: per row one 8-byte slot and one tag per column, then the row's text and
// bytes. Numbers stay numbers, dates stay day numbers and text stays UTF-8; a QVariant is built only when
// a field is read. Internal to the access layer.
#include "platform/db/Driver.h"
#include <cstddef>
#include <memory>
#include <vector>

namespace db {

class RowStore {
public:
    // Copies one row out of the engine. Cells of kind Other take their value from others (same order).
    const std::byte* add(const RawValue* cells, int columns, const QVariant* others);
    // The stored cell of a row, in the form the engine gave it (a Text or Bytes cell points into the store).
    RawValue cell(const std::byte* row, int columns, int column) const;
    // Stored cell read as type; Other cells come back as they were given.
    QVariant value(const std::byte* row, int columns, int column, FieldType type) const;
    void clear();

private:
    std::byte* allocate(size_t bytes);

    struct Free {
        void operator()(std::byte* p) const;
    };
    std::vector<std::unique_ptr<std::byte, Free>> blocks_;
    size_t nextBlock_ = 0;   // size of the next block: small results stay small, large ones grow fast
    std::byte* next_ = nullptr;
    size_t free_ = 0;
    std::vector<QVariant> others_;   // values only the driver's value() could give
};

} // namespace db
