// Parsing MIME with GMime lives in a library of its own (libvarnel-mime.so), loaded with the
// first received mail, so that GMime and the libraries it brings (GIO, GPGME) are not loaded at
// every start. This is its table of functions.
#pragma once

#include <string_view>
#include <vector>

#include "mail/mailreader.h"

namespace varnel {

inline constexpr const char* MimeModuleFile = "libvarnel-mime.so";
inline constexpr const char* MimeModuleEntry = "varnel_mime_module";

struct MimeModule {
    // The messages of a saved mail (mbox false: the first message) or of an mbox file.
    std::vector<MailMessageText> (*parse)(std::string_view bytes, bool mbox);
};

// The table, the library loaded on the first call; nullptr when it cannot be loaded.
const MimeModule* mimeModule();

}  // namespace varnel
