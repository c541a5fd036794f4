/*
 * Checks how text typed in the mail setup becomes a port or a time limit. Empty text gives the
 * usual value, a whole number in range gives itself, and other text gives no value instead of a
 * guess.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mail/smtpclient.h"

namespace varnel {
namespace {

TEST(SmtpPort, UsualPortOfTheSecurityOrTheNumberGiven) {
    struct Row {
        const char* name;
        std::string port;
        MailSecurity security;
        std::optional<int> expected;
    };
    // The security decides the port just when the text is empty: "2525" with SSL/TLS stays 2525.
    // The range is 1 to 65535, and nothing is trimmed or cut off, so " 25" and "25x" both give
    // nothing.
    const Row rows[] = {
        {"empty with STARTTLS", "", MailSecurity::StartTls, 587},
        {"empty with SSL/TLS", "", MailSecurity::SslTls, 465},
        {"empty without security", "", MailSecurity::None, 25},
        {"number given wins", "2525", MailSecurity::SslTls, 2525},
        {"highest port", "65535", MailSecurity::None, 65535},
        {"zero", "0", MailSecurity::None, std::nullopt},
        {"too high", "65536", MailSecurity::None, std::nullopt},
        {"letters", "smtp", MailSecurity::None, std::nullopt},
        {"trailing letters", "25x", MailSecurity::None, std::nullopt},
        {"blank", " 25", MailSecurity::None, std::nullopt},
        {"negative", "-25", MailSecurity::None, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailAccount account;
        account.Port = PortNumber(row.port);
        account.Security = row.security;
        EXPECT_EQ(smtpPort(account), row.expected);
    }
}

TEST(SetupNumber, TimeLimitIsANumberOrTheUsualOne) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<long> expected;
    };
    const Row rows[] = {
        {"empty takes the default", "", 30},
        {"one second", "1", 1},
        {"one day", "86400", 86400},
        {"zero would mean no limit", "0", std::nullopt},
        {"more than a day", "86401", std::nullopt},
        {"not a number", "soon", std::nullopt},
        {"fraction", "1.5", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SecondsNumber limit(row.text);
        // The 30 stands in for empty text alone. "0" and "soon" give no value, so a wrong entry
        // can be told from a missing one. The upper bound of 86400 is 24 * 60 * 60.
        EXPECT_EQ(limit.orUsual(30), row.expected);
        // Kept as written, to be named in a warning and written back unchanged.
        EXPECT_EQ(limit.text(), row.text);
    }
}

}  // namespace
}  // namespace varnel
