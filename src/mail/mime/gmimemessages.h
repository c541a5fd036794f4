// The messages of a saved mail or an mbox file as GMime parses them: what libvarnel-mime.so
// holds.
#pragma once

#include <string_view>
#include <vector>

#include "mail/mailreader.h"

namespace varnel {

std::vector<MailMessageText> gmimeMessages(std::string_view bytes, bool mbox);

}  // namespace varnel
