// One game as the running program holds it, played with the same calls a mouse makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/moveinput.h"
#include "core/orientation.h"
#include "core/squares.h"
#include "core/types.h"
#include "app/filecommands.h"
#include "record/game.h"
#include "recordingview.h"
#include "scriptedfileview.h"

namespace varnel::testing {

// A drag from one square to another, named as chess squares of the game's orientation;
// "spare" names the SpareCell.
struct Drag {
    std::string from;
    std::string to;
};

inline int cellNamed(std::string_view name, std::int16_t flipped) {
    return name == "spare" ? SpareCell : cellOfSquareName(name, flipped);
}

struct TestGame {
    RecordingView board;
    ScriptedFileView files;
    Game game{board, board};
    FileCommands commands{game, files};

    // The main window's opening runs New.
    TestGame() { commands.New(); }

    // Turns the board with the switch button.
    void turn() { SwitchSides(game.core); }

    // Presses on `from` and drops on `to`. True when the move was accepted (the turn passed).
    bool play(const Drag& d) {
        const std::int16_t side = game.core.SideToMove;
        glbMouseDown(game.core,
                     static_cast<std::int16_t>(cellNamed(d.from, game.core.BoardFlipped)));
        glbDragDrop(game.core, static_cast<std::int16_t>(cellNamed(d.to, game.core.BoardFlipped)));
        return game.core.SideToMove != side;
    }

    // Plays every drag; each must be accepted.
    void playAll(const std::vector<Drag>& drags) {
        for (const Drag& d : drags) {
            EXPECT_TRUE(play(d)) << d.from << "-" << d.to << " was refused";
        }
    }

    // The letters of the 64 squares and the SpareCell, "." for an empty cell.
    std::string position() const {
        std::string out;
        for (int i = 0; i < CellCount; ++i) {
            if (i == HoldCell) {
                continue;
            }
            const std::string& p = game.core.Cells[static_cast<std::size_t>(i)].Piece;
            out += p.empty() ? "." : p;
        }
        return out;
    }
};

inline HalfMove half(std::int16_t from, std::int16_t to, std::string moved, std::string taken,
                     std::string promotion, std::string text) {
    HalfMove h;
    h.FromSquare = from;
    h.ToSquare = to;
    h.MovedPiece = std::move(moved);
    h.TakenPiece = std::move(taken);
    h.Promotion = std::move(promotion);
    h.MoveText = std::move(text);
    return h;
}

// The Black half of a record while Black has not moved.
inline HalfMove blackToMove() {
    return half(-1, 0, "", "", "False", "");
}

inline void expectHalf(const HalfMove& actual, const HalfMove& expected) {
    EXPECT_EQ(actual.FromSquare, expected.FromSquare);
    EXPECT_EQ(actual.ToSquare, expected.ToSquare);
    EXPECT_EQ(actual.MovedPiece, expected.MovedPiece);
    EXPECT_EQ(actual.TakenPiece, expected.TakenPiece);
    EXPECT_EQ(actual.Promotion, expected.Promotion);
    EXPECT_EQ(actual.MoveText, expected.MoveText);
}

}  // namespace varnel::testing
