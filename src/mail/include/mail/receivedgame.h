// The game a received mail holds: its game blocks, its move lists and the moves typed by hand,
// and the choice between them: the one that continues the game it answers, when a reply quotes
// older mails, trims them, or carries them as attachments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/gameblock.h"
#include "mail/mailmove.h"
#include "mail/typedmoves.h"

namespace varnel {

// Where something stands in a message.
struct MailPlace {
    std::size_t block = 0;  // 1 for the message's first game block, 2 for the next; 0 for none
    int quoteDepth = 0;     // the quote marks before it: 0 in the sender's own text
    int attached = 0;       // the attached messages it stands in: 0 in the message itself
};

// A game block that does not read, with where it stands.
struct DamagedGameBlock {
    GameBlockState state = GameBlockState::Damaged;  // Cut, Damaged or NewerFormat
    GameBlockDamage damage = GameBlockDamage::Unreadable;
    MailPlace place;
    std::vector<MailMove> legibleMoves;  // see GameBlockReading
};

// Everything one message's texts hold that may be a game, in the order it stands.
struct MailGames {
    struct Block {
        GameBlockContent content;
        MailPlace place;
    };
    struct MoveList {
        std::vector<MailMove> moves;
        MailPlace place;  // the least quote depth of its text
    };
    struct Typed {
        TypedMoveList list;
        MailPlace place;
        bool ownWords = false;  // at the least quote depth of its text: the sender's own words
    };
    std::vector<Block> blocks;
    std::vector<DamagedGameBlock> damaged;
    std::vector<MoveList> moveLists;
    std::vector<Typed> typed;
    std::size_t blockCount = 0;  // blocks of every kind
};

// Adds what the decoded text of one part holds (attached: see MailPlace).
void addMailGames(MailGames& games, std::string_view text, int attached);

enum class ReceivedGameKind {
    NoGame,          // neither a game block nor a move list
    Game,            // moves (and, from a block, title and address) were read
    CutBlock,        // a game block without its end
    DamagedBlock,    // a game block that does not read or whose checksum does not match
    NewerBlock,      // a game block of a version this program does not know
    TwoGames,        // two games that are not beginnings of one another
    UnreadMoveLine,  // moves typed by hand that could not be read against the game
};

struct ReceivedGame {
    ReceivedGameKind kind = ReceivedGameKind::NoGame;
    std::vector<MailMove> moves;
    bool fromBlock = false;  // the moves up to blockMoves came from a game block
    std::size_t blockMoves = 0;
    // From the game block (bytes as the sender's title box held them).
    std::optional<std::string> title;
    std::optional<std::string> answerTo;
    // Game: the moves begin with the half-moves they were chosen for and hold more.
    bool continues = false;
    // Game: the damaged blocks passed over, since they stand deeper in quotes or attachments
    // than the game, or the game extends what they show.
    std::vector<DamagedGameBlock> passedOver;
    // CutBlock, DamagedBlock, NewerBlock: the block that refuses the mail.
    DamagedGameBlock damaged;
    std::size_t blockCount = 0;  // the game blocks of the message, of every kind
    // TwoGames: the first half-move (counted from 0) where they part, and both versions.
    std::size_t partsAt = 0;
    MailMove one;
    MailMove other;
    // UnreadMoveLine: the line and why it cannot be read.
    std::string line;
    std::string problem;
};

// The game of a message for the game of the given half-moves (of the normal orientation; none
// for a game not begun), so that a reply is read as an answer to it:
// - Each whole game block, with a move list that goes on from it (a reply written without the
//   block above an older mail quoted with it: its further half-moves, with the block's
//   promotions for those they share), is a candidate; so is, without them, each move list.
//   Typed lists are read against the game and count as move lists.
// - Of the candidates that continue the game (begin with its half-moves and hold more; blocks
//   before lists), the one with the most half-moves, provided the others are its beginnings
//   (compared as squares), else TwoGames. A damaged block is passed over when it stands deeper
//   in quotes or attached messages than that candidate or the candidate extends what it shows;
//   any other refuses the mail.
// - When none continues: the first damaged block, unless it stands deeper than the candidate
//   with the most half-moves or that one extends it; then a typed line of the sender's own
//   words that could not be read; then that candidate itself (Game, not continuing: an older
//   mail, or another game), or TwoGames; else NoGame.
ReceivedGame chooseReceivedGame(const MailGames& games, const std::vector<MailMove>& game);

// The game of one decoded text, for a game not begun: chooseReceivedGame of what it holds.
ReceivedGame findReceivedGame(std::string_view text);

}  // namespace varnel
