#include "mail/mailtext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/gamecore.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"
#include "core/types.h"
#include "record/game.h"
#include "recordingview.h"

namespace varnel {
namespace {

using testing::RecordingView;

// The lines joined with CR LF after each, as a mail carries them.
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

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
using CellMove = std::pair<std::int16_t, std::int16_t>;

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

void play(GameCore& g, const std::vector<CellMove>& moves, bool flipped) {
    for (const auto& [from, to] : moves) {
        // Turning the board takes each piece to cell 63 - index.
        glbMouseDown(g, static_cast<std::int16_t>(flipped ? 63 - from : from));
        glbDragDrop(g, static_cast<std::int16_t>(flipped ? 63 - to : to));
    }
}

TEST(OutputBoard, DrawsThePositionFromWhitesSide) {
    for (const auto& row : PictureCases) {
        SCOPED_TRACE(row.name);
        RecordingView view;
        GameCore g(view);
        new_board(g);
        play(g, row.moves, false);
        ASSERT_EQ(g.SideToMove, static_cast<std::int16_t>(row.moves.size() % 2));
        const std::int16_t dirtyBefore = g.GameDirty;
        view.clearCalls();

        const std::string text = OutputBoard(g);

        EXPECT_EQ(text, crlfLines(row.picture));
        EXPECT_EQ(g.FlippedForOutput, FalseValue);
        EXPECT_EQ(g.BoardFlipped, 0);
        EXPECT_EQ(g.GameDirty, dirtyBefore);
        // The normal orientation is drawn as it stands: nothing is turned or shown.
        EXPECT_TRUE(view.callsStartingWith("showPiece").empty());
        EXPECT_TRUE(view.callsStartingWith("setFileLabel").empty());
        EXPECT_TRUE(view.errors.empty());
    }
}

TEST(OutputBoard, FlippedBoardGivesTheSamePictureAndIsMarkedChanged) {
    for (const auto& row : PictureCases) {
        SCOPED_TRACE(row.name);
        RecordingView view;
        GameCore g(view);
        new_board(g);
        SwitchSides(g);
        play(g, row.moves, true);
        ASSERT_EQ(g.SideToMove, static_cast<std::int16_t>(row.moves.size() % 2));
        // As after opening a flipped game: unchanged.
        g.GameDirty = FalseValue;
        const Cells before = g.Cells;
        const std::string fileLabelBefore = view.fileLabel;
        const auto rankLabelsBefore = view.rankLabels;

        const std::string text = OutputBoard(g);

        EXPECT_EQ(text, crlfLines(row.picture));
        EXPECT_EQ(g.FlippedForOutput, TrueValue);
        EXPECT_EQ(g.BoardFlipped, 1);
        EXPECT_EQ(g.GameDirty, TrueValue);
        for (int i = 0; i < SquareCount; ++i) {
            EXPECT_EQ(g.Cells[static_cast<std::size_t>(i)].Piece,
                      before[static_cast<std::size_t>(i)].Piece)
                << "cell " << i;
            EXPECT_EQ(view.shown[static_cast<std::size_t>(i)],
                      before[static_cast<std::size_t>(i)].Piece)
                << "square " << i;
        }
        EXPECT_EQ(view.fileLabel, fileLabelBefore);
        EXPECT_EQ(view.rankLabels, rankLabelsBefore);
        EXPECT_TRUE(view.errors.empty());
    }
}

TEST(OutputBoard, PictureHasTwelveLinesInFixedColumns) {
    RecordingView view;
    GameCore g(view);
    new_board(g);
    const auto lines = splitCrlf(OutputBoard(g));
    ASSERT_EQ(lines.size(), 12U);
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
        RecordingView view;
        GameCore g(view);
        new_board(g);
        // Whatever stood there before is gone: only the index decides the glyph.
        for (int i = 0; i < SquareCount; ++i) {
            g.Cells[static_cast<std::size_t>(i)].Piece.clear();
        }
        for (const auto& [cell, letter] : row.pieces) {
            g.Cells[static_cast<std::size_t>(cell)].Piece = letter;
        }
        const auto lines = splitCrlf(OutputBoard(g));
        ASSERT_EQ(lines.size(), 12U);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 10), row.rankLines);
    }
}

TEST(OutputBoard, HoldCellAndSpareCellNeverAppear) {
    struct Case {
        const char* name;
        std::string hold;
        std::string spare;
    };
    const Case cases[] = {
        {"both empty", "", ""},
        {"a queen in the hand", "Q", ""},
        {"a knight on the spare cell", "", "n"},
        {"both holding pieces", "k", "P"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingView view;
        GameCore g(view);
        new_board(g);
        g.Cells[HoldCell].Piece = row.hold;
        g.Cells[SpareCell].Piece = row.spare;
        EXPECT_EQ(OutputBoard(g), crlfLines(InitialPicture));
        EXPECT_EQ(g.Cells[HoldCell].Piece, row.hold);
        EXPECT_EQ(g.Cells[SpareCell].Piece, row.spare);
    }
}

TEST(OutputMoveList, BlankLineListAndBlankLine) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string text;
    };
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
        RecordingView view;
        EXPECT_EQ(OutputMoveList(row.lines, &view), row.text);
        EXPECT_EQ(OutputMoveList(row.lines), row.text);
        EXPECT_TRUE(view.errors.empty());
    }
}

TEST(OutputMoveList, CopiesTheLinesTheHistoryDrew) {
    RecordingView view;
    Game game(view, view);
    new_board(game.core);
    const CellMove moves[] = {{52, 36}, {12, 28}, {62, 45}};
    for (const auto& [from, to] : moves) {
        glbMouseDown(game.core, from);
        glbDragDrop(game.core, to);
    }
    EXPECT_EQ(OutputMoveList(view.lines()), "\r\n 1. e2-e4, \te7-e5\r\n 2. g1-f3, \t\r\n\r\n");
}

}  // namespace
}  // namespace varnel
