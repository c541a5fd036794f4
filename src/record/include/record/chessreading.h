// The game's history read as chess: which of its half-moves a chess player would accept, the
// chess position they lead to, and where and why the game leaves chess. The move rules let
// through what chess forbids (a king taken, a move into check, castling out of check, a move
// onto the SpareCell); such a game is chess up to its first such half-move and the move rules'
// own game from there on. Nothing here judges a drop: the reading only describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/chessposition.h"
#include "core/packedchessmoves.h"
#include "core/position.h"
#include "core/types.h"
#include "record/halfmove.h"

namespace varnel {

// One recorded half-move as the record names it.
struct RecordedHalfMove {
    int number = 0;  // the move number, the record's index
    Side side = Side::White;
    std::string coordinates;  // "e2-e4"; the SpareCell is "spare"
};

// The first half-move that is not chess.
struct ChessDeparture {
    RecordedHalfMove halfMove;
    std::string reason;  // "a king is taken", "castling out of check", ...
};

struct ChessReading {
    // The half-moves from the start that are chess, in order.
    PackedChessMoves moves;
    // The position after them.
    ChessPosition position = ChessPosition::initial();
    // Where the game leaves chess; nothing while it is chess throughout.
    std::optional<ChessDeparture> departure;
    // Every recorded half-move from the departure on, the departing one first.
    std::vector<RecordedHalfMove> rest;

    // The position after the first count half-moves (at most moves.size()).
    ChessPosition positionAfter(std::size_t count) const;
};

// Reads records 1 to N of a history recorded in the orientation. A half-move is chess when it
// is a legal chess move in the position before it (a promotion to the piece its record names)
// and the move rules, replaying it, leave the board as chess would.
ChessReading readAsChess(const std::vector<MoveRecord>& records, Orientation orientation);

class MoveHistory;
class GameBoard;
class ErrorSink;

// The same reading of a history, kept from one look to the next: what the records changed since
// is read again (from a point kept shortly before the change, or from the start), the rest is
// not. So the reading after a move or a take back costs what that changed, and it is always
// what readAsChess gives.
class ChessReader {
  public:
    ChessReader();
    ~ChessReader();
    ChessReader(const ChessReader&) = delete;
    ChessReader& operator=(const ChessReader&) = delete;

    // The history read as chess in the orientation.
    const ChessReading& read(const MoveHistory& history, Orientation orientation);
    // Reads the records that follow those read on so far, record 1 first, as a file's records
    // come while it is read; the orientation is that of the first call. The reading is a
    // history's only once rebind hands it to one; until then read starts afresh.
    const ChessReading& readOn(std::span<const MoveRecord> next, Orientation orientation);
    // The history now holds, as they stand, the records this reader last read (read on, or read
    // from another history): it goes on from that reading.
    void rebind(const MoveHistory& history);

  private:
    friend ChessReading readAsChess(const std::vector<MoveRecord>&, Orientation);

    // Before the half-move of a slot (2 x (record - 1) + half): what the reading was there.
    struct Step {
        int slot = 0;
        Position board;
        ChessPosition position;
        std::size_t moves = 0;
        std::size_t rest = 0;
        std::optional<ChessDeparture> departure;
    };
    static constexpr std::size_t KeptSteps = 32;

    void restart(Orientation orientation);
    // Reads the slots from m_slots to the end of records, of which the first is record number
    // first (at most the next one to read); keeps steps from keepFrom on.
    void readSlots(std::span<const MoveRecord> records, int first, int keepFrom);
    void readSlot(const MoveRecord& record, int n, int half);
    // Goes back to the last kept step that the unchanged records still hold; false for none.
    bool rewind(int unchangedRecords);

    class ChangedCells;
    // The board after the half-move just replayed shows chess's position after `move`.
    bool showsChessAfter(const ChessPosition& before, const ChessMove& move,
                         const ChessPosition& after);

    std::unique_ptr<ErrorSink> m_quiet;
    std::unique_ptr<ChangedCells> m_changed;
    std::unique_ptr<GameBoard> m_board;
    bool m_compareAll = true;
    ChessReading m_reading;
    Orientation m_orientation;
    int m_slots = 0;  // the slots read
    std::uint64_t m_revision = 0;
    bool m_read = false;
    bool m_readingOn = false;
    std::deque<Step> m_steps;
};

// The board of the move rules holds what the chess position holds, square by square, and the
// same side is to move. The SpareCell is not looked at.
bool boardShowsChess(const Position& board, const ChessPosition& chess, Orientation orientation);

// "12." for White's half of move 12 and "12..." for Black's.
std::string moveNumberText(int number, Side side);

}  // namespace varnel
