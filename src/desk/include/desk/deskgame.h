// The rows of the desk: one game the player plays, and one mail sent or received for it. What
// the game file holds (the moves) stays in the file; a row holds what the list shows of it, and
// what the file cannot hold: the game's identity, the opponent, the result and the mails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/types.h"

namespace varnel {

// How a finished game ended. Mate and stalemate are read from the moves; the others come from
// what the players said.
enum class GameEnd : std::uint8_t { None, Mate, Stalemate, Resignation, Agreement };

// "mate", "stalemate", "resignation", "agreement"; "" for None.
std::string_view gameEndName(GameEnd end);
std::optional<GameEnd> gameEndNamed(std::string_view name);

// The file a row stands for, as it was when the row was last made from it: a file whose state
// differs has changed since, and only such a file is read again.
struct DeskFileStamp {
    std::int64_t size = -1;  // -1: not known
    std::int64_t modifiedNs = 0;
    std::int64_t inode = 0;

    bool operator==(const DeskFileStamp&) const = default;
};

struct DeskGame {
    // Made at random when the game joins the desk; never 0.
    std::uint64_t id = 0;
    std::string path;  // the game file, absolute
    std::string opponentName;
    std::string opponentAddress;
    std::string title;
    Side colour = Side::White;  // the player's: the side at the bottom of the board
    // The move being played: the number of the next half-move, or of the last one once the
    // game is over.
    int moveNumber = 1;
    int halfMoves = 0;     // recorded so far
    std::string lastMove;  // SAN ("Nf3", "exd8=Q#"); "" before the first move
    // Whose move it is; nothing once the game is over.
    std::optional<Side> toMove = Side::White;
    // When the last mail of the game came or went, and when its moves last changed (seconds
    // since the epoch).
    std::optional<std::int64_t> lastMailAt;
    std::int64_t changedAt = 0;
    // "1-0", "0-1" or "1/2-1/2" once the game is over, as PGN writes it; "" while it runs.
    std::string result;
    GameEnd end = GameEnd::None;
    bool archived = false;
    DeskFileStamp file;

    bool finished() const { return !result.empty(); }
    // The moment the list counts the days from: the last mail, or before any mail the last
    // change of the moves.
    std::int64_t quietSince() const { return lastMailAt.value_or(changedAt); }
};

enum class MailDirection : std::uint8_t { Received, Sent };

struct DeskMail {
    std::int64_t at = 0;  // seconds since the epoch
    MailDirection direction = MailDirection::Received;
    std::string messageId;  // as the mail's Message-ID header gives it, "" when unknown
    std::string note;
};

// A game identity as 16 lower-case hexadecimal digits, and back.
std::string gameIdText(std::uint64_t id);
std::optional<std::uint64_t> gameIdOfText(std::string_view text);

}  // namespace varnel
