/*
 * Plays games through TestGame and checks how their records read as chess: the moves from the
 * start, the position they reach and, where the game leaves chess, the departing half-move with
 * its reason and the rest. The ChessReading tests hold readAsChess to written SAN, FEN and
 * coordinates. The ChessReader tests then take readAsChess as the measure: one reader is kept
 * while its game grows, shrinks or is replaced, and its answer must equal a fresh reading of the
 * same records. The orientation goes into each reading, because records hold cell numbers, which
 * name other squares once the board is turned.
 */
#include "record/chessreading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/chessnotation.h"
#include "core/fen.h"
#include "record/replay.h"
#include "recordfixture.h"
#include "sangame.h"

namespace varnel {
namespace {

using testing::Drag;
using testing::TestGame;

// Both ways round, because the same move is recorded with other cell numbers on a turned board:
// White's g1 knight stands on cell 62 normally and on cell 1 when flipped.
constexpr Orientation BothOrientations[] = {Orientation::normal(), Orientation::flipped()};

const char* nameOf(Orientation o) {
    return o.isFlipped() ? "flipped" : "normal";
}

// Reads the whole history from scratch. The orientation comes from the live board, so it must
// still be the one the moves were recorded under.
ChessReading readingOf(const TestGame& game) {
    return readAsChess(game.game.history.records(), game.position().orientation);
}

// The SAN of the reading's moves, from the start.
std::vector<std::string> sanOfReading(const ChessReading& reading) {
    std::vector<std::string> out;
    ChessPosition p = ChessPosition::initial();
    for (const ChessMove& move : reading.moves) {
        // The SAN of a move depends on the position it is played from, for captures, checks and
        // which of two like pieces moves, so each text is made before p plays the move.
        out.push_back(sanOf(p, move));
        p.play(move);
    }
    return out;
}

struct GameRow {
    const char* name;
    // Points at the fixture's list instead of copying it: this table may be initialised before
    // that list is filled, when its address is already valid but a copy could come out empty.
    const std::vector<std::string>* moves;
};

const GameRow Games[] = {
    {"scholar's mate", &testing::ScholarsMate},
    {"the quick stalemate", &testing::QuickStalemate},
    {"castlings, en passant, promotion with capture, disambiguation, checks",
     &testing::EverySpecialMove},
    {"Black castles, takes en passant and promotes", &testing::BlackSpecialMoves},
};

// The board's game, played by drags in either orientation, reads back as the same SAN, and each
// SAN read back names the cells the drag went between.
TEST(ChessReading, sanBothWaysInBothOrientations) {
    for (const GameRow& row : Games) {
        for (const Orientation o : BothOrientations) {
            SCOPED_TRACE(std::string(row.name) + ", " + nameOf(o));
            TestGame game;
            // The board is turned before the first move, so that every cell number in the record
            // belongs to the one orientation the reading is given.
            if (o.isFlipped()) {
                game.turn();
            }
            testing::playSan(game, *row.moves);
            const ChessReading reading = readingOf(game);
            EXPECT_FALSE(reading.departure.has_value());
            EXPECT_TRUE(reading.rest.empty());
            EXPECT_EQ(sanOfReading(reading), *row.moves);

            // Every SAN names the cells of its recorded half-move in this orientation.
            const auto& records = game.game.history.records();
            ChessPosition p = ChessPosition::initial();
            // Half-move k lies in record k / 2 + 1, because record 0 holds no move, and White's
            // half comes first: k = 3, Black's second move, is Half[1] of record 2.
            for (std::size_t k = 0; k < row.moves->size(); ++k) {
                const HalfMove& h = records[k / 2 + 1].Half[k % 2];
                const MoveReading read = readMove(p, (*row.moves)[k]);
                // A text that names no move ends the test here, before the empty optional would be
                // dereferenced below.
                ASSERT_TRUE(read.move.has_value());
                EXPECT_EQ(cellOfChessSquare(read.move->from, o).index(), h.FromSquare);
                EXPECT_EQ(cellOfChessSquare(read.move->to, o).index(), h.ToSquare);
                p.play(*read.move);
            }
            // Three routes must meet: p played from the SAN texts, the position the reading
            // reached from the records, and the pieces on the live board.
            EXPECT_TRUE(p == reading.position);
            EXPECT_TRUE(boardShowsChess(game.position(), reading.position, o));
        }
    }
}

TEST(ChessReading, knowsTheOutcome) {
    TestGame mate;
    testing::playSan(mate, testing::ScholarsMate);
    EXPECT_EQ(readingOf(mate).position.outcome(), ChessOutcome::Checkmate);
    TestGame stalemate;
    testing::playSan(stalemate, testing::QuickStalemate);
    EXPECT_EQ(readingOf(stalemate).position.outcome(), ChessOutcome::Stalemate);
}

// positionAfter(n) is the position after n half-moves, 0 being the start. The board is turned, yet
// the FEN is the usual one. The expected texts name the square behind a pawn's double step even
// when no pawn can take there (e3 after 1. e4), raise the move number only after Black's move, and
// count Nf3 as the first half-move without a pawn move or capture.
TEST(ChessReading, fenOfAnyPositionOfTheGame) {
    TestGame game;
    game.turn();
    testing::playSan(game, {"e4", "c5", "Nf3"});
    const ChessReading reading = readingOf(game);
    EXPECT_EQ(fenOf(reading.positionAfter(0)),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(fenOf(reading.positionAfter(1)),
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(fenOf(reading.positionAfter(2)),
              "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2");
    EXPECT_EQ(fenOf(reading.positionAfter(3)),
              "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    EXPECT_EQ(fenOf(reading.positionAfter(3)), fenOf(reading.position));
}

// Games the move rules let through and chess does not: where they leave chess, and why.
struct DepartureRow {
    const char* name;
    std::vector<Drag> drags;  // squares in the game's orientation
    const char* departure;    // "2... a7-a6"
    const char* reason;
    // Half-moves read as chess before the departure. Together with rest they make up the whole
    // game: in the first row 3 + 2 = 5 drags.
    std::size_t chessMoves;
    // Begins with the departing half-move itself; the half-moves after it are only listed.
    std::vector<std::string> rest;
};

// In the castling rows the attacker is a bishop: from f2 it gives check on e1, so the king castles
// out of check; from c4 it looks through d3 and e2 at f1, the square the king must cross, while e1
// and g1 are not attacked.
TEST(ChessReading, whereAGameLeavesChess) {
    const DepartureRow rows[] = {
        {"a move that leaves the king in check, then the king taken",
         {{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}, {"a7", "a6"}, {"h5", "e8"}},
         "2... a7-a6",
         "the king is left in check",
         3,
         {"a7-a6", "h5-e8"}},
        {"a king that steps into check",
         {{"e2", "e4"},
          {"d7", "d5"},
          {"e1", "e2"},
          {"d5", "e4"},
          {"e2", "e3"},
          {"f7", "f5"},
          {"e3", "f3"}},
         "4. e3-f3",
         "a move into check",
         6,
         {"e3-f3"}},
        {"castling out of check",
         {{"e2", "e4"},
          {"e7", "e5"},
          {"g1", "f3"},
          {"g8", "f6"},
          {"f1", "c4"},
          {"f8", "c5"},
          {"d2", "d3"},
          {"c5", "f2"},
          {"e1", "g1"}},
         "5. e1-g1",
         "castling out of check",
         8,
         {"e1-g1"}},
        {"castling through check",
         {{"e2", "e4"},
          {"b7", "b6"},
          {"g1", "f3"},
          {"c8", "a6"},
          {"f1", "c4"},
          {"a6", "c4"},
          {"e1", "g1"},
          {"a7", "a6"}},
         "4. e1-g1",
         "castling through check",
         6,
         {"e1-g1", "a7-a6"}},
        {"a move after mate",
         {{"e2", "e4"},
          {"e7", "e5"},
          {"f1", "c4"},
          {"b8", "c6"},
          {"d1", "h5"},
          {"g8", "f6"},
          {"h5", "f7"},
          {"a7", "a6"}},
         "4... a7-a6",
         "a move after checkmate",
         7,
         {"a7-a6"}},
    };
    for (const DepartureRow& row : rows) {
        for (const Orientation o : BothOrientations) {
            SCOPED_TRACE(std::string(row.name) + ", " + nameOf(o));
            TestGame game;
            if (o.isFlipped()) {
                game.turn();
            }
            game.playAll(row.drags);
            const ChessReading reading = readingOf(game);
            ASSERT_TRUE(reading.departure.has_value());
            const RecordedHalfMove& d = reading.departure->halfMove;
            // Number, side and coordinates are joined to one text: White's fourth move gives "4.
            // e3-f3", Black's second "2... a7-a6". It is the same in both orientations, since it
            // names squares and not cells.
            EXPECT_EQ(moveNumberText(d.number, d.side) + " " + d.coordinates, row.departure);
            EXPECT_EQ(reading.departure->reason, row.reason);
            EXPECT_EQ(reading.moves.size(), row.chessMoves);
            std::vector<std::string> rest;
            for (const RecordedHalfMove& h : reading.rest) {
                rest.push_back(h.coordinates);
            }
            EXPECT_EQ(rest, row.rest);
        }
    }
}

// The move rules let a knight on the second cell of the top row jump onto the SpareCell: Black's
// b8 knight in the normal orientation, White's g1 knight on the turned board.
TEST(ChessReading, aMoveOntoTheSpareCell) {
    // Chess has no such square, so the reading stops at 1... b8-spare: one move is read, and the
    // rest holds that jump and the d2-d4 after it.
    TestGame normal;
    normal.playAll({{"e2", "e4"}, {"b8", "spare"}, {"d2", "d4"}});
    const ChessReading black = readingOf(normal);
    ASSERT_TRUE(black.departure.has_value());
    EXPECT_EQ(black.departure->reason, "a move onto the spare cell");
    EXPECT_EQ(black.departure->halfMove.coordinates, "b8-spare");
    EXPECT_EQ(black.rest.size(), 2u);
    EXPECT_EQ(black.moves.size(), 1u);

    // Here the very first half-move departs, so the reading holds no move at all.
    TestGame flipped;
    flipped.turn();
    flipped.playAll({{"g1", "spare"}});
    const ChessReading white = readingOf(flipped);
    ASSERT_TRUE(white.departure.has_value());
    EXPECT_EQ(moveNumberText(white.departure->halfMove.number, white.departure->halfMove.side),
              "1.");
    EXPECT_EQ(white.departure->halfMove.coordinates, "g1-spare");
    EXPECT_TRUE(white.moves.empty());
}

// Records only a damaged or hand-made file holds: the move rules and chess part there too.
TEST(ChessReading, recordsTheMoveRulesPlayOtherwise) {
    TestGame game;
    // 1. e4 a6 2. e5 h6 3. a4 d5: Black's advance right after White's leaves no en-passant
    // record for the move rules, while chess lets e5 take d5 en passant.
    testing::playSan(game, {"e4", "a6", "e5", "h6", "a4", "d5"});
    // A copy is extended by hand; the live game keeps its six half-moves, because its own rules
    // would refuse this capture.
    std::vector<MoveRecord> records = game.game.history.records();
    MoveRecord fourth;
    // Cells count from a8 = 0 along each row, so e5 is 3 * 8 + 4 = 28 and d6 is 2 * 8 + 3 = 19.
    // The taken piece is empty because nothing stands on d6.
    fourth.Half[0] = testing::half(28, 19, "P", "", "False", "e5-d6");
    fourth.Half[1] = testing::blackToMove();
    records.push_back(fourth);
    const ChessReading enPassant = readAsChess(records, Orientation::normal());
    ASSERT_TRUE(enPassant.departure.has_value());
    EXPECT_EQ(enPassant.departure->reason, "the move rules play it otherwise than chess");
    EXPECT_EQ(enPassant.moves.size(), 6u);

    // A promotion to something that is no piece of the pawn's.
    TestGame promotion;
    // Brings White's pawn to b7 with Black's rook still on a8, so that b7-a8, cell 9 to cell 0, is
    // a proper promoting capture in all but the piece chosen.
    testing::playSan(promotion, {"a4", "b5", "axb5", "a6", "bxa6", "Bb7", "axb7", "Nc6"});
    std::vector<MoveRecord> strange = promotion.game.history.records();
    MoveRecord fifth;
    // The promotion field holds a lower-case q, Black's queen, for White's pawn.
    fifth.Half[0] = testing::half(9, 0, "P", "r", "q", "b7-a8");
    fifth.Half[1] = testing::blackToMove();
    strange.push_back(fifth);
    const ChessReading promoted = readAsChess(strange, Orientation::normal());
    ASSERT_TRUE(promoted.departure.has_value());
    EXPECT_EQ(promoted.departure->reason, "a pawn becomes no piece a pawn can become");
    EXPECT_EQ(promoted.departure->halfMove.coordinates, "b7-a8");
}

}  // namespace
}  // namespace varnel

namespace varnel::testing {
namespace {

// Compares two readings part by part, so that a failure names the part that differs. The ASSERTs
// guard the accesses after them: a departure is read only when both have one, and the rests are
// indexed only when equally long. They leave this helper, not the test that called it.
void expectSameReading(const ChessReading& actual, const ChessReading& expected) {
    EXPECT_EQ(actual.moves, expected.moves);
    EXPECT_TRUE(actual.position == expected.position) << "the position after the moves";
    ASSERT_EQ(actual.departure.has_value(), expected.departure.has_value());
    if (expected.departure) {
        EXPECT_EQ(actual.departure->reason, expected.departure->reason);
        EXPECT_EQ(actual.departure->halfMove.coordinates, expected.departure->halfMove.coordinates);
        EXPECT_EQ(actual.departure->halfMove.number, expected.departure->halfMove.number);
    }
    ASSERT_EQ(actual.rest.size(), expected.rest.size());
    for (std::size_t i = 0; i < actual.rest.size(); ++i) {
        EXPECT_EQ(actual.rest[i].coordinates, expected.rest[i].coordinates);
        EXPECT_EQ(actual.rest[i].number, expected.rest[i].number);
    }
}

// What happens to the game between two readings.
struct ReaderStep {
    std::vector<Drag> drags;  // played
    int takeBacks = 0;        // then taken back
    bool replay = false;      // then replayed from the start, as opening a file does
};

struct ReaderCase {
    const char* name;
    bool flipped;
    std::vector<ReaderStep> steps;
};

// The game is read after each step, so a reader meets growth, shrinking and replay. In the first
// row d2-d4 lands where g1-f3 stood before it was taken back; in the second, two take backs return
// the game to the check by d1-h5, which g7-g6 then answers as chess demands.
const std::vector<ReaderCase>& readerCases() {
    static const std::vector<ReaderCase> cases = {
        {"moves and take backs",
         false,
         {{{{"e2", "e4"}}},
          {{{"e7", "e5"}}},
          {{{"g1", "f3"}, {"b8", "c6"}}, 1},
          {{}, 1},
          {{{"d2", "d4"}, {"d7", "d5"}, {"c2", "c4"}}},
          {{}, 0, true},
          {{{"d5", "c4"}}, 3}}},
        {"leaving chess and coming back by take back",
         false,
         {{{{"e2", "e4"}, {"f7", "f5"}, {"d1", "h5"}}},
          {{{"a7", "a6"}}},
          {{{"h5", "e8"}}},
          {{}, 2},
          {{{"g7", "g6"}}}}},
        {"a flipped board with castling and en passant",
         true,
         {{{{"e2", "e4"}, {"a7", "a6"}, {"e4", "e5"}, {"d7", "d5"}}},
          {{{"e5", "d6"}}},
          {{}, 1},
          {{{"g1", "f3"}, {"b8", "c6"}, {"f1", "e2"}, {"g8", "f6"}, {"e1", "g1"}}},
          {{}, 1, true}}},
        {"a move onto the spare cell",
         false,
         {{{{"e2", "e4"}, {"b8", "spare"}}}, {{{"d2", "d4"}}}, {{}, 2}, {{{"d2", "d4"}}}}},
    };
    return cases;
}

TEST(ChessReader, ReadsWhatAFullReadingReadsAfterEveryChange) {
    for (const ReaderCase& row : readerCases()) {
        SCOPED_TRACE(row.name);
        TestGame t;
        if (row.flipped) {
            t.turn();
        }
        // One reader lives through all steps of a row and carries over what it kept from the last
        // read, while readingOf starts anew each time. A stale move, departure or rest would make
        // the two differ.
        ChessReader reader;
        int k = 0;
        for (const ReaderStep& step : row.steps) {
            SCOPED_TRACE("step " + std::to_string(++k));
            t.playAll(step.drags);
            for (int b = 0; b < step.takeBacks; ++b) {
                TakeBack(t.game);
            }
            if (step.replay) {
                ReplayGame(t.game);
            }
            expectSameReading(reader.read(t.game.history, t.position().orientation), readingOf(t));
        }
    }
}

TEST(ChessReader, ReadsALongGameAnewOnlyWhereItChanged) {
    TestGame t;
    ChessReader reader;
    // Four half-moves that bring both knights home, so the game can go on for any length and stay
    // legal chess.
    static const Drag cycle[] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    for (int k = 0; k < 120; ++k) {
        t.playAll({cycle[k % 4]});
        // Every seventh round two half-moves are taken back and the same two played again, so
        // between two reads the history shrinks and regrows to the same length. At k = 6 these are
        // cycle[1] and cycle[2]: (6 - 1) % 4 = 1 and 6 % 4 = 2.
        if (k % 7 == 6) {
            TakeBack(t.game);
            TakeBack(t.game);
            t.playAll({cycle[(k - 1) % 4], cycle[k % 4]});
        }
        expectSameReading(reader.read(t.game.history, t.position().orientation), readingOf(t));
    }
    // The history replaced whole (a file opened, a mail received) is read anew.
    std::vector<MoveRecord> records = t.game.history.records();
    // Leaves record 0 and nine records, 18 of the 120 half-moves. The reader has read far past
    // that, and nothing it kept from beyond may show.
    records.resize(10);
    t.game.history.replace(records);
    ReplayGame(t.game);
    expectSameReading(reader.read(t.game.history, t.position().orientation), readingOf(t));
}

// A history read on as its records arrive, a few at a time, is read as a whole reading reads it,
// and once bound to the history that holds the records it goes on as a reader that read it there.
TEST(ChessReader, ReadsOnAsRecordsArriveAndGoesOnWhereBound) {
    // Builds the game as it stands after the last step, leaving out the replays. It is held by
    // pointer, so handing it over does not move the game.
    const auto gameOf = [](const ReaderCase& row) {
        auto t = std::make_unique<TestGame>();
        if (row.flipped) {
            t->turn();
        }
        for (const ReaderStep& step : row.steps) {
            t->playAll(step.drags);
            for (int b = 0; b < step.takeBacks; ++b) {
                TakeBack(t->game);
            }
        }
        return t;
    };
    static const Drag cycle[] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    std::vector<Drag> shuffle;
    for (int k = 0; k < 90; ++k) {
        shuffle.push_back(cycle[k % 4]);
    }
    std::vector<ReaderCase> rows = readerCases();
    rows.push_back({"a game longer than the points a reader keeps", false, {{shuffle}}});
    for (const ReaderCase& row : rows) {
        SCOPED_TRACE(row.name);
        // One record at a time, then three, then all at once, since no row here has 100 records.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
            SCOPED_TRACE("records at a time: " + std::to_string(chunk));
            const std::unique_ptr<TestGame> t = gameOf(row);
            const Orientation orientation = t->position().orientation;
            const std::vector<MoveRecord>& all = t->game.history.records();
            ChessReader reader;
            // Starts at 1, since record 0 holds no move. With 46 records and a chunk of 3 the
            // spans are 1 to 3, 4 to 6 and so on up to 43 to 45; min cuts a last span that would
            // run past the end.
            for (std::size_t n = 1; n < all.size(); n += chunk) {
                const std::size_t end = std::min(n + chunk, all.size());
                // The records up to this point, record 0 included, as a history of their own: a
                // full reading of them is the measure for what the reader has gathered so far.
                const std::vector<MoveRecord> arrived(
                    all.begin(), all.begin() + static_cast<std::ptrdiff_t>(end));
                expectSameReading(reader.readOn(std::span(all).subspan(n, end - n), orientation),
                                  readAsChess(arrived, orientation));
            }
            // Until now the reader has only been handed spans. From here on read() gets the
            // history itself and has to go on from what readOn gathered.
            reader.rebind(t->game.history);
            // Walks back from the end, 20 half-moves at most, and stops when no move is left.
            for (int b = 0; b < 20 && t->game.history.lastIndex() > 0; ++b) {
                SCOPED_TRACE("take back " + std::to_string(b + 1));
                TakeBack(t->game);
                expectSameReading(reader.read(t->game.history, orientation), readingOf(*t));
            }
        }
    }
}

}  // namespace
}  // namespace varnel::testing
