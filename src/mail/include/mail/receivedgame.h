// The game a received mail holds: its game block when there is one, else its move list; and
// the choice between several, when a reply quotes older mails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mailmove.h"

namespace varnel {

enum class ReceivedGameKind {
    NoGame,        // neither a game block nor a move list
    Game,          // moves (and, from a block, title and address) were read
    CutBlock,      // a game block without its end
    DamagedBlock,  // a game block that does not read or whose checksum does not match
    NewerBlock,    // a game block of a version this program does not know
    TwoGames,      // two games that are not beginnings of one another
};

struct ReceivedGame {
    ReceivedGameKind kind = ReceivedGameKind::NoGame;
    std::vector<MailMove> moves;
    bool fromBlock = false;  // the moves up to blockMoves came from a game block
    std::size_t blockMoves = 0;
    // From the game block (bytes as the sender's title box held them).
    std::optional<std::string> title;
    std::optional<std::string> answerTo;
    // TwoGames: the first half-move (counted from 0) where they part, and both versions.
    std::size_t partsAt = 0;
    MailMove one;
    MailMove other;
};

// What the decoded text of one mail holds. A damaged, cut or newer game block anywhere refuses
// the whole mail. Of several game blocks the one with the most half-moves is taken, provided
// the others are its beginnings (compared as squares); without a block, the same for the move
// lists. A move list that goes on beyond the block it begins with (a reply written without the
// block above an older mail quoted with it) is taken for its further half-moves, with the
// block's promotions for the half-moves they share.
ReceivedGame findReceivedGame(std::string_view text);

}  // namespace varnel
