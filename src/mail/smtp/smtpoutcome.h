// What the user is told about an SMTP session that has ended: from libcurl's verdict and from
// what the session saw. Only the SMTP module (curlsmtp.cpp) uses it.
#pragma once

#include <curl/curl.h>

#include "mail/mailresult.h"
#include "mail/smtpclient.h"
#include "smtp/smtpsession.h"

namespace varnel {

struct SmtpEnd {
    // libcurl finished the transfer and gave `code`; false when the session was left before.
    bool finished = false;
    CURLcode code = CURLE_OK;
    long osErrno = 0;
    // libcurl's own description of its error.
    const char* errorText = "";
};

MailResult smtpOutcome(const SmtpRequest& request, const SmtpSession& session, const SmtpEnd& end);

}  // namespace varnel
