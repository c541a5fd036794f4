// A received mail read for its game: the one entry point from the bytes of a saved mail, an
// mbox file or a pasted text to the game they hold. Pure, bounded and without any window, so
// that a fuzzer can call it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mail/receivedgame.h"

namespace varnel {

// No mail or clipboard text larger than this is read at all.
inline constexpr std::size_t MaxMailBytes = 10 * 1024 * 1024;

struct ReceivedMail {
    bool tooLarge = false;  // larger than MaxMailBytes: nothing was parsed
    ReceivedGame game;
    // The headers of the message the game came from (see MailMessageText).
    std::string subject;
    std::string from;
    std::string replyTo;
    // When it was written: its Date field as seconds since 1970 (UTC), if it has one.
    std::optional<std::int64_t> date;
};

// The game of bytes: of an mbox file, its last message that holds a game (a damaged block
// counts as one, so that it is told rather than passed over).
ReceivedMail readReceivedMail(std::string_view bytes);

}  // namespace varnel
