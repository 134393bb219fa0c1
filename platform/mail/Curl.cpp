#include "platform/mail/Curl.h"
#include <dlfcn.h>
#include <mutex>

namespace mail::curl {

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
        error = QStringLiteral("a função %1 não foi encontrada na libcurl").arg(QString::fromLatin1(name));
    return target != nullptr;
}

Loaded loadOnce()
{
    Loaded l;
    // The soname the build was made against: same ABI as the declarations compiled in.
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        l.error = QString::fromLocal8Bit(dlerror());
        return l;
    }
    Api& a = l.api;
    QString& e = l.error;
    bool ok = bind(h, "curl_global_init", a.global_init, e);
    ok &= bind(h, "curl_easy_init", a.easy_init, e);
    ok &= bind(h, "curl_easy_setopt", a.easy_setopt, e);
    ok &= bind(h, "curl_easy_perform", a.easy_perform, e);
    ok &= bind(h, "curl_easy_cleanup", a.easy_cleanup, e);
    ok &= bind(h, "curl_easy_strerror", a.easy_strerror, e);
    ok &= bind(h, "curl_slist_append", a.slist_append, e);
    ok &= bind(h, "curl_slist_free_all", a.slist_free_all, e);
    ok &= bind(h, "curl_mime_init", a.mime_init, e);
    ok &= bind(h, "curl_mime_free", a.mime_free, e);
    ok &= bind(h, "curl_mime_addpart", a.mime_addpart, e);
    ok &= bind(h, "curl_mime_data", a.mime_data, e);
    ok &= bind(h, "curl_mime_type", a.mime_type, e);
    ok &= bind(h, "curl_mime_filename", a.mime_filename, e);
    ok &= bind(h, "curl_mime_encoder", a.mime_encoder, e);
    if (!ok)
        return l;   // the handle stays open: harmless, and the library may be in use elsewhere
    if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = QStringLiteral("a libcurl não pôde ser iniciada");
        return l;
    }
    l.ok = true;
    return l;
}

} // namespace

const Api* load(QString* error)
{
    static const Loaded loaded = loadOnce();   // thread-safe, once per process
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace mail::curl
