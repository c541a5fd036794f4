// The look-up of the mail server that begins a session, sending or reading the inbox, off the
// window thread.
#pragma once

#include <string>
#include <variant>

#include "mail/mailresult.h"

namespace varnel {

// Tells the progress channel that the server is looked up, and looks it up within the
// connection's time limit, giving up at Cancel. The dotted address; or the failure as the
// session tells it: the table's message of a resolver failure or of the time-out, or
// `cancelledText` (cancelled set) when the user cancelled.
std::variant<std::string, MailResult> lookUpMailServer(const std::string& server,
                                                       int connectTimeoutSeconds,
                                                       MailProgress& progress,
                                                       const std::string& cancelledText);

}  // namespace varnel
