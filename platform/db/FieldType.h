#pragma once

namespace db {

// Types of fields and of bind parameters.
enum class FieldType {
    Unknown,
    Integer,
    Float,
    String,
    Memo,      // long text
    Date,      // date without time part in the screens' view; stored with time as Oracle does
    DateTime,
    Blob,
    Boolean,
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class UpdateKind { Modify, Insert, Delete };

} // namespace db
