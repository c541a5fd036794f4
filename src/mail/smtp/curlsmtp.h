// The SMTP session as libcurl runs it: what the module libvarnel-smtp.so holds.
#pragma once

#include <string>

#include "mail/smtpclient.h"

namespace varnel {

MailResult sendSmtpWithCurl(const SmtpRequest& request, MailProgress& progress);
std::string curlVersionText();

}  // namespace varnel
