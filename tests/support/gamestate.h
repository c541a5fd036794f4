// Comparing two games as a player and the game file see them: the whole position (en-passant
// record included), what every square shows, the hand, the switch, the record and the list.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "boardfixture.h"
#include "core/gameboard.h"
#include "core/position.h"
#include "recordfixture.h"

namespace varnel {

// Failed comparisons show pieces and positions as text instead of as raw bytes.
inline void PrintTo(Side side, std::ostream* out) {
    *out << (side == Side::White ? "White" : "Black");
}

inline void PrintTo(const Piece& p, std::ostream* out) {
    *out << '"' << p.text() << '"';
}

inline void PrintTo(const Position& p, std::ostream* out) {
    *out << testing::lettersOf(p) << " to move: " << (p.sideToMove == Side::White ? "W" : "B")
         << " orientation " << p.orientation.fileValue() << (p.turned ? " turned" : "")
         << " en passant " << p.enPassant.square << (p.enPassant.live ? " live" : "");
}

}  // namespace varnel

namespace varnel::testing {

// Everything of the board but the changed-flag, which the tests check on its own.
inline void expectSameBoard(const GameBoard& actual, const GameBoard& expected) {
    EXPECT_EQ(actual.position(), expected.position());
    for (int i = 0; i < CellIndexCount; ++i) {
        if (const auto cell = Cell::fromIndex(i)) {
            EXPECT_EQ(actual.picture(*cell).text(), expected.picture(*cell).text())
                << "picture of cell " << i;
        }
    }
    EXPECT_TRUE(actual.hold() == expected.hold()) << "the piece in the hand";
    EXPECT_EQ(actual.switchOffered(), expected.switchOffered());
}

inline void expectSameRecords(const MoveHistory& actual, const MoveHistory& expected) {
    ASSERT_EQ(actual.lastIndex(), expected.lastIndex());
    for (std::size_t n = 0; n < actual.records().size(); ++n) {
        SCOPED_TRACE("record " + std::to_string(n));
        expectHalf(actual.records()[n].Half[0], expected.records()[n].Half[0]);
        expectHalf(actual.records()[n].Half[1], expected.records()[n].Half[1]);
    }
}

// The board, the record, the list, the title and the mail options.
inline void expectSameGame(const TestGame& actual, const TestGame& expected) {
    expectSameBoard(actual.game.board, expected.game.board);
    expectSameRecords(actual.game.history, expected.game.history);
    EXPECT_EQ(actual.list.lines, expected.list.lines);
    EXPECT_EQ(actual.game.history.lines(), expected.game.history.lines());
    EXPECT_EQ(actual.game.title, expected.game.title);
    EXPECT_EQ(actual.game.MailOptions, expected.game.MailOptions);
}

}  // namespace varnel::testing
