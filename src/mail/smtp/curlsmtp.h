// The SMTP session as libcurl runs it: what the module libvarnel-smtp.so holds.
#pragma once

#include <string>

#include "mail/smtpclient.h"

namespace varnel {

SmtpResult sendSmtpWithCurl(const SmtpRequest& request, SmtpProgress& progress);
std::string curlVersionText();

}  // namespace varnel
