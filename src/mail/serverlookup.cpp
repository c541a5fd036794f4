/*
 * Resolves the server's name and returns either its address as text or a finished SmtpResult that
 * says why there is none.
 */
#include "mail/serverlookup.h"

#include <chrono>
#include <optional>

#include "mail/hostlookup.h"
#include "mail/mailerrors.h"

namespace varnel {

std::variant<std::string, SmtpResult> lookUpMailServer(const std::string& server,
                                                       int connectTimeoutSeconds,
                                                       SmtpProgress& progress,
                                                       const std::string& cancelledText) {
    progress.step(SmtpStep::LookingUp);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(connectTimeoutSeconds);
    const std::optional<HostAddress> found = GetHostAddressUnless(server, [&] {
        return progress.cancelled() || std::chrono::steady_clock::now() >= deadline;
    });
    // An empty result means the wait was given up; the cancel is checked first, so it wins over a
    // deadline that passed as well.
    if (!found) {
        if (progress.cancelled()) {
            return SmtpResult{-1, cancelledText, true};
        }
        return SmtpResult{MailTimedOut, mailErrorMessage(MailTimedOut), false};
    }
    if (found->ErrorNumber != 0) {
        return SmtpResult{found->ErrorNumber, mailErrorMessage(found->ErrorNumber), false};
    }
    // A cancel made just as the lookup succeeded still counts, so no connection follows it.
    if (progress.cancelled()) {
        return SmtpResult{-1, cancelledText, true};
    }
    return found->address;
}

}  // namespace varnel
