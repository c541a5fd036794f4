// A failed mail session's message as the user sees it: the message, then the server, its port
// and what the session was doing, so that the player knows which of the account's two servers
// to look at.
#pragma once

#include <string>

namespace varnel::testing {

inline constexpr const char* SendingBySmtp = "sending by SMTP";
inline constexpr const char* ReadingByImap = "reading the inbox by IMAP";
inline constexpr const char* MarkingByImap = "marking the mail as read by IMAP";

inline std::string namingServer(std::string message, const std::string& server,
                                const std::string& port, const char* doing) {
    if (!message.empty() && message.back() != '.' && message.back() != '!' &&
        message.back() != '?') {
        message += '.';
    }
    return message + " Server: " + (server.empty() ? std::string("(none set)") : server) +
           ", port " + port + " (" + doing + ").";
}

inline std::string namingServer(const std::string& message, const std::string& server, int port,
                                const char* doing) {
    return namingServer(message, server, std::to_string(port), doing);
}

}  // namespace varnel::testing
