/*
 * Turns a host name into the text of an IPv4 address, or into an error number from 1001 to 1004.
 * GetHostAddress turns down unusable names without asking the resolver, then blocks in getaddrinfo
 * and returns the first IPv4 entry that converts. GetHostAddressUnless runs the same call on a
 * detached thread and polls the caller's stop function meanwhile, so that the caller can leave
 * before the resolver answers.
 */
#include "mail/hostlookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace varnel {

namespace {

constexpr int HostNotFound = 1001;
constexpr int TryAgain = 1002;
constexpr int NoRecovery = 1003;
constexpr int NoData = 1004;

// Names under "invalid" never exist; the resolver library is expected to say so at once rather
// than ask a name server.
bool underInvalidDomain(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    // Trailing dots go first, so that "mail.invalid." is recognised as well.
    while (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    const std::string tld = "invalid";
    if (host == tld) {
        return true;
    }
    // The dot before the suffix must be there: "mail.invalid" matches, "notinvalid" does not.
    return host.size() > tld.size() &&
           host.compare(host.size() - tld.size(), tld.size(), tld) == 0 &&
           host[host.size() - tld.size() - 1] == '.';
}

}  // namespace

// Anything else cannot name a host, and passed on it could change the URL the SMTP client is
// given.
bool plausibleHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The test for u < 128 comes first so that the locale cannot let other bytes through as
        // letters.
        return (u < 128 && std::isalnum(u) != 0) || c == '-' || c == '.' || c == '_';
    });
}

int lookupErrorNumber(int gaiError) {
    switch (gaiError) {
        case 0:
            return 0;
        case EAI_NONAME:
            return HostNotFound;
        case EAI_AGAIN:
            return TryAgain;
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return NoData;
        default:
            return NoRecovery;
    }
}

HostAddress GetHostAddress(const std::string& host) {
    if (!plausibleHostName(host) || underInvalidDomain(host)) {
        return {std::string(), HostNotFound};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) {
        return {std::string(), lookupErrorNumber(rc)};
    }
    // Frees the whole list on each way out, including the return from inside the loop.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr ||
            entry->ai_addrlen < sizeof(sockaddr_in)) {
            continue;
        }
        sockaddr_in in{};
        std::memcpy(&in, entry->ai_addr, sizeof in);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) != nullptr) {
            return {text, 0};
        }
    }
    return {std::string(), NoData};
}

std::optional<HostAddress> GetHostAddressUnless(const std::string& host,
                                                const std::function<bool()>& stop) {
    // The resolver cannot be interrupted, so it runs on a thread of its own that shares its
    // answer through this block; whoever finishes last frees it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        HostAddress result;
    };
    auto shared = std::make_shared<Shared>();
    // The lambda holds its own copies of the pointer and the host, because the thread may outlive
    // this call and the caller's string.
    std::thread([shared, host] {
        HostAddress result = GetHostAddress(host);
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->done = true;
        shared->ready.notify_all();
    }).detach();

    std::unique_lock lock(shared->mutex);
    while (!shared->done) {
        // The timeout makes the loop ask stop about every 50 ms even while the resolver stays
        // silent.
        shared->ready.wait_for(lock, std::chrono::milliseconds(50));
        if (shared->done) {
            break;
        }
        // stop runs without the lock, so that the thread can store its answer meanwhile; an answer
        // that arrived by then is returned even if stop said to give up.
        lock.unlock();
        const bool giveUp = stop && stop();
        lock.lock();
        if (giveUp && !shared->done) {
            return std::nullopt;
        }
    }
    return shared->result;
}

}  // namespace varnel
