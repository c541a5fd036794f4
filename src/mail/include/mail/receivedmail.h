// A received mail read for its game: the one entry point from the bytes of a saved mail, an
// mbox file or a pasted text to the game they hold. Pure, bounded and without any window, so
// that a fuzzer can call it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mailmove.h"
#include "mail/receivedgame.h"

namespace varnel {

// No mail or clipboard text larger than this is read at all.
inline constexpr std::size_t MaxMailBytes = 10 * 1024 * 1024;

// One message of the bytes (the one of a saved mail or a text, each of an mbox file): what its
// text parts hold and its headers.
struct ReceivedMessage {
    MailGames games;
    std::string subject;
    std::string from;
    std::string replyTo;
    std::optional<std::int64_t> date;
};

struct ReceivedMail {
    bool tooLarge = false;  // larger than MaxMailBytes: nothing was parsed
    // The game chosen (see readReceivedMail and receivedMailFor).
    ReceivedGame game;
    // The headers of the message the game came from (see MailMessageText).
    std::string subject;
    std::string from;
    std::string replyTo;
    // When it was written: its Date field as seconds since 1970 (UTC), if it has one.
    std::optional<std::int64_t> date;
    // Every message, in the order of the bytes.
    std::vector<ReceivedMessage> messages;
};

// The mail of bytes, its game chosen for a game not begun (see receivedMailFor).
ReceivedMail readReceivedMail(std::string_view bytes);

// The mail with its game chosen for the game of the given half-moves (normal orientation): of
// each message its chooseReceivedGame; of the messages whose game continues the game, the
// newest by its Date (one without counts as the oldest), then the one with more half-moves,
// then the last in the bytes, as a fetch takes the newest reply (an mbox may be saved newest
// first). When none continues, the
// newest that holds anything (a game, a damaged block, a typed line), so that its refusal is
// told. Without any, the headers of the last message.
ReceivedMail receivedMailFor(const ReceivedMail& mail, const std::vector<MailMove>& game);

}  // namespace varnel
