// The game block: the part of a mail that another copy of Varnel reads back, so that nobody
// retypes a move. It carries a format version, the title, every half-move and the address to
// answer to, between two marker lines, with a checksum over what it carries.
//
// Written form (every line ended by CR LF, none longer than 64 characters):
//
//     VARNEL-GAME-BEGIN
//     V1
//     T436c75622067616d65          title: the UTF-8 bytes in lower-case hexadecimal
//     A616e6e406578616d706c652e6f7267   address to answer to, the same way
//     M e2e4 e7e5 g1f3 b8c6 e7e8N  every half-move: from, to, and a promotion letter Q R B N
//     S3f1c0a9b7d2e4f60           checksum
//     VARNEL-GAME-END
//
// Mail programs re-wrap lines, strip trailing blanks, change line ends, quote replies with ">",
// encode quoted-printable, escape "From " and dot-stuff. So the reader ignores everything that
// is white space (blanks, tabs, line breaks, and the invisible spaces a display may put in) and
// the quote marks at the start of each line, and reads what is left as one run of characters:
// a tag letter (upper case) followed by its value (digits and lower-case letters), field after
// field. Nothing in the block is an "=", a ">" or a blank that matters, no line starts with
// "From " or ".", and hexadecimal keeps any title or address plain ASCII. The SpareCell is "sp".
//
// The checksum is the first 16 hexadecimal digits of SHA-256 over that run of characters from
// the "V" up to the "S": the content alone, not its line breaks or blanks. A block that was cut
// or changed on its way is told apart from a good one and never read as another game. A tag the
// reader does not know is skipped (a later version may add fields).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/mailmove.h"

namespace varnel {

inline constexpr const char* GameBlockBegin = "VARNEL-GAME-BEGIN";
inline constexpr const char* GameBlockEnd = "VARNEL-GAME-END";
inline constexpr int GameBlockVersion = 1;

struct GameBlockContent {
    std::string title;     // bytes, as the sender's title box held them
    std::string answerTo;  // the sender's own address
    std::vector<MailMove> moves;

    bool operator==(const GameBlockContent&) const = default;
};

// The block, each line ended by CR LF. Cells outside the board and the SpareCell are written
// as the SpareCell; the promotion letter only when it is one of Q, R, B, N.
std::string gameBlockText(const GameBlockContent& content);

enum class GameBlockState {
    Read,         // content holds what the block says
    Cut,          // the end marker is missing: the block was cut short
    Damaged,      // it does not read, or its checksum does not match
    NewerFormat,  // written in a version this program does not know
};

// What is wrong with a Damaged block.
enum class GameBlockDamage {
    Unreadable,  // its characters do not make the fields of a block
    Checksum,    // it reads, but its checksum does not match what it holds
    // Hexadecimal in capitals, which no copy writes: a program on the way changed the case.
    CapitalHex,
    // A title or address with an odd number of hexadecimal digits: a digit was lost.
    OddHex,
};

struct GameBlockReading {
    GameBlockState state = GameBlockState::Damaged;
    GameBlockDamage damage = GameBlockDamage::Unreadable;  // only for Damaged
    GameBlockContent content;                              // only for Read
    long version = 0;  // the version the block names (Read, NewerFormat)
    // The quote marks before the line where the block begins: 0 for the sender's own text.
    int quoteDepth = 0;
    // Of a block that is not Read: the half-moves its M field still shows, up to the first
    // that does not read (what a trimmed or damaged block says, unchecked). Empty for a block
    // without one.
    std::vector<MailMove> legibleMoves;
};

// Every block of a decoded mail text, in the order they stand. Anything after an end marker
// belongs to no block.
std::vector<GameBlockReading> findGameBlocks(std::string_view text);

}  // namespace varnel
