#pragma once

#include <string>

#include "core/errorlog.h"
#include "mail/mailaccount.h"
#include "mail/mailsessionui.h"

namespace varnel {

// The text shown when the mail was not sent because its login was not to cross the network
// unencrypted.
inline constexpr const char* LoginInClearRefusedText =
    "The mail was not sent, since the password of its login would have crossed the network "
    "unencrypted.";

// Sends one mail body (CR LF lines) from the account to `recipient` with `subject` (the game
// title) and tells the user the outcome. Returns true when the mail went out.
//
// On the window thread, under the busy pointer: checks that the sender and the recipient are one
// mail address each (a warning such as "212 - Destination e-mail address is invalid. ..." and
// nothing sent otherwise), asks ui.allowLoginInClear() when the account logs in without
// encryption and ui.password() when it names a login (a refusal of either sends nothing), then
// runs the look-up of Server and the SMTP session through ui.runWithProgress, reporting
// MailStep::LookingUp, Connecting and Sending. The outcome is one message:
// showInformation("Mail Sent Successfully"), showInformation of a cancel text, or
// showWarning("1001 - Host not found.") and the like; an account whose Port or time limits are
// not numbers gets a warning naming the field, and nothing is sent. A non-ASCII domain goes into
// the envelope and the headers in its IDNA form. The pointer is restored on
// every path. A failure that escapes a step (running out of memory, a window that could not be
// opened) ends the command: it is reported to `errors` under the procedure name
// "SendInternetMail" (to ui.showWarning when no sink is given), and nothing is thrown to the
// caller.
bool SendInternetMail(const std::string& body, const MailAccount& account,
                      const std::string& recipient, const std::string& subject, MailSessionUi& ui,
                      ErrorSink* errors = nullptr);

}  // namespace varnel
