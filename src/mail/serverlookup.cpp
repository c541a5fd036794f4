/*
 * Resolves the mail server's name before any connection is made, bounded by the connect time limit
 * and the user's cancel, and gives back either the address or the result that ends the send.
 */
#include "mail/serverlookup.h"

#include <chrono>
#include <optional>

#include "mail/hostlookup.h"
#include "mail/mailerrors.h"

namespace varnel {

std::variant<std::string, MailResult> lookUpMailServer(const std::string& server,
                                                       int connectTimeoutSeconds,
                                                       MailProgress& progress,
                                                       const std::string& cancelledText) {
    progress.step(MailStep::LookingUp);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(connectTimeoutSeconds);
    const std::optional<HostAddress> found = GetHostAddressUnless(server, [&] {
        return progress.cancelled() || std::chrono::steady_clock::now() >= deadline;
    });
    // The cancel is asked before the time limit is assumed, so it wins when both came during the
    // wait.
    if (!found) {
        if (progress.cancelled()) {
            return MailResult{-1, cancelledText, true};
        }
        return MailResult{MailTimedOut, mailErrorMessage(MailTimedOut), false};
    }
    if (found->ErrorNumber != 0) {
        return MailResult{found->ErrorNumber, mailErrorMessage(found->ErrorNumber), false};
    }
    // A cancel made after the last check during the lookup still stops the send here.
    if (progress.cancelled()) {
        return MailResult{-1, cancelledText, true};
    }
    return found->address;
}

}  // namespace varnel
