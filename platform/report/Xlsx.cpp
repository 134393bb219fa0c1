#include "platform/report/Xlsx.h"
#include <dlfcn.h>

namespace report::xlsx {

namespace {

struct Loaded {
    Api api{};
    bool ok = false;
    QString error;
};

template <class F>
bool bind(void* handle, const char* name, F& target, QString& error)
{
    target = reinterpret_cast<F>(dlsym(handle, name));
    if (!target && error.isEmpty())
        error = QStringLiteral("a função %1 não foi encontrada na libxlsxwriter").arg(QString::fromLatin1(name));
    return target != nullptr;
}

Loaded loadOnce()
{
    Loaded l;
    // The soname the build was made against: same ABI as the declarations compiled in.
    void* h = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        l.error = QString::fromLocal8Bit(dlerror());
        return l;
    }
    Api& a = l.api;
    QString& e = l.error;
    bool ok = bind(h, "workbook_new", a.workbook_new, e);
    ok &= bind(h, "workbook_add_format", a.workbook_add_format, e);
    ok &= bind(h, "workbook_add_worksheet", a.workbook_add_worksheet, e);
    ok &= bind(h, "workbook_close", a.workbook_close, e);
    ok &= bind(h, "format_set_num_format", a.format_set_num_format, e);
    ok &= bind(h, "worksheet_write_number", a.worksheet_write_number, e);
    ok &= bind(h, "worksheet_write_string", a.worksheet_write_string, e);
    ok &= bind(h, "worksheet_write_datetime", a.worksheet_write_datetime, e);
    ok &= bind(h, "worksheet_set_column", a.worksheet_set_column, e);
    ok &= bind(h, "lxw_strerror", a.lxw_strerror, e);
    l.ok = ok;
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
