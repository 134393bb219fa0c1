#pragma once
// What the commands that write files share: refusing an output that cannot be written before anything
// runs, writing a dataset as a text file, and the company check of the report screens' company lists.
#include <QString>

namespace db { class Query; }

namespace cli {

// Refuses, before anything runs, an output whose folder is missing or not writable, or that is a folder.
void checkOutput(const QString& path);
// The dataset as csv or table text (see writeDataset), written whole or not at all.
void writeDatasetFile(db::Query& query, const QString& format, const QString& path);
// The company must be one of the report screens' list for the session's user.
void requirePermittedCompany(double company);

} // namespace cli
