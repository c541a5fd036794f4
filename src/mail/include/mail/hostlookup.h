// Turning the mail server's host name into the dotted IPv4 address the SMTP client connects to.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace varnel {

struct HostAddress {
    // Four decimal numbers separated by points; empty when the look-up failed.
    std::string address;
    // 0 on success; otherwise the resolver's error number of the mail error table: 1001 a name
    // that does not exist (or cannot be a host name), 1002 a temporary failure, 1003 a failure
    // that will not go away, 1004 a name without an IPv4 address.
    int ErrorNumber = 0;
};

// Resolves `host` (a name or a dotted address) through the system's resolver; blocks until it
// has an answer. Safe to call from any thread. A name made of characters no host name has, or
// one under the reserved top-level domain "invalid", fails with 1001 without any query.
HostAddress GetHostAddress(const std::string& host);

// As GetHostAddress, but polls `stop` about every 50 ms while the resolver works and gives up
// when it returns true: nullopt then, and the abandoned look-up ends on its own in the background.
std::optional<HostAddress> GetHostAddressUnless(const std::string& host,
                                                const std::function<bool()>& stop);

// True when `host` is made only of letters, digits, hyphens, underscores and dots, and is at most
// 253 characters long: the only names that are looked up or put into a URL.
bool plausibleHostName(const std::string& host);

// The error number for a getaddrinfo() failure code (EAI_*).
int lookupErrorNumber(int gaiError);

}  // namespace varnel
