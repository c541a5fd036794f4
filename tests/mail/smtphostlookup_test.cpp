/*
 * Pins down what a host lookup answers: a dotted IPv4 address with error number 0, or an empty
 * address with a socket error number. The lookup is tried directly and through the variant that
 * takes a condition, and both must agree. The step from resolver codes to error numbers is tested
 * alone, so rare failures need not be brought about.
 */
#include "mail/hostlookup.h"

#include <netdb.h>

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

TEST(GetHostAddress, DottedAddressOrErrorNumber) {
    struct Row {
        const char* name;
        std::string host;
        const char* address;
        int error;
    };
    // The first row relies on the machine mapping localhost to 127.0.0.1. A length of 254 is one
    // more than a written host name may have.
    const Row rows[] = {
        {"name from the hosts file", "localhost", "127.0.0.1", 0},
        {"dotted address", "127.0.0.1", "127.0.0.1", 0},
        {"reserved domain invalid", "nohost.invalid", "", 1001},
        {"reserved domain in capitals with a final point", "Mail.INVALID.", "", 1001},
        {"empty name", "", "", 1001},
        {"blank inside", "mail server", "", 1001},
        {"URL characters", "evil.example/x@y:25", "", 1001},
        {"line end", "localhost\r\n", "", 1001},
        {"longer than a host name can be", std::string(254, 'a'), "", 1001},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HostAddress found = GetHostAddress(row.host);
        EXPECT_EQ(found.address, row.address);
        EXPECT_EQ(found.ErrorNumber, row.error);
    }
}

TEST(GetHostAddress, WaitingVersionGivesTheSameAnswer) {
    struct Row {
        const char* name;
        const char* host;
        const char* address;
        int error;
    };
    const Row rows[] = {
        {"found", "localhost", "127.0.0.1", 0},
        {"not found", "player.invalid", "", 1001},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The condition never holds, so an answer must come back; the ASSERT keeps an empty
        // optional from being dereferenced below.
        const auto found = GetHostAddressUnless(row.host, [] { return false; });
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->address, row.address);
        EXPECT_EQ(found->ErrorNumber, row.error);
    }
}

TEST(LookupErrorNumber, ResolverFailuresAsSocketErrors) {
    struct Row {
        const char* name;
        int gai;
        int number;
    };
    // Several codes share a number: both kinds of missing address give 1004, while memory and
    // system errors count as 1003 along with the permanent failure.
    const Row rows[] = {
        {"success", 0, 0},
        {"no such name", EAI_NONAME, 1001},
        {"temporary failure", EAI_AGAIN, 1002},
        {"permanent failure", EAI_FAIL, 1003},
        {"no address of the family", EAI_NODATA, 1004},
        {"name without IPv4", EAI_ADDRFAMILY, 1004},
        {"out of memory", EAI_MEMORY, 1003},
        {"system error", EAI_SYSTEM, 1003},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lookupErrorNumber(row.gai), row.number);
    }
}

}  // namespace
}  // namespace varnel
