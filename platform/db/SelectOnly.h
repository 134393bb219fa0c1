#pragma once
// A query whose text holds what a user typed (a filter criterion) runs select-only: the engine refuses
// every change while its statement runs, also by the routines it calls (a read-only transaction on the
// server, query-only mode of the file's connection), a statement the engine already sees writing is
// refused before it runs, and execSql is refused altogether. Kept beside Query rather than in it so the flag reaches only the code that sets or reads it.
namespace db {

class Query;

void setSelectOnly(Query& query, bool on);
bool isSelectOnly(const Query& query);

} // namespace db
