// One game as the running program holds it, played with the same calls a mouse makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/filecommands.h"
#include "boardfixture.h"
#include "core/moveinput.h"
#include "core/orientation.h"
#include "core/types.h"
#include "record/game.h"
#include "recordingviews.h"
#include "scriptedfileview.h"

namespace varnel::testing {

// A drag from one square to another, named as chess squares of the game's orientation;
// "spare" names the SpareCell.
struct Drag {
    std::string from;
    std::string to;
};

struct TestGame {
    RecordingErrors errors;
    RecordingBoardView board;
    RecordingList list;
    ScriptedFileView files;
    Game game{errors};
    FileCommands commands{game, files};

    // The main window's opening runs New.
    TestGame() {
        game.board.setView(&board);
        list.follow(game.history);
        commands.New();
    }

    const Position& position() const { return game.board.position(); }

    // Turns the board with the switch button.
    void turn() { SwitchSides(game.board); }

    // Presses on `from` and drops on `to`. True when the move was accepted (the turn passed).
    bool play(const Drag& d) {
        const Side side = position().sideToMove;
        const Orientation o = position().orientation;
        glbMouseDown(game.board, cellNamed(d.from, o).index());
        dropAsking(game.board, cellNamed(d.to, o).index(), board);
        return position().sideToMove != side;
    }

    // Plays every drag; each must be accepted.
    void playAll(const std::vector<Drag>& drags) {
        for (const Drag& d : drags) {
            EXPECT_TRUE(play(d)) << d.from << "-" << d.to << " was refused";
        }
    }

    // The letters of the 64 squares and the SpareCell, "." for an empty cell.
    std::string letters() const { return lettersOf(position()); }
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
