#pragma once
// Pieces of the ERP schema, used by createSchema/checkSchema and by the demo-data generator (which builds
// the tables, loads the data and only then builds the indexes). Not for use outside erpdb.
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace erpdb::schema {

// Runs one or more statements; throws db::DatabaseError with the engine's message.
void exec(sqlite3* db, const char* sql);

// Business tables, DUAL, the sequence table and the meta table (no secondary indexes, no views).
const char* tablesSql();
// Secondary indexes the follow-up and the order screens need.
const char* indexesSql();
// Triggers of the business tables.
const char* triggersSql();
// Views; their bodies name the OWNER__NAME tables directly.
const char* viewsSql();

struct SequenceSource {
    const char* name;    // "OWNER.SEQ" in upper case
    const char* table;   // OWNER__TABLE holding the keys the sequence hands out (nullptr: none)
    const char* column;
};
const std::vector<SequenceSource>& sequences();

// An in-memory database holding tablesSql(): the current tables to compare a file with.
using ReferenceDatabase = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
ReferenceDatabase referenceDatabase();

// The measure columns declared REAL(p,s) in tablesSql(): the ERP's NUMBER(p,s) (SchemaScales.cpp).
struct ScaledColumn {
    std::string table;    // OWNER__NAME
    std::string column;
    int precision;
    int scale;
};
const std::vector<ScaledColumn>& scaledColumns();
// Triggers that round every value written to those columns to the column's scale.
void createScaleTriggers(sqlite3* db);
// Rounds the values already stored (a file built before the scales, a generator's raw inserts).
void roundToScales(sqlite3* db);

// Inserts the DUAL row and one ORACLE_SEQUENCES row per sequence (missing ones only).
void seedFixedRows(sqlite3* db);
// Moves every sequence to at least the largest key already stored in its table.
void syncSequences(sqlite3* db);
// Writes the application id, PRAGMA user_version and the meta rows of the current version.
void stampVersion(sqlite3* db);

} // namespace erpdb::schema
