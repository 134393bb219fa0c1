/*
 * Resolves the libxlsxwriter functions by name at run time and hands them out as a table of
 * pointers. load passes bindAll to platform::loadOnce, and the text bindAll returns is the binding
 * error.
 */
#include "platform/report/Xlsx.h"
#include "platform/LateBinding.h"

namespace report::xlsx {

namespace {

QString bindAll(Api& a)
{
    platform::LateBinding lib("libxlsxwriter.so.4", "libxlsxwriter");
    lib.bind("workbook_new", a.workbook_new)
        .bind("workbook_add_format", a.workbook_add_format)
        .bind("workbook_add_worksheet", a.workbook_add_worksheet)
        .bind("workbook_close", a.workbook_close)
        .bind("format_set_num_format", a.format_set_num_format)
        .bind("worksheet_write_number", a.worksheet_write_number)
        .bind("worksheet_write_string", a.worksheet_write_string)
        .bind("worksheet_write_datetime", a.worksheet_write_datetime)
        .bind("worksheet_set_column", a.worksheet_set_column)
        .bind("lxw_strerror", a.lxw_strerror);
    // A function added to Api needs its own bind above, or its pointer is not set here.
    return lib.error();
}

} // namespace

const Api* load(QString* error)
{
    return platform::loadOnce<Api>(bindAll, error);
}

} // namespace report::xlsx
