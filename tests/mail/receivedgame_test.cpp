// Reading the game back out of a received mail's text: the move list lines as the mail shows
// them, the game block, and the choice between several when a reply quotes older mails.
#include "mail/receivedgame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/types.h"
#include "mail/gameblock.h"
#include "mail/movelisttext.h"

namespace varnel {
namespace {

// The result of cellOfSquareName is dereferenced unchecked, so both names must be real squares of
// the board. A promotion of 0 stands for a move that states none; otherwise it is the capital
// letter of the piece, as in mv("a7", "a8", 'N').
MailMove mv(const char* from, const char* to, char promotion = 0) {
    return {cellOfSquareName(from, Orientation::normal())->index(),
            cellOfSquareName(to, Orientation::normal())->index(), promotion};
}

// Five half-moves, named for the three numbered lines they fill: the third line has White's move
// and no answer. The tests below cut shorter games from the front of this vector and expect it
// back from MoveListBody, so a change here has to be made in that text as well.
const std::vector<MailMove> ThreeMoves = {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"),
                                          mv("b8", "c6"), mv("f1", "c4")};

// The body of a mail with the move list and the picture, as Mail Send builds it.
const std::string MoveListBody =
    "Your move.\r\n\r\n 1. e2-e4, \te7-e5\r\n 2. g1-f3, \tb8-c6\r\n 3. f1-c4, \t\r\n\r\n"
    "     a b c d e f g h\r\n"
    "   +-----------------+\r\n"
    " 8 | r = b q k b n r | 8\r\n"
    " 7 | p p p p = p p p | 7\r\n"
    " 6 | - = n = - = - = | 6\r\n"
    " 5 | = - = - p - = - | 5\r\n"
    " 4 | - = B = P = - = | 4\r\n"
    " 3 | = - = - = N = - | 3\r\n"
    " 2 | P P P P - P P P | 2\r\n"
    " 1 | R N B Q K - = R | 1\r\n"
    "   +-----------------+\r\n"
    "     a b c d e f g h\r\n";

// Puts marks before each line, as a mail program quotes a text. Lines are split at '\n' alone, so
// a '\r' before it stays in place. The last line gets a '\n' even where the text had none:
// "a\r\nb" with "> " becomes "> a\r\n> b\n". An empty text stays empty, and a text ending in '\n'
// gets no extra marked line after it.
std::string quoted(const std::string& text, const std::string& marks) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break runs to the end of the text; start then becomes size +
        // 1, which ends the loop.
        if (end == std::string::npos) {
            end = text.size();
        }
        out += marks + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

TEST(MoveListText, ReadsTheLinesAsTheMailShowsThem) {
    struct Row {
        const char* name;
        std::string text;
        // One entry for each list found, in the order of the text; empty where the text holds no
        // list at all.
        std::vector<std::vector<MailMove>> lists;
    };
    // The rows fall into three kinds. Changed blanks, quote marks and moved line breaks must not
    // alter the list. A promotion is read in four spellings, "=N", "Q", "(b)" and "/R", and a
    // small letter comes back as a capital. A fault ends the list but keeps the moves before it:
    // where number 3 follows number 1, e2-e4 and e7-e5 remain. If the fault comes before the first
    // move has been read, as with e2-e9, no list is reported.
    const std::vector<Row> rows = {
        {"the body of a mail", MoveListBody, {ThreeMoves}},
        {"the tab turned into blanks",
         " 1. e2-e4,    e7-e5\n 2. g1-f3,  b8-c6\n 3. f1-c4,\n",
         {ThreeMoves}},
        {"trailing blanks stripped",
         " 1. e2-e4, \te7-e5\n 2. g1-f3, \tb8-c6\n 3. f1-c4,\n",
         {ThreeMoves}},
        {"quoted by a reply", quoted(MoveListBody, "> "), {ThreeMoves}},
        {"quoted twice without blanks", quoted(MoveListBody, ">>"), {ThreeMoves}},
        {"lines joined by a mail program",
         "1. e2-e4, e7-e5 2. g1-f3, b8-c6 3. f1-c4, and then the picture",
         {ThreeMoves}},
        {"lines broken apart",
         " 1.\n e2-e4,\n e7-e5\n 2. g1-f3,\n b8-c6 3.\nf1-c4,\n",
         {ThreeMoves}},
        {"no-break spaces for the tab",
         " 1. e2-e4,\xc2\xa0\xc2\xa0"
         "e7-e5\n",
         {{mv("e2", "e4"), mv("e7", "e5")}}},
        {"a promotion the line states",
         " 1. a7-a8=N, \tb2-b1Q\n 2. c7-c8(b), \td2-d1/R\n",
         {{mv("a7", "a8", 'N'), mv("b2", "b1", 'Q'), mv("c7", "c8", 'B'), mv("d2", "d1", 'R')}}},
        {"a list that stops at a word it cannot read",
         " 1. e2-e4, \te7-e5\n 2. (as shown), \tb8-c6\n",
         {{mv("e2", "e4"), mv("e7", "e5")}}},
        {"a number out of turn ends the list",
         " 1. e2-e4, \te7-e5\n 3. g1-f3, \tb8-c6\n",
         {{mv("e2", "e4"), mv("e7", "e5")}}},
        {"two lists",
         MoveListBody + quoted(" 1. e2-e4, \te7-e5\r\n", "> "),
         {ThreeMoves, {mv("e2", "e4"), mv("e7", "e5")}}},
        {"no list: the picture and prose", "Your move. 1 e2 e4 is what I played.\n 8 | r n\n", {}},
        {"a list must start at move 1", " 2. g1-f3, \tb8-c6\n", {}},
        {"squares outside the board", " 1. e2-e9, \te7-e5\n", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(findMoveLists(row.text), row.lists);
    }
}

// Both sources hold the same moves here, so fromBlock, the title and the answer address are what
// show which one was taken. The list stands first in the text, which proves that the choice does
// not go by position.
TEST(ReceivedGame, TakesTheBlockBeforeTheMoveList) {
    GameBlockContent content;
    content.title = "Club game";
    content.answerTo = "ann@example.org";
    content.moves = ThreeMoves;
    content.moves[4].promotion = 0;
    const ReceivedGame game = findReceivedGame(MoveListBody + "\r\n" + gameBlockText(content));
    EXPECT_EQ(game.kind, ReceivedGameKind::Game);
    EXPECT_TRUE(game.fromBlock);
    EXPECT_EQ(game.moves, ThreeMoves);
    EXPECT_EQ(game.title, "Club game");
    EXPECT_EQ(game.answerTo, "ann@example.org");

    // The same body without the block: the moves still come out, but a move list carries no title
    // or answer address, so both stay unset instead of becoming empty strings.
    const ReceivedGame fromList = findReceivedGame(MoveListBody);
    EXPECT_EQ(fromList.kind, ReceivedGameKind::Game);
    EXPECT_FALSE(fromList.fromBlock);
    EXPECT_EQ(fromList.moves, ThreeMoves);
    EXPECT_FALSE(fromList.title.has_value());
    EXPECT_FALSE(fromList.answerTo.has_value());
}

// findReceivedGame is given no game to compare with, so it must choose from the text alone. Where
// one candidate begins with all the moves of another, the longer one is the game, whichever stands
// first; where they part, the mail is refused as TwoGames.
TEST(ReceivedGame, ChoosesAmongSeveral) {
    auto block = [](std::vector<MailMove> moves) {
        GameBlockContent c;
        c.title = "T";
        c.moves = std::move(moves);
        return gameBlockText(c);
    };
    const std::vector<MailMove> two(ThreeMoves.begin(), ThreeMoves.begin() + 2);
    std::vector<MailMove> otherThree = ThreeMoves;
    // Index 2 is White's second move, b1-c3 in place of g1-f3. Both games keep five half-moves, so
    // neither is the beginning of the other and they part at 2.
    otherThree[2] = mv("b1", "c3");
    std::vector<MailMove> withPromotion = two;
    // No pawn of White's can stand on a7 after two half-moves. The row expects the move all the
    // same, because the text is read here without being played on a board.
    withPromotion.push_back(mv("a7", "a8", 'N'));
    struct Row {
        const char* name;
        std::string text;
        ReceivedGameKind kind;
        std::vector<MailMove> moves;
        // Counted in half-moves from zero, the first one in which the two games differ. It is
        // compared for TwoGames alone; the 0 in the other rows is a filler.
        std::size_t partsAt;
    };
    // Where a block is damaged, its place decides. In the quote, below a whole newer block, it is
    // passed over. In the sender's own text it refuses the mail, although a whole older block is
    // quoted below: taking that one would silently drop the newest move. A list and a block can
    // also complete each other: the list gives b8-c6 as the fourth half-move, and the block gives
    // the N that the list leaves out at a7-a8.
    const std::vector<Row> rows = {
        {"a reply that quotes the older block", block(ThreeMoves) + quoted(block(two), "> "),
         ReceivedGameKind::Game, ThreeMoves, 0},
        {"the older one first", quoted(block(two), "> ") + block(ThreeMoves),
         ReceivedGameKind::Game, ThreeMoves, 0},
        {"two blocks of different games",
         block(otherThree) + quoted(block(ThreeMoves), "> "),
         ReceivedGameKind::TwoGames,
         {},
         2},
        {"two move lists of different games",
         MoveListBody + quoted(" 1. e2-e4, \te7-e5\r\n 2. b1-c3, \r\n", "> "),
         ReceivedGameKind::TwoGames,
         {},
         2},
        {"a reply without the block above an older mail with it",
         " 1. e2-e4, \te7-e5\r\n 2. a7-a8, \r\n" + quoted(block(two), "> "),
         ReceivedGameKind::Game,
         {mv("e2", "e4"), mv("e7", "e5"), mv("a7", "a8")},
         0},
        {"the block keeps its promotions where a longer list goes on",
         " 1. e2-e4, \te7-e5\r\n 2. a7-a8, \tb8-c6\r\n" + quoted(block(withPromotion), "> "),
         ReceivedGameKind::Game,
         {mv("e2", "e4"), mv("e7", "e5"), mv("a7", "a8", 'N'), mv("b8", "c6")},
         0},
        {"a move list of another game beside a block is no game of the mail",
         " 1. d2-d4, \td7-d5\r\n 2. c2-c4, \te7-e6\r\n 3. b1-c3, \r\n" + block(two),
         ReceivedGameKind::Game, two, 0},
        {"a damaged block in the quote is passed over",
         block(ThreeMoves) + quoted(block(two), "> ").replace(20, 1, "x"), ReceivedGameKind::Game,
         ThreeMoves, 0},
        {"a damaged block above a whole older one refuses the mail",
         block(ThreeMoves).replace(30, 1, "x") + quoted(block(two), "> "),
         ReceivedGameKind::DamagedBlock,
         {},
         0},
        {"a cut block", block(ThreeMoves).substr(0, 60), ReceivedGameKind::CutBlock, {}, 0},
        {"a newer block",
         std::string(GameBlockBegin) + "\nV9\n" + GameBlockEnd + "\n",
         ReceivedGameKind::NewerBlock,
         {},
         0},
        {"nothing", "Hello Bob,\r\nno move today.\r\n", ReceivedGameKind::NoGame, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ReceivedGame game = findReceivedGame(row.text);
        EXPECT_EQ(game.kind, row.kind);
        if (row.kind == ReceivedGameKind::Game) {
            EXPECT_EQ(game.moves, row.moves);
        }
        if (row.kind == ReceivedGameKind::TwoGames) {
            EXPECT_EQ(game.partsAt, row.partsAt);
            // one and other are the moves of the two games at partsAt, such as b1-c3 and g1-f3, so
            // they must differ in their squares.
            EXPECT_FALSE(sameSquares(game.one, game.other));
        }
    }
}

// What a reply holds, read as an answer to the game it goes on: the block, list or typed line
// that continues it, damaged blocks passed over where they stand deeper or are trimmed copies,
// and otherwise the refusal that says the most.
TEST(ReceivedGame, ChoosesWhatContinuesTheGame) {
    auto block = [](std::vector<MailMove> moves) {
        GameBlockContent c;
        c.title = "T";
        c.moves = std::move(moves);
        return gameBlockText(c);
    };
    // These names count half-moves, unlike ThreeMoves: three ends with g1-f3, four with b8-c6, and
    // ThreeMoves has f1-c4 as its fifth.
    const std::vector<MailMove> two(ThreeMoves.begin(), ThreeMoves.begin() + 2);
    const std::vector<MailMove> three(ThreeMoves.begin(), ThreeMoves.begin() + 3);
    const std::vector<MailMove> four(ThreeMoves.begin(), ThreeMoves.begin() + 4);
    // The older block as a user trims it in a reply: cut after its M line, or a remark on it.
    const std::string older = block(two);
    // Cutting before the line break leaves a text that does not end its last line. Rows that put
    // something straight after it must therefore add "\r\n" themselves, while quoted() supplies
    // the break where it is used.
    const std::string cutAfterM = older.substr(0, older.find("\r\nS"));
    std::string remark = older;
    // A block writes a move as its two squares without a dash, so the search is for "e7e5", and 4
    // steps past it. The remark then stands inside the M line, with the rest of the block left
    // whole.
    remark.insert(remark.find("e7e5") + 4, " was a good move");
    struct Row {
        const char* name;
        std::string text;
        // The moves already known to the reader, which the mail is expected to go on from; empty
        // for a new game.
        std::vector<MailMove> game;
        ReceivedGameKind kind;
        std::vector<MailMove> moves;
        // How many damaged blocks were skipped to reach the answer. It is compared for the kind
        // Game alone.
        std::size_t passedOver;
    };
    // Some rows turn on the length of the known game. With one half-move known, the quoted block
    // of two would continue it, and still the damaged block above refuses the mail. With four
    // known, the quoted block of five is chosen over the unquoted block of three, which adds
    // nothing. "2. Nf5" cannot be read because no knight reaches f5 after e2-e4 e7-e5. "1. d4 d5"
    // is a game that does not continue the known one, and is reported as such, not refused.
    const std::vector<Row> rows = {
        {"the new block above a quoted block cut after its M line",
         block(three) + quoted(cutAfterM, "> "), two, ReceivedGameKind::Game, three, 1},
        {"the new block above a quoted block with a remark on its M line",
         block(three) + quoted(remark, "> "), two, ReceivedGameKind::Game, three, 1},
        {"a trimmed copy in the sender's own text, which the block extends",
         cutAfterM + "\r\n" + block(three), two, ReceivedGameKind::Game, three, 1},
        {"a damaged block above an older whole one refuses",
         block(three).replace(40, 1, "x") + quoted(block(two), "> "),
         {ThreeMoves[0]},
         ReceivedGameKind::DamagedBlock,
         {},
         0},
        {"a cut block above an older whole one refuses when nothing continues",
         cutAfterM + "\r\n" + quoted(block(two), "> "),
         two,
         ReceivedGameKind::CutBlock,
         {},
         0},
        {"a cut block in the quote of an older mail tells it is older",
         block(two) + quoted(cutAfterM, "> "), two, ReceivedGameKind::Game, two, 1},
        {"of two blocks the one that continues", block(three) + quoted(block(ThreeMoves), "> "),
         four, ReceivedGameKind::Game, ThreeMoves, 0},
        {"a move list never vouches for a damaged block beside it",
         cutAfterM + "\r\n 1. e2-e4, \te7-e5\r\n 2. g1-f3,\r\n",
         two,
         ReceivedGameKind::CutBlock,
         {},
         0},
        {"a typed line under the quote", "2. g1-f3\r\n" + quoted(block(two), "> "), two,
         ReceivedGameKind::Game, three, 0},
        {"a typed line in SAN under a quote the s-nail way, with a damaged block in it",
         "2. Nf3 Nc6\r\n" + quoted(remark, "> "), two, ReceivedGameKind::Game, four, 1},
        {"a typed line goes on from the quoted block for a new game",
         "2... Nc6\r\n" + quoted(block(three), "> "),
         {},
         ReceivedGameKind::Game,
         four,
         0},
        {"a typed line that does not read names itself",
         "2. Nf5\r\n" + quoted(block(two), "> "),
         two,
         ReceivedGameKind::UnreadMoveLine,
         {},
         0},
        {"a typed list from the first move of another game",
         "1. d4 d5\r\n",
         two,
         ReceivedGameKind::Game,
         {mv("d2", "d4"), mv("d7", "d5")},
         0},
        {"an older mail is still the game, not continuing", block(two), two, ReceivedGameKind::Game,
         two, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MailGames games;
        // Reading and choosing are separate steps: addMailGames collects what the text holds, and
        // chooseReceivedGame then weighs it against the known game.
        addMailGames(games, row.text, 0);
        const ReceivedGame game = chooseReceivedGame(games, row.game);
        EXPECT_EQ(game.kind, row.kind);
        if (row.kind == ReceivedGameKind::Game) {
            EXPECT_EQ(game.moves, row.moves);
            // An answer continues the game when it is strictly longer and begins with the same
            // moves. The sizes are compared first for safety too: this form of std::equal reads as
            // many moves from game.moves as row.game has, and would run past the end of a shorter
            // one. For the older mail 2 > 2 is false; for a new game any move at all continues it.
            EXPECT_EQ(game.continues, game.moves.size() > row.game.size() &&
                                          std::equal(row.game.begin(), row.game.end(),
                                                     game.moves.begin(), sameSquares));
            EXPECT_EQ(game.passedOver.size(), row.passedOver);
        }
    }
}

// Three texts go into one MailGames, as the parts of a single mail would, to check that a damaged
// block can be told by its number, its quote depth and the part it came in.
TEST(ReceivedGame, NamesTheBlockThatRefusesTheMail) {
    GameBlockContent content;
    content.moves = ThreeMoves;
    const std::string good = gameBlockText(content);
    std::string sum = good;
    // The first character after the S is exchanged for a digit that is certain to differ: '0'
    // becomes '1', and anything else becomes '0'. Writing a fixed digit would leave the block
    // whole whenever it already stood there.
    sum.replace(sum.find("\r\nS") + 3, 1, sum[sum.find("\r\nS") + 3] == '0' ? "1" : "0");
    std::string letters = good;
    // Takes out the whole version line, four characters with its line break, which makes this the
    // block expected as Unreadable below.
    letters.erase(letters.find("V1\r\n"), 4);
    MailGames games;
    addMailGames(games, good, 0);
    addMailGames(games, "> " + letters, 1);
    addMailGames(games, quoted(sum, ">> "), 0);
    // An ASSERT, since the checks after it index both entries and must not run on a shorter
    // vector.
    ASSERT_EQ(games.damaged.size(), 2u);
    EXPECT_EQ(games.blockCount, 3u);
    EXPECT_EQ(games.damaged[0].place.block, 2u);
    EXPECT_EQ(games.damaged[0].place.attached, 1);
    EXPECT_EQ(games.damaged[0].damage, GameBlockDamage::Unreadable);
    EXPECT_EQ(games.damaged[1].place.block, 3u);
    EXPECT_EQ(games.damaged[1].place.quoteDepth, 2);
    EXPECT_EQ(games.damaged[1].damage, GameBlockDamage::Checksum);

    // Nothing continues a game that has all the moves, and both damaged blocks stand deeper
    // than the whole one: an older mail.
    ReceivedGame older = chooseReceivedGame(games, ThreeMoves);
    // The whole block has the same five moves as the known game, so it is accepted as that game
    // but adds nothing to it.
    EXPECT_EQ(older.kind, ReceivedGameKind::Game);
    EXPECT_FALSE(older.continues);
    EXPECT_EQ(older.passedOver.size(), 2u);
}

}  // namespace
}  // namespace varnel
