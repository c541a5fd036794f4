// Reading the inbox as libcurl runs it: what the module libvarnel-imap.so holds.
#pragma once

#include <cstdint>

#include "mail/imapclient.h"

namespace varnel {

InboxReading readInboxWithCurl(const ImapRequest& request, const ImapSearch& search,
                               MailProgress& progress);
MailResult markMailSeenWithCurl(const ImapRequest& request, std::uint32_t uidValidity,
                                std::uint32_t uid, MailProgress& progress);

}  // namespace varnel
