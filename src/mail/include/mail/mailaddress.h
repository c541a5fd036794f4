// One mail address, as the sender of the mail setup and the recipient of the mail options must
// be: name@domain, nothing more. A non-ASCII domain is carried in its IDNA form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mail/mailresult.h"

namespace varnel {

struct MailAddress {
    // As typed; may hold UTF-8, which only a server that offers SMTPUTF8 takes.
    std::string localPart;
    // ASCII: a domain typed with other characters is turned into its IDNA form ("xn--").
    std::string domain;

    std::string text() const { return localPart + "@" + domain; }
    // True when the part before the @ is plain ASCII.
    bool asciiLocalPart() const;
};

struct MailAddressReading {
    std::optional<MailAddress> address;
    // When `text` is not one mail address: why not, as the end of a sentence ("it has no @").
    std::string problem;
};

// Reads `text` as one mail address: a dot-atom local part (letters, digits, the signs a mail
// address may hold, or non-ASCII UTF-8), an @ and a domain name. A list, a display name, angle
// brackets, quotes, a comment, blanks or control characters are refused with their reason.
MailAddressReading readMailAddress(std::string_view text);

// The failure for a sender (of the mail setup) or a recipient (of the mail options) that is not
// one mail address: 211 or 212 with the table's message and the reason, such as "211 -
// Originating e-mail address is invalid. The sender address "anna@" of the mail setup is not
// one mail address: nothing follows the @." nullopt when both are mail addresses.
std::optional<MailResult> envelopeProblem(const std::string& sender, const std::string& recipient);

}  // namespace varnel
