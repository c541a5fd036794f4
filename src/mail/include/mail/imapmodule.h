// Reading the inbox with libcurl lives in a library of its own (libvarnel-imap.so), loaded when
// the inbox is first read, so that libcurl and its TLS libraries are not loaded at every start,
// nor by the check for replies before its first check. This is its table of functions.
#pragma once

#include <cstdint>
#include <string>

#include "mail/imapclient.h"

namespace varnel {

inline constexpr const char* ImapModuleFile = "libvarnel-imap.so";
inline constexpr const char* ImapModuleEntry = "varnel_imap_module";

struct ImapModule {
    // readInbox and markMailSeen, run by libcurl.
    InboxReading (*readInbox)(const ImapRequest& request, const ImapSearch& search,
                              MailProgress& progress);
    MailResult (*markMailSeen)(const ImapRequest& request, std::uint32_t uidValidity,
                               std::uint32_t uid, MailProgress& progress);
};

// The table, the library loaded on the first call; nullptr when it cannot be loaded, and then
// imapModuleError() says why.
const ImapModule* imapModule();
std::string imapModuleError();

}  // namespace varnel
