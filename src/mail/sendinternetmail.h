#pragma once

#include <string>

#include "mail/mailaccount.h"
#include "mail/smtpui.h"

namespace varnel {

// Sends one mail body (CR LF lines) from the account to `recipient` with `subject` (the game
// title) and tells the user the outcome. Returns true when the mail went out.
bool SendInternetMail(const std::string& body, const MailAccount& account,
                      const std::string& recipient, const std::string& subject, SmtpUi& ui);

}  // namespace varnel
