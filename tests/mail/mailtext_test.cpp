/*
 * Fixes the text in which a mail shows a game: the twelve-line picture drawn by OutputBoard and
 * the move list written by OutputMoveList. The board tests set up a CoreBoard by moves, by placed
 * pieces or by lifting one, draw the picture and compare it with expected lines. Several of them
 * also copy the board's state before drawing and compare it afterwards, so drawing is held to
 * change nothing. The recorded view changes are cleared after the set-up, so that anything found
 * there later comes from the drawing. Expected pictures show White's side for both orientations of
 * the board.
 */
#include "mail/mailtext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "boardfixture.h"
#include "core/gameboard.h"
#include "core/moveinput.h"
#include "core/position.h"
#include "core/types.h"
#include "recordfixture.h"

namespace varnel {

// Failed comparisons show pieces and positions as text instead of as raw bytes.
inline void PrintTo(const Piece& p, std::ostream* out) {
    *out << '"' << p.text() << '"';
}

// GoogleTest finds this function by the namespace of its argument, so it has to stand in varnel
// beside Position; in the unnamed namespace below it would not belong to the type's own scope.
inline void PrintTo(const Position& p, std::ostream* out) {
    *out << testing::lettersOf(p) << (p.sideToMove == Side::White ? " W" : " B") << " orientation "
         << p.orientation.fileValue() << (p.turned ? " turned" : "");
}

namespace {

using testing::CoreBoard;

// The lines joined with CR LF after each, as a mail carries them.
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// The reverse of crlfLines: "a\r\nb\r\n" gives "a" and "b", and an empty text gives no lines. A
// last line without its CR LF is not returned but fails the check at the end, so a picture with an
// unfinished line is noticed.
std::vector<std::string> splitCrlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line break";
    return lines;
}

const std::vector<std::string> InitialPicture = {
    "     a b c d e f g h",     "   +-----------------+",   " 8 | r n b q k b n r | 8",
    " 7 | p p p p p p p p | 7", " 6 | - = - = - = - = | 6", " 5 | = - = - = - = - | 5",
    " 4 | - = - = - = - = | 4", " 3 | = - = - = - = - | 3", " 2 | P P P P P P P P | 2",
    " 1 | R N B Q K B N R | 1", "   +-----------------+",   "     a b c d e f g h",
};

// A half-move as the mouse makes it, by cells in the normal orientation.
using CellMove = std::pair<int, int>;

// Cells are counted from a8 as 0, row by row, to h1 as 63, so an index is (8 - rank) * 8 + file
// with a as file 0. The move e2-e4 is {52, 36}, from 6 * 8 + 4 and 4 * 8 + 4.
struct PictureCase {
    const char* name;
    std::vector<CellMove> moves;
    std::vector<std::string> picture;
};

const PictureCase PictureCases[] = {
    {"initial position", {}, InitialPicture},
    {"after e2-e4",
     {{52, 36}},
     {
         "     a b c d e f g h",
         "   +-----------------+",
         " 8 | r n b q k b n r | 8",
         " 7 | p p p p p p p p | 7",
         " 6 | - = - = - = - = | 6",
         " 5 | = - = - = - = - | 5",
         " 4 | - = - = P = - = | 4",
         " 3 | = - = - = - = - | 3",
         " 2 | P P P P - P P P | 2",
         " 1 | R N B Q K B N R | 1",
         "   +-----------------+",
         "     a b c d e f g h",
     }},
    {"after e2-e4 e7-e5 g1-f3 b8-c6, knights off their dark and light squares",
     {{52, 36}, {12, 28}, {62, 45}, {1, 18}},
     {
         "     a b c d e f g h",
         "   +-----------------+",
         " 8 | r = b q k b n r | 8",
         " 7 | p p p p = p p p | 7",
         " 6 | - = n = - = - = | 6",
         " 5 | = - = - p - = - | 5",
         " 4 | - = - = P = - = | 4",
         " 3 | = - = - = N = - | 3",
         " 2 | P P P P - P P P | 2",
         " 1 | R N B Q K B = R | 1",
         "   +-----------------+",
         "     a b c d e f g h",
     }},
};

// Plays the moves through the board's own rules of play, so they must be legal and in turn. On a
// flipped board e2 is cell 63 - 52 = 11. A refused move ends this helper but not the test that
// called it, which then fails on the picture as well.
void play(CoreBoard& b, const std::vector<CellMove>& moves, bool flipped) {
    for (const auto& [from, to] : moves) {
        // Turning the board takes each piece to cell 63 - index.
        ASSERT_TRUE(b.play(flipped ? 63 - from : from, flipped ? 63 - to : to));
    }
}

// What every cell of the board shows, by index.
std::vector<std::string> picturesOf(const GameBoard& board) {
    std::vector<std::string> out;
    for (int i = 0; i < CellIndexCount; ++i) {
        if (const auto cell = Cell::fromIndex(i)) {
            out.push_back(board.picture(*cell).text());
        }
    }
    return out;
}

TEST(OutputBoard, DrawsThePositionFromWhitesSide) {
    for (const auto& row : PictureCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        play(b, row.moves, false);
        // The flag is read after the moves, as the set-up may have changed it. What counts is that
        // drawing leaves it as found, whichever value it has.
        const bool dirtyBefore = b.board.dirty();
        const Position before = b.position();
        b.view.changes.clear();

        const std::string text = OutputBoard(b.board.position());

        EXPECT_EQ(text, crlfLines(row.picture));
        EXPECT_EQ(b.position(), before);
        EXPECT_EQ(b.board.dirty(), dirtyBefore);
        // The normal orientation is drawn as it stands: nothing is turned or shown.
        EXPECT_TRUE(b.view.changes.empty());
        EXPECT_TRUE(b.errors.reports.empty());
    }
}

TEST(OutputBoard, FlippedBoardGivesTheSamePictureAndChangesNothing) {
    for (const auto& row : PictureCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b(true);
        play(b, row.moves, true);
        // As after opening a flipped game: unchanged.
        b.board.setDirty(false);
        const Position before = b.position();
        const auto picturesBefore = picturesOf(b.board);
        const bool switchBefore = b.board.switchOffered();
        b.view.changes.clear();

        const std::string text = OutputBoard(b.board.position());

        // The same expected lines serve as for the normal orientation, although the pieces stand
        // on mirrored cells here: the picture has to be turned back for White's side while the
        // board itself stays flipped.
        EXPECT_EQ(text, crlfLines(row.picture));
        // The picture is drawn from the position as it stands: the board is as it was, labels
        // and all, the game still unchanged, and the window told nothing.
        EXPECT_EQ(b.position(), before);
        EXPECT_TRUE(b.position().orientation.isFlipped());
        EXPECT_TRUE(b.position().turned);
        EXPECT_EQ(picturesOf(b.board), picturesBefore);
        EXPECT_EQ(b.board.switchOffered(), switchBefore);
        EXPECT_FALSE(b.board.dirty());
        EXPECT_TRUE(b.view.changes.empty());
        EXPECT_TRUE(b.errors.reports.empty());
    }
}

TEST(OutputBoard, APieceInTheHandOfAFlippedBoardStaysInTheHand) {
    CoreBoard b(true);
    // Lifted and released off the board: the king's pawn is in the hand.
    glbMouseDown(b.board, b.cell("e2").index());
    // The hold is read through the optional further down, so the test cannot go on without a piece
    // in the hand.
    ASSERT_TRUE(b.board.hold());
    b.view.changes.clear();
    std::vector<std::string> picture = InitialPicture;
    picture[8] = " 2 | P P P P - P P P | 2";  // as in the normal orientation: its square empty

    EXPECT_EQ(OutputBoard(b.board.position()), crlfLines(picture));

    // Checked again after drawing: the pawn must neither have been put back on e2 nor have been
    // played, so it is still White's turn.
    ASSERT_TRUE(b.board.hold());
    EXPECT_EQ(b.board.hold()->from, b.cell("e2"));
    EXPECT_TRUE(b.at("e2").isEmpty());
    EXPECT_EQ(b.position().sideToMove, Side::White);
    EXPECT_TRUE(b.view.changes.empty());
    EXPECT_TRUE(b.errors.reports.empty());
}

TEST(OutputBoard, PictureHasTwelveLinesInFixedColumns) {
    CoreBoard b;
    const auto lines = splitCrlf(OutputBoard(b.board.position()));
    ASSERT_EQ(lines.size(), 12U);
    // The letters start at column 5 and take 8 + 7 characters, which makes 20. The frame has 3
    // blanks, 2 plus signs and 17 dashes, which makes 22. A rank line has 5 characters before its
    // squares, 15 for them and 4 after, which makes 24.
    EXPECT_EQ(lines.front().size(), 20U);
    EXPECT_EQ(lines[1].size(), 22U);
    for (std::size_t r = 2; r < 10; ++r) {
        SCOPED_TRACE(lines[r]);
        ASSERT_EQ(lines[r].size(), 24U);
        // The bars stand under the plus signs of the frame.
        EXPECT_EQ(lines[r][3], '|');
        EXPECT_EQ(lines[1][3], '+');
        EXPECT_EQ(lines[r][21], '|');
        EXPECT_EQ(lines[1][21], '+');
        // Each file letter stands above the first character of its square.
        for (std::size_t f = 0; f < 8; ++f) {
            // File f stands at column 5 + 2 * f, from 5 for a to 19 for h. The blank after h is at
            // column 20, just before the bar at 21.
            EXPECT_EQ(lines[0][5 + 2 * f], static_cast<char>('a' + f));
            EXPECT_NE(lines[r][5 + 2 * f], ' ');
            EXPECT_EQ(lines[r][6 + 2 * f], ' ');
        }
    }
}

struct EmptySquareCase {
    const char* name;
    std::vector<std::pair<int, std::string>> pieces;  // what stands on the board
    std::vector<std::string> rankLines;               // the eight rank lines
};

// A square is light when its row and column, both counted from 0 at a8, have an even sum. The
// pieces on cells 0 and 63 cover two light corners, and those on 7 and 56 cover two dark ones. The
// rest of the pattern must not shift around them.
const EmptySquareCase EmptySquareCases[] = {
    {"empty board",
     {},
     {" 8 | - = - = - = - = | 8", " 7 | = - = - = - = - | 7", " 6 | - = - = - = - = | 6",
      " 5 | = - = - = - = - | 5", " 4 | - = - = - = - = | 4", " 3 | = - = - = - = - | 3",
      " 2 | - = - = - = - = | 2", " 1 | = - = - = - = - | 1"}},
    {"two kings on the corners a8 and h1",
     {{0, "k"}, {63, "K"}},
     {" 8 | k = - = - = - = | 8", " 7 | = - = - = - = - | 7", " 6 | - = - = - = - = | 6",
      " 5 | = - = - = - = - | 5", " 4 | - = - = - = - = | 4", " 3 | = - = - = - = - | 3",
      " 2 | - = - = - = - = | 2", " 1 | = - = - = - = K | 1"}},
    {"a queen on h8 and a rook on a1, the dark corners",
     {{7, "Q"}, {56, "r"}},
     {" 8 | - = - = - = - Q | 8", " 7 | = - = - = - = - | 7", " 6 | - = - = - = - = | 6",
      " 5 | = - = - = - = - | 5", " 4 | - = - = - = - = | 4", " 3 | = - = - = - = - | 3",
      " 2 | - = - = - = - = | 2", " 1 | r - = - = - = - | 1"}},
};

TEST(OutputBoard, EmptySquareGlyphDependsOnTheCellAlone) {
    for (const auto& row : EmptySquareCases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        // Whatever stood there before is gone: only the index decides the glyph.
        b.clearSquares();
        for (const auto& [cell, letter] : row.pieces) {
            b.put(Cell::square(cell), letter);
        }
        const auto lines = splitCrlf(OutputBoard(b.board.position()));
        ASSERT_EQ(lines.size(), 12U);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 10), row.rankLines);
    }
}

TEST(OutputBoard, TheHandAndTheSpareCellNeverAppear) {
    struct Case {
        const char* name;
        std::string hold;  // the square whose piece is in the hand, or ""
        std::string spare;
        std::string rankOne;  // the line of rank 1
    };
    const Case cases[] = {
        {"both empty", "", "", " 1 | R N B Q K B N R | 1"},
        {"the queen in the hand: her square shows empty", "d1", "", " 1 | R N B - K B N R | 1"},
        {"a knight on the spare cell", "", "n", " 1 | R N B Q K B N R | 1"},
        {"both holding pieces", "g1", "P", " 1 | R N B Q K B = R | 1"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CoreBoard b;
        // An empty text leaves the spare cell empty. The cell is filled before the piece is
        // lifted, so both are in place when the state is copied.
        b.put("spare", row.spare);
        if (!row.hold.empty()) {
            glbMouseDown(b.board, b.cell(row.hold).index());
            ASSERT_TRUE(b.board.hold());
        }
        // Copied after lifting, so the comparison below covers the drawing alone and not the mouse
        // press that set up the case.
        const Position before = b.position();

        const auto lines = splitCrlf(OutputBoard(b.board.position()));

        ASSERT_EQ(lines.size(), 12U);
        EXPECT_EQ(lines[9], row.rankOne);
        // With rank 1 checked on its own, the other eleven lines must equal those of the initial
        // picture. A piece from the hand or the spare cell that turned up elsewhere would be
        // caught here.
        std::vector<std::string> others = lines;
        others.erase(others.begin() + 9);
        std::vector<std::string> initialOthers = InitialPicture;
        initialOthers.erase(initialOthers.begin() + 9);
        EXPECT_EQ(others, initialOthers);
        // Both stay as they were: the picture takes nothing out of the hand or off the cell.
        EXPECT_EQ(b.position(), before);
        EXPECT_EQ(b.board.hold().has_value(), !row.hold.empty());
        EXPECT_EQ(b.position().spare, Piece::fromText(row.spare));
    }
}

TEST(OutputMoveList, BlankLineListAndBlankLine) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string text;
    };
    // The text is a CR LF, then each line with its own CR LF, then one more CR LF. Without moves
    // just the two outer ones remain. A line that is empty still gets its line end, and blanks at
    // either end of a line are kept.
    const Case cases[] = {
        {"no moves: two line breaks", {}, "\r\n\r\n"},
        {"White has moved", {" 1. e2-e4, \t"}, "\r\n 1. e2-e4, \t\r\n\r\n"},
        {"three lines",
         {" 1. e2-e4, \te7-e5", " 2. g1-f3, \tb8-c6", " 3. f1-b5, \t"},
         "\r\n 1. e2-e4, \te7-e5\r\n 2. g1-f3, \tb8-c6\r\n 3. f1-b5, \t\r\n\r\n"},
        {"lines copied as they stand", {"", "  odd text "}, "\r\n\r\n  odd text \r\n\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OutputMoveList(row.lines), row.text);
    }
}

TEST(OutputMoveList, CopiesTheLinesTheHistoryDrew) {
    testing::TestGame t;
    // Three half-moves leave the second line open: it ends in the blank and tab after White's
    // move, and these must reach the mail unchanged.
    t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}});
    const std::string expected = "\r\n 1. e2-e4, \te7-e5\r\n 2. g1-f3, \t\r\n\r\n";
    EXPECT_EQ(OutputMoveList(t.game.history.lines()), expected);
    // The lines the list was given must yield the same text as those kept by the history, so the
    // two cannot drift apart unnoticed.
    EXPECT_EQ(OutputMoveList(t.list.lines), expected);
}

}  // namespace
}  // namespace varnel
