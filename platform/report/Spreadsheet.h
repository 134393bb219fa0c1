#pragma once
// A .xlsx workbook written through libxlsxwriter, and a dataset written as a sheet. The file appears
// under its name only when written whole: cells go to a temporary file beside it, renamed at save().
#include <QDateTime>
#include <QString>
#include <memory>

namespace db { class Query; }

namespace report {

class Workbook {
public:
    explicit Workbook(const QString& path);   // ReportError naming the path when it cannot be created
    ~Workbook();                               // without save(): the temporary file is removed
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Sheets are added in order; an empty name takes the writer's default ("Sheet2", ...).
    int addSheet(const QString& name = {});
    void number(int sheet, int row, int col, double value);
    void text(int sheet, int row, int col, const QString& value);
    // Shown as "dd/mm/yyyy", with " hh:mm" when it has a time of day.
    void dateTime(int sheet, int row, int col, const QDateTime& value);
    void columnWidth(int sheet, int col, double characters);

    void save();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A dataset's rows as the first sheet "Relatório" (plus an empty second one): row 0 the fields' display
// labels, then one row per record. Float fields are numbers, integer fields whole numbers, date fields
// dates; every other field is its display text.
void writeDatasetXlsx(db::Query& query, const QString& path);

} // namespace report
