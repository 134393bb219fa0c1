#pragma once
// Internal: libcurl, loaded the first time a message is sent. Its TLS, Kerberos, LDAP and SSH
// dependencies cost a module that may never send mail tens of milliseconds at every start, so the mail
// component takes only curl's declarations at build time and the library itself at run time.
#include <curl/curl.h>
#include <QString>

namespace mail::curl {

struct Api {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_mime_init) mime_init;
    decltype(&::curl_mime_free) mime_free;
    decltype(&::curl_mime_addpart) mime_addpart;
    decltype(&::curl_mime_data) mime_data;
    decltype(&::curl_mime_type) mime_type;
    decltype(&::curl_mime_filename) mime_filename;
    decltype(&::curl_mime_encoder) mime_encoder;
};

// The loaded and initialised library; null when it cannot be loaded, with the reason in error.
const Api* load(QString* error = nullptr);

} // namespace mail::curl
