// Moves typed into a reply by hand, read against the game they go on.
#include "mail/typedmoves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"

namespace varnel {
namespace {

// Squares are named from the normal orientation and stored as cell indexes. Both names must be
// real squares, since the lookup's result is used without a check. A promotion of 0 means the move
// has none.
MailMove mv(const char* from, const char* to, char promotion = 0) {
    return {cellOfSquareName(from, Orientation::normal())->index(),
            cellOfSquareName(to, Orientation::normal())->index(), promotion};
}

// One full move is two half-moves, so a list that goes on from here starts at "2." with index 2.
const std::vector<MailMove> OneMove = {mv("e2", "e4"), mv("e7", "e5")};

TEST(TypedMoves, FindsTheListsAPersonTypes) {
    struct Row {
        const char* name;
        std::string text;
        // Zero-based index of the list's first half-move: twice the move number less one, plus one
        // for Black. So "2." gives 2, "2..." gives 3 and "7." gives 12.
        std::size_t first;
        // Words stay as typed, check and judgement signs included, but without the comma between
        // two halves. A result or a remark is left out.
        std::vector<std::string> words;
        int depth;
    };
    const std::vector<Row> rows = {
        {"White's and Black's half in coordinates", "2. g1-f3, b8-c6\n", 2, {"g1-f3", "b8-c6"}, 0},
        {"Black's half alone", "Fine.\n2... b8-c6\n", 3, {"b8-c6"}, 0},
        {"SAN from the first move",
         "1. e4 e5 2. Nf3 Nc6 3.Bb5 a6\n",
         0,
         {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"},
         0},
        {"numbers written on", "2.Nf3 2...Nc6\n", 2, {"Nf3", "Nc6"}, 0},
        {"onto the next line", "2. Nf3 Nc6\n3. Bb5\n", 2, {"Nf3", "Nc6", "Bb5"}, 0},
        {"signs and a result", "2. Nf3+! Nc6?? 1-0\n", 2, {"Nf3+!", "Nc6??"}, 0},
        {"a remark after the move", "2. Nf3 is my move\n", 2, {"Nf3"}, 0},
        {"a number out of turn ends it", "2. Nf3 Nc6 4. Bb5\n", 2, {"Nf3", "Nc6"}, 0},
        {"White's half needs its number", "2. Nf3 Nc6 Bb5\n", 2, {"Nf3", "Nc6"}, 0},
        {"quoted", "> > 2. Nf3\n", 2, {"Nf3"}, 2},
        {"castling and a promotion", "7. O-O e1=Q+\n", 12, {"O-O", "e1=Q+"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Exactly one list is asserted before lists[0] is read. A failed assertion leaves the
        // whole test, so later rows do not run.
        const std::vector<TypedMoveList> lists = findTypedMoveLists(row.text);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].first, row.first);
        EXPECT_EQ(lists[0].words, row.words);
        EXPECT_EQ(lists[0].quoteDepth, row.depth);
    }
    // A number counts only when it opens the line and a move follows it.
    for (const char* none :
         {"1. Introduction\n", "I think 2. Nf3 is good\n", "2.5 pawns\n", "12. \n", "", "1.\n"}) {
        SCOPED_TRACE(none);
        EXPECT_TRUE(findTypedMoveLists(none).empty());
    }
}

TEST(TypedMoves, ReadsAListAgainstTheGame) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<MailMove> game;
        // The whole game after reading, with the moves already played in front, not just the typed
        // ones.
        std::vector<MailMove> moves;  // empty: not read
        std::string problem;
    };
    const std::vector<MailMove> withKnight = {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3")};
    // Typed moves may overlap the game if they agree with it: "2. Nf3 Nc6" starts at index 2, so
    // against three half-moves Nf3 is matched and only Nc6 is added. Coordinates are taken without
    // a chess check, as a7-a8=N shows right after 1. e4 e5, while SAN needs a position chess can
    // reach.
    const std::vector<Row> rows = {
        {"coordinates go on",
         "2. g1-f3, b8-c6",
         OneMove,
         {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"), mv("b8", "c6")},
         ""},
        {"Black's half goes on",
         "2... b8-c6",
         withKnight,
         {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"), mv("b8", "c6")},
         ""},
        {"SAN on the game's position",
         "2. Nf3 Nc6",
         OneMove,
         {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"), mv("b8", "c6")},
         ""},
        {"SAN after coordinates",
         "2. g1-f3 Nc6",
         OneMove,
         {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"), mv("b8", "c6")},
         ""},
        {"a list that repeats the game's last half-move",
         "2. Nf3 Nc6",
         withKnight,
         {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"), mv("b8", "c6")},
         ""},
        {"a promotion in coordinates",
         "2. a7-a8=N",
         OneMove,
         {mv("e2", "e4"), mv("e7", "e5"), mv("a7", "a8", 'N')},
         ""},
        {"a move that is not legal", "2. Nf5", OneMove, {}, "2. Nf5 is not a legal move here"},
        {"a list beyond the game",
         "5. Nf3",
         OneMove,
         {},
         "it starts at move 5, White, but the game has only 2 half-moves"},
        {"a list that differs from the game",
         "2. Nc3",
         withKnight,
         {},
         "at move 2, White the game has g1-f3 and the line has b1-c3"},
        {"SAN after a move chess does not know",
         "2... Nc6",
         {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "g8")},
         {},
         "2... Nc6 cannot be read as chess: the game is no chess game from move 2, White on"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<TypedMoveList> lists = findTypedMoveLists(row.text);
        ASSERT_EQ(lists.size(), 1u);
        const TypedMovesReading reading = readTypedMoves(lists[0], row.game);
        // Empty can stand for a refusal because an accepted reading holds at least the game's own
        // moves.
        if (row.moves.empty()) {
            EXPECT_FALSE(reading.moves);
            EXPECT_EQ(reading.problem, row.problem);
        } else {
            ASSERT_TRUE(reading.moves) << reading.problem;
            EXPECT_EQ(*reading.moves, row.moves);
        }
    }
}

TEST(TypedMoves, ShowsTheLineWithoutDirectionMarksAndCutShort) {
    const std::vector<TypedMoveList> lists =
        findTypedMoveLists("2. Nf3 \xe2\x80\xae" + std::string(100, 'x') + "\n");
    ASSERT_EQ(lists.size(), 1u);
    // The direction mark is dropped before the cut and takes no room: "2. Nf3 " is 7 characters,
    // and 73 more make 80, with the dots added after them.
    EXPECT_EQ(lists[0].line, "2. Nf3 " + std::string(73, 'x') + "...");
}

}  // namespace
}  // namespace varnel
