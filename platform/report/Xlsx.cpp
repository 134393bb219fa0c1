#include "platform/report/Xlsx.h"
#include "platform/LateBinding.h"

namespace report::xlsx {

namespace {

struct Loaded {
    Api api{};
    bool ok = false;
    QString error;
};

Loaded loadOnce()
{
    Loaded l;
    Api& a = l.api;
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
    l.ok = lib.ok();
    l.error = lib.error();
    return l;
}

} // namespace

const Api* load(QString* error)
{
    static const Loaded loaded = loadOnce();
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace report::xlsx
