#pragma once
// Internal: libxlsxwriter, loaded when the first spreadsheet is written. It brings zip and a crypto library
// with it, which every start of the module would otherwise pay for; only its declarations are compiled in.
#include <xlsxwriter.h>
#include <QString>

namespace report::xlsx {

struct Api {
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::lxw_strerror) lxw_strerror;
};

// The loaded library; null when it cannot be loaded, with the reason in error.
const Api* load(QString* error = nullptr);

} // namespace report::xlsx
