// The SMTP session with libcurl lives in a library of its own (libvarnel-smtp.so), loaded when
// the first mail is sent or made, so that libcurl and its TLS, Kerberos and LDAP libraries are
// not loaded at every start. It also holds the IDNA conversion of mail domains (libidn2), which
// only a mail about to be sent needs. This is its table of functions.
#pragma once

#include <string>

#include "mail/smtpclient.h"

namespace varnel {

inline constexpr const char* SmtpModuleFile = "libvarnel-smtp.so";
inline constexpr const char* SmtpModuleEntry = "varnel_smtp_module";

// A domain name turned into its IDNA form: `ascii`, or when it is none, libidn2's reason.
struct IdnaDomain {
    std::string ascii;
    std::string error;
};

struct SmtpModule {
    // sendSmtp, run by libcurl.
    MailResult (*send)(const SmtpRequest& request, MailProgress& progress);
    // libcurl's version, "7.88.1".
    std::string (*curlVersion)();
    // The IDNA form of a UTF-8 domain ("bücher.example" gives "xn--bcher-kva.example").
    IdnaDomain (*idnaDomain)(const std::string& domain);
};

// The table, the library loaded on the first call; nullptr when it cannot be loaded, and then
// smtpModuleError() says why.
const SmtpModule* smtpModule();
std::string smtpModuleError();

}  // namespace varnel
