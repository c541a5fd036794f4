/*
 * Decides whether a text is one bare mail address, and splits it into a local part and a domain
 * whose non-ASCII form is converted by IDNA. The checks run from coarse to fine: the first that
 * fails names the problem, and later ones lean on what earlier ones ruled out. Envelope checking
 * puts the sender and then the recipient through that reading and turns the first failure into a
 * numbered result, worded from the error table.
 */
#include "mail/mailaddress.h"

#include <algorithm>
#include <utility>

#include "core/textencoding.h"
#include "mail/mailerrors.h"
#include "mail/smtpmodule.h"
#include "mail/smtpreply.h"

namespace varnel {

namespace {

// RFC 5321: a path is at most 256 octets with its angle brackets, a local part at most 64.
constexpr std::size_t AddressLimit = 254;
constexpr std::size_t LocalPartLimit = 64;
// Measured on the ASCII form, since the host name check runs after the IDNA conversion.
constexpr std::size_t DomainLimit = 253;
constexpr std::size_t LabelLimit = 63;
// Both numbers are rows of the error table, which supplies the first sentence of the message.
constexpr int SenderRefused = 211;
constexpr int RecipientRefused = 212;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 128; });
}

bool atext(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 128) {
        return true;  // a byte of a UTF-8 character, checked as a whole beforehand
    }
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
        return true;
    }
    // The dot is left out of these signs because its place matters; dotAtom checks that by itself.
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// Dots may only separate non-empty pieces: "a.b" passes, while ".a", "a." and "a..b" fail. The
// test for an empty text must come first, as front() and back() need a character.
bool dotAtom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || atext(c); });
}

// Letters, digits and hyphens, in labels of 1 to 63 that neither start nor end with a hyphen.
bool hostName(std::string_view domain) {
    if (domain.empty() || domain.size() > DomainLimit) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = domain.find('.', start);
        // Without a further dot the count is npos less start, still far beyond the end, and substr
        // cuts it to the rest. A trailing dot, as in "example.", leaves an empty last label, which
        // is refused; a single label such as "localhost" passes.
        const std::string_view label = domain.substr(start, dot - start);
        if (label.empty() || label.size() > LabelLimit || label.front() == '-' ||
            label.back() == '-') {
            return false;
        }
        const bool ldh = std::all_of(label.begin(), label.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                   c == '-';
        });
        if (!ldh) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

// The problem is a phrase without a capital or full stop, because envelopeProblem puts it after
// "is not one mail address: " and closes the sentence.
MailAddressReading refused(std::string problem) {
    return MailAddressReading{std::nullopt, std::move(problem)};
}

}  // namespace

// A domain read by readMailAddress is plain ASCII, so the local part is the one place where other
// characters can remain.
bool MailAddress::asciiLocalPart() const {
    return isAscii(localPart);
}

MailAddressReading readMailAddress(std::string_view text) {
    if (text.empty()) {
        return refused("it is empty");
    }
    // Must precede dotAtom, whose atext lets every byte from 128 up through.
    if (!isValidUtf8(text)) {
        return refused("it is not valid UTF-8 text");
    }
    if (text.find_first_of(",;") != std::string_view::npos) {
        return refused("it holds more than one address; give one");
    }
    if (text.find_first_of("<>()\"[]\\") != std::string_view::npos) {
        return refused(
            "it holds a name, angle brackets, quotes or a comment besides the address; give the "
            "address alone, such as name@example.org");
    }
    const bool blankOrControl = std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of a UTF-8 character are negative and would count as
        // controls without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u <= 32 || u == 127;
    });
    if (blankOrControl) {
        return refused("it holds blanks or control characters");
    }
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) {
        return refused("it has no @ and domain, such as name@example.org");
    }
    if (text.find('@', at + 1) != std::string_view::npos) {
        return refused("it holds more than one @");
    }
    const std::string_view local = text.substr(0, at);
    const std::string_view typedDomain = text.substr(at + 1);
    if (local.empty()) {
        return refused("nothing stands before the @");
    }
    if (typedDomain.empty()) {
        return refused("nothing follows the @");
    }
    // The length counts bytes, not characters: "ü" takes two of the 64.
    if (!dotAtom(local) || local.size() > LocalPartLimit) {
        return refused("the part before the @ is not one a mail address can have");
    }

    std::string domain(typedDomain);
    // An ASCII domain skips the conversion, so an ordinary address is read without loading the
    // module.
    if (!isAscii(domain)) {
        // libidn2 comes with the sending part, loaded here for the mail about to be sent.
        const SmtpModule* module = smtpModule();
        if (module == nullptr) {
            return refused("the domain \"" + domain + "\" cannot be read as an international " +
                           "domain name (" + smtpModuleError() + ")");
        }
        IdnaDomain idna = module->idnaDomain(domain);
        if (!idna.error.empty()) {
            return refused("the domain \"" + domain + "\" is not an international domain name (" +
                           idna.error + ")");
        }
        domain = std::move(idna.ascii);
    }
    // Runs on converted domains as well, so the length limits apply to the longer "xn--" form.
    if (!hostName(domain)) {
        return refused("the domain \"" + domain + "\" is not a domain name");
    }
    MailAddress address{std::string(local), domain};
    // Needed although both parts passed their own limits: 64 bytes, the @ and 253 more would make
    // 318.
    if (address.text().size() > AddressLimit) {
        return refused("it is longer than a mail address can be");
    }
    return MailAddressReading{address, std::string()};
}

std::optional<MailResult> envelopeProblem(const std::string& sender, const std::string& recipient) {
    struct Side {
        const std::string& text;
        int number;
        const char* what;
        const char* none;
    };
    const Side sides[] = {
        {sender, SenderRefused, "The sender address \"%\" of the mail setup",
         "The mail setup gives no sender address."},
        {recipient, RecipientRefused, "The recipient \"%\" of the mail options",
         "The mail options give no recipient."},
    };
    for (const Side& side : sides) {
        const MailAddressReading reading = readMailAddress(side.text);
        if (reading.address) {
            continue;
        }
        std::string why = side.none;
        if (!side.text.empty()) {
            why = side.what;
            // The placeholder is found before the typed text goes in, and replaced once, so a %
            // within the address does no harm. Quoting keeps a long or odd text from spoiling the
            // message.
            why.replace(why.find('%'), 1, quotableText(side.text, 100));
            why += " is not one mail address: " + reading.problem + ".";
        }
        return MailResult{side.number, mailErrorMessage(side.number) + " " + why, false};
    }
    return std::nullopt;
}

}  // namespace varnel
