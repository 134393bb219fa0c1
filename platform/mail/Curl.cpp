#include "platform/mail/Curl.h"
#include "platform/LateBinding.h"

namespace mail::curl {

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
    platform::LateBinding lib("libcurl.so.4", "libcurl");
    lib.bind("curl_global_init", a.global_init)
        .bind("curl_easy_init", a.easy_init)
        .bind("curl_easy_setopt", a.easy_setopt)
        .bind("curl_easy_perform", a.easy_perform)
        .bind("curl_easy_cleanup", a.easy_cleanup)
        .bind("curl_easy_strerror", a.easy_strerror)
        .bind("curl_slist_append", a.slist_append)
        .bind("curl_slist_free_all", a.slist_free_all)
        .bind("curl_mime_init", a.mime_init)
        .bind("curl_mime_free", a.mime_free)
        .bind("curl_mime_addpart", a.mime_addpart)
        .bind("curl_mime_data", a.mime_data)
        .bind("curl_mime_type", a.mime_type)
        .bind("curl_mime_filename", a.mime_filename)
        .bind("curl_mime_encoder", a.mime_encoder);
    if (!lib.ok()) {
        l.error = lib.error();
        return l;
    }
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
