/*
 * Checks how typed text becomes an address fit for a mail envelope, or a sentence saying why it
 * cannot. readMailAddress takes one text and gives either an address, with its domain in ASCII
 * form, or a problem. envelopeProblem applies such a check to sender and recipient and puts the
 * reason into a numbered message, 211 for the sender and 212 for the recipient. The exact wording
 * is compared, so a changed sentence must be changed here too.
 */
#include "mail/mailaddress.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

TEST(MailAddress, OneAddressOrItsReason) {
    struct Row {
        const char* name;
        // A std::string rather than a pointer, because some rows build their text by joining
        // strings and the row must own the result.
        std::string text;
        // The address as the envelope carries it, or the reason it is not one.
        std::string address;
        std::string problem;
    };
    // The bytes of "bücher" are split into two literals because a hex escape takes every hex digit
    // that follows, and the c would join \xBC. The length rows each break one limit: 65 bytes
    // before the @ where 64 are allowed, a label of 64 where 63 are allowed, and a whole of
    // 60+1+60+1+60+1+60+1+20 = 264 bytes whose parts are each short enough.
    const Row rows[] = {
        {"plain", "anna@example.org", "anna@example.org", ""},
        {"signs and points", "anna.lund+chess@mail.example.org", "anna.lund+chess@mail.example.org",
         ""},
        {"one label", "anna@localhost", "anna@localhost", ""},
        {"non-ASCII domain in its IDNA form",
         "anna@b\xC3\xBC"
         "cher.example",
         "anna@xn--bcher-kva.example", ""},
        {"IDNA form as typed", "anna@xn--bcher-kva.example", "anna@xn--bcher-kva.example", ""},
        {"non-ASCII local part kept", "j\xC3\xB6rg@example.org", "j\xC3\xB6rg@example.org", ""},
        {"empty", "", "", "it is empty"},
        {"a list", "bob@example.net, eve@example.net", "",
         "it holds more than one address; give one"},
        {"a list with a semicolon", "bob@example.net;eve@example.net", "",
         "it holds more than one address; give one"},
        {"a name", "Bob <bob@example.net>", "",
         "it holds a name, angle brackets, quotes or a comment besides the address; give the "
         "address alone, such as name@example.org"},
        {"a comment", "bob@example.net (Bob)", "",
         "it holds a name, angle brackets, quotes or a comment besides the address; give the "
         "address alone, such as name@example.org"},
        {"quotes", "\"bob\"@example.net", "",
         "it holds a name, angle brackets, quotes or a comment besides the address; give the "
         "address alone, such as name@example.org"},
        {"a blank", "bob @example.net", "", "it holds blanks or control characters"},
        {"a line end", "bob@example.net\r\nRCPT TO:<eve@example.net>", "",
         "it holds a name, angle brackets, quotes or a comment besides the address; give the "
         "address alone, such as name@example.org"},
        {"a tab", "bob@exam\tple.net", "", "it holds blanks or control characters"},
        {"no @", "bob", "", "it has no @ and domain, such as name@example.org"},
        {"no domain", "bob@", "", "nothing follows the @"},
        {"no local part", "@example.net", "", "nothing stands before the @"},
        {"two @", "bob@x@example.net", "", "it holds more than one @"},
        {"a point at the start", ".bob@example.net", "",
         "the part before the @ is not one a mail address can have"},
        {"two points", "bo..b@example.net", "",
         "the part before the @ is not one a mail address can have"},
        {"local part too long", std::string(65, 'a') + "@example.net", "",
         "the part before the @ is not one a mail address can have"},
        {"domain with an underscore", "bob@exa_mple.net", "",
         "the domain \"exa_mple.net\" is not a domain name"},
        {"domain ending in a point", "bob@example.net.", "",
         "the domain \"example.net.\" is not a domain name"},
        {"label starting with a hyphen", "bob@-example.net", "",
         "the domain \"-example.net\" is not a domain name"},
        {"label too long", "bob@" + std::string(64, 'a') + ".net", "",
         "the domain \"" + std::string(64, 'a') + ".net\" is not a domain name"},
        {"too long as a whole",
         std::string(60, 'a') + "@" + std::string(60, 'b') + "." + std::string(60, 'c') + "." +
             std::string(60, 'd') + "." + std::string(20, 'e'),
         "", "it is longer than a mail address can be"},
        {"not UTF-8", "b\xFFob@example.net", "", "it is not valid UTF-8 text"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MailAddressReading reading = readMailAddress(row.text);
        // An empty problem marks a row that must give an address, so a new row needs exactly one
        // of the two filled.
        if (row.problem.empty()) {
            // ASSERT rather than EXPECT, since the next line reads through the optional. A failure
            // prints the reason given and ends the test, so later rows are not run.
            ASSERT_TRUE(reading.address.has_value()) << reading.problem;
            EXPECT_EQ(reading.address->text(), row.address);
        } else {
            EXPECT_FALSE(reading.address.has_value());
            EXPECT_EQ(reading.problem, row.problem);
        }
    }
}

// The bytes are valid UTF-8 for a chess knight, so the refusal must come from the domain check and
// not from the text check. The domain is quoted as typed. Only the start of the message is
// compared, which leaves the detail in brackets free to vary.
TEST(MailAddress, NonAsciiDomainThatIsNoInternationalName) {
    // A domain with a character IDNA does not allow (a symbol) is refused with the reason.
    const MailAddressReading reading = readMailAddress("anna@\xE2\x99\x9E.example");
    ASSERT_FALSE(reading.address.has_value());
    EXPECT_TRUE(reading.problem.starts_with(
        "the domain \"\xE2\x99\x9E.example\" is not an international domain name ("))
        << reading.problem;
}

// Only the part before the @ counts. A non-ASCII domain does not matter, as it already has its
// xn-- form, but a local part has no such form and is kept as UTF-8.
TEST(MailAddress, AsciiLocalPart) {
    EXPECT_TRUE(readMailAddress("anna@b\xC3\xBC"
                                "cher.example")
                    .address->asciiLocalPart());
    EXPECT_FALSE(readMailAddress("j\xC3\xB6rg@example.org").address->asciiLocalPart());
}

// No value means that both addresses are good. Otherwise the message is the number, the table's
// text for it, and a sentence naming the setting, the text typed and the reason from
// readMailAddress.
TEST(EnvelopeProblem, TableMessageWithTheReason) {
    EXPECT_FALSE(envelopeProblem("anna@example.org", "bob@example.net").has_value());
    const auto sender = envelopeProblem("anna@", "bob@example.net");
    ASSERT_TRUE(sender.has_value());
    EXPECT_EQ(sender->errorNumber, 211);
    EXPECT_EQ(sender->message,
              "211 - Originating e-mail address is invalid. The sender address \"anna@\" of the "
              "mail setup is not one mail address: nothing follows the @.");
    // The sender is told first; a line end in what was typed cannot break the message.
    const auto both = envelopeProblem("", "bob\r\n@example.net");
    ASSERT_TRUE(both.has_value());
    // An empty sender gets a sentence of its own instead of a quoted empty text with "it is
    // empty". The bad recipient is not mentioned.
    EXPECT_EQ(both->message,
              "211 - Originating e-mail address is invalid. The mail setup gives no sender "
              "address.");
    const auto recipient = envelopeProblem("anna@example.org", "bob\r\n@example.net");
    ASSERT_TRUE(recipient.has_value());
    EXPECT_EQ(recipient->errorNumber, 212);
    // CR and LF each become one blank, hence two blanks before the @, while the reason still
    // speaks of the text as typed.
    EXPECT_EQ(recipient->message,
              "212 - Destination e-mail address is invalid. The recipient \"bob  @example.net\" of "
              "the mail options is not one mail address: it holds blanks or control characters.");
}

}  // namespace
}  // namespace varnel
