/*
 * Applies one account's TLS and login settings to a curl handle, which must happen before its
 * transfer starts.
 */
#include "curl/curlsecurity.h"

namespace varnel {

void secureMailSession(CURL* handle, MailSecurity security, const std::string& caFile,
                       const std::string& login, const std::string& password) {
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 also requires the certificate to name the host; otherwise a valid certificate
    // for another host would pass.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // SslTls needs no branch, as an imaps URL starts with TLS.
    if (security == MailSecurity::StartTls) {
        // Encryption or nothing: the "try" level would fall back to clear text.
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    } else if (security == MailSecurity::None) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
    if (!caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    }
    if (!login.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, login.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
    }
}

}  // namespace varnel
