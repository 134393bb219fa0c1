/*
 * Fills the Api table with libcurl functions looked up in the shared library at run time, and
 * initialises the library before the table can be used. load() passes bindAll to
 * platform::loadOnce, and bindAll reports failure through the text it returns.
 */
#include "platform/mail/Curl.h"
#include "platform/LateBinding.h"

namespace mail::curl {

namespace {

QString bindAll(Api& a)
{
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
    if (!lib.ok())
        return lib.error();
    if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return QStringLiteral("a libcurl não pôde ser iniciada");
    // An empty text stands for success: the names are bound and curl_global_init is done, which
    // has to come before easy_init.
    return {};
}

} // namespace

const Api* load(QString* error)
{
    return platform::loadOnce<Api>(bindAll, error);
}

} // namespace mail::curl
