// The SMTP session with libcurl lives in a library of its own (libvarnel-smtp.so), loaded when
// the first mail is sent or made, so that libcurl and its TLS, Kerberos and LDAP libraries are
// not loaded at every start. This is its table of functions.
#pragma once

#include <string>

#include "mail/smtpclient.h"

namespace varnel {

inline constexpr const char* SmtpModuleFile = "libvarnel-smtp.so";
inline constexpr const char* SmtpModuleEntry = "varnel_smtp_module";

struct SmtpModule {
    // sendSmtp, run by libcurl.
    SmtpResult (*send)(const SmtpRequest& request, SmtpProgress& progress);
    // libcurl's version, "7.88.1".
    std::string (*curlVersion)();
};

// The table, the library loaded on the first call; nullptr when it cannot be loaded, and then
// smtpModuleError() says why.
const SmtpModule* smtpModule();
std::string smtpModuleError();

}  // namespace varnel
