// How a libcurl session to a mail server is secured and logged in, the same for sending and for
// reading the inbox.
#pragma once

#include <curl/curl.h>

#include <string>

#include "mail/mailaccount.h"

namespace varnel {

// The server's certificate always checked (against caFile when one is named, else the system's
// trusted ones); STARTTLS required, never tried, so that no session falls back to clear text;
// the login and password handed over only when a login is named. libcurl copies the texts.
void secureMailSession(CURL* handle, MailSecurity security, const std::string& caFile,
                       const std::string& login, const std::string& password);

}  // namespace varnel
