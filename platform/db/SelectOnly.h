#pragma once
// A query whose text holds what a user typed (a filter criterion) runs select-only: its statement must be
// one SELECT that the engine finds read-only, or it is refused before it runs; execSql is refused
// altogether. Kept beside Query rather than in it so the flag reaches only the code that sets or reads it.
namespace db {

class Query;

void setSelectOnly(Query& query, bool on);
bool isSelectOnly(const Query& query);

} // namespace db
