/*
 * Feeds PGN text through PgnReader and importPgnGame and checks the records, title, date and
 * problem text that come back. The round-trip test plays a game on a board, writes it with pgnText
 * and imports it again, so the board's own records are the expected values; the other tests start
 * from literal PGN. Imports go through imported(), and the orientation passed there must match the
 * one the compared records were made with, because records name cells by index. A refused game
 * shows itself by a non-empty problem.
 */
#include "record/pgnimport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/pgnwriter.h"
#include "recordfixture.h"
#include "sangame.h"
#include "stringsource.h"

namespace varnel {
namespace {

using testing::TestGame;

// EXPECT is used because an ASSERT cannot stand in a function that returns a value. If no game is
// found the test is marked failed but still goes on with the game object as it is.
PgnGame firstGameOf(const std::string& text) {
    testing::StringSource source(text);
    PgnReader reader(source);
    PgnGame game;
    EXPECT_TRUE(reader.next(game));
    return game;
}

PgnImport imported(const std::string& text, Orientation o = Orientation::normal()) {
    return importPgnGame(firstGameOf(text), o);
}

// Record 0 holds no move, so the comparison begins at 1. The ASSERT leaves only this helper: after
// a mismatch in size the caller's loop still goes on to its next game.
void expectSameMoves(const std::vector<MoveRecord>& actual,
                     const std::vector<MoveRecord>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t n = 1; n < actual.size(); ++n) {
        SCOPED_TRACE("record " + std::to_string(n));
        testing::expectHalf(actual[n].Half[0], expected[n].Half[0]);
        testing::expectHalf(actual[n].Half[1], expected[n].Half[1]);
    }
}

// Only addresses are stored, so this array does not depend on the move lists having been
// constructed before it.
const std::vector<std::string>* const Games[] = {&testing::ScholarsMate, &testing::QuickStalemate,
                                                 &testing::EverySpecialMove,
                                                 &testing::BlackSpecialMoves};

// A game played on the board, written as PGN and imported again, has the very records the board
// recorded: cells, pieces, captures, promotions and move texts.
TEST(PgnImport, exportThenImportGivesTheSameRecords) {
    for (const auto* moves : Games) {
        for (const Orientation o : {Orientation::normal(), Orientation::flipped()}) {
            SCOPED_TRACE(moves->front() + std::string(o.isFlipped() ? ", flipped" : ""));
            TestGame game;
            // The board must be turned before the first move, so that the recorded cells are those
            // of a turned board.
            if (o.isFlipped()) {
                game.turn();
            }
            testing::playSan(game, *moves);
            const std::vector<MoveRecord>& records = game.game.history.records();
            PgnTags tags;
            tags.event = "Round trip";
            // The orientation is needed twice: here to read squares out of the cell indices, and
            // in the import to turn squares back into the same indices.
            const std::string text = pgnText(tags, readAsChess(records, o));
            const PgnImport back = imported(text, o);
            EXPECT_EQ(back.problem, "");
            EXPECT_EQ(back.title, "Round trip");
            expectSameMoves(back.records, records);
        }
    }
}

TEST(PgnImport, titleAndDateFromTheTags) {
    // A question mark alone counts as unknown even with double quotes or a control character
    // around it, while "? open" is kept as a title. A date with any part unknown gives no date.
    const struct {
        const char* name;
        const char* tags;
        const char* title;
        const char* date;
    } rows[] = {
        {"a plain event", "[Event \"Club game\"][Date \"2024.03.17\"]", "Club game", "2024.03.17"},
        {"an unknown event and date", "[Event \"?\"][Date \"????.??.??\"]", "", ""},
        {"a date with unknown day", "[Event \"x\"][Date \"2024.03.??\"]", "x", ""},
        {"double quotes dropped", "[Event \"The \\\"big\\\" one\"]", "The big one", ""},
        {"an unknown event in double quotes", "[Event \"\\\"?\\\"\"]", "", ""},
        {"an unknown event behind a control character", "[Event \"\x01?\"]", "", ""},
        {"a question mark beside other text", "[Event \"? open\"]", "? open", ""},
        {"no tags at all", "", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PgnImport game = imported(std::string(row.tags) + "\n1. e4 *");
        EXPECT_EQ(game.problem, "");
        EXPECT_EQ(game.title, row.title);
        EXPECT_EQ(game.date, row.date);
        // One move makes two records, the empty record 0 and the move's own.
        ASSERT_EQ(game.records.size(), 2u);
        EXPECT_EQ(game.records[1].Half[0].MoveText, "e2-e4");
    }
}

TEST(PgnImport, refusalsNameTheMoveAndItsNumber) {
    // White's half-move is named "2." and Black's "2...". Two rows need a look at the board: 3.
    // Nd2 can be played from b1 and from f3, and 4. exd6 is legal chess, but a4 and d5 are two
    // double steps in a row, which ends the en-passant right under the move rules.
    const struct {
        const char* name;
        const char* text;
        const char* problem;
    } rows[] = {
        {"an illegal move", "1. e4 e5 2. Ke3 *", "2. Ke3 is not a legal move here"},
        {"Black's illegal move", "1. e4 e5 2. Nf3 Ke6 *", "2... Ke6 is not a legal move here"},
        {"no move at all", "1. e4 xyz *", "1... xyz is not a move"},
        {"a move that could be two", "1. Nf3 Nf6 2. d3 d6 3. Nd2 *",
         "3. Nd2 could be more than one move"},
        {"a promotion without its piece", "1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. bxa8 *",
         "5. bxa8 names no piece for the promotion"},
        {"a move the move rules refuse", "1. e4 a6 2. e5 h6 3. a4 d5 4. exd6 *",
         "4. exd6 is refused by Varnel's move rules"},
        {"a start of its own", "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 *",
         "the game starts from a position of its own (a FEN tag); a Varnel game always starts "
         "from the starting position"},
        {"SetUp without its FEN", "[SetUp \"1\"]\n\n1. e4 *",
         "the game starts from a position of its own (a FEN tag); a Varnel game always starts "
         "from the starting position"},
        {"another kind of chess", "[Variant \"Chess960\"]\n\n1. e4 *",
         "the game is of another kind of chess (Variant \"Chess960\"); Varnel plays standard "
         "chess only"},
        {"a truncated file", "[Event \"x\"]\n\n1. e4 e5 2. Nf",
         "the file ends before the game's result (after 2. Nf)"},
        {"control characters for a move", "1. e4 \x01\x02 *", "1... \\x01\\x02 is not a move"},
        {"a cut file that ends in a control character", "[Event \"x\"]\n\n1. e4 e\x7F",
         "the file ends before the game's result (after 1... e\\x7F)"},
        {"a variant named with control characters", "[Variant \"Atomic\x1B[2J\"]\n\n1. e4 *",
         "the game is of another kind of chess (Variant \"Atomic\\x1B[2J\"); Varnel plays standard "
         "chess only"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PgnImport game = imported(row.text);
        EXPECT_EQ(game.problem, row.problem);
        // Only the empty record 0 is left, even where sound moves came before the refused one, as
        // e4 and e5 before 2. Ke3.
        EXPECT_EQ(game.records.size(), 1u);  // nothing is handed on
        EXPECT_EQ(game.title, "");
    }
}

// What counts is the position in the FEN tag, not that the tag is there.
TEST(PgnImport, theStartingPositionGivenAsFenIsNoStartOfItsOwn) {
    const PgnImport game = imported(
        "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n\n"
        "1. e4 *");
    EXPECT_EQ(game.problem, "");
    EXPECT_EQ(game.records.size(), 2u);
}

TEST(PgnImport, aPromotionTakesThePieceNamed) {
    for (const Orientation o : {Orientation::normal(), Orientation::flipped()}) {
        const PgnImport game =
            imported("1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. bxa8=N *", o);
        ASSERT_EQ(game.problem, "");
        ASSERT_EQ(game.records.size(), 6u);
        // The promotion letter is in White's upper case and the taken rook in Black's lower case.
        // Neither these nor the square names in the move text change on a flipped board.
        EXPECT_EQ(game.records[5].Half[0].Promotion, "N");
        EXPECT_EQ(game.records[5].Half[0].TakenPiece, "r");
        EXPECT_EQ(game.records[5].Half[0].MoveText, "b7-a8");
    }
}

}  // namespace
}  // namespace varnel
