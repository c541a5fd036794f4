/*
 * Reads a recorded game as chess for as long as it stays chess, by carrying its half-moves out in
 * a chess position and on a private game board that follows the move rules. While the two agree,
 * the accepted moves and the position grow; the first half-move that is illegal, or that leaves
 * them different, becomes the departure, and from there on half-moves are only listed in the rest.
 * Progress is counted in slots, two to a move record, White's first. Snapshots taken before the
 * latest slots let a changed history be reread from near the change rather than from the start.
 */
#include "record/chessreading.h"

#include <bit>
#include <bitset>
#include <cstdlib>
#include <limits>

#include "core/errorlog.h"
#include "core/gameboard.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"
#include "record/movehistory.h"

namespace varnel {

// The board the reading replays on tells which cells each replayed half-move changed.
class ChessReader::ChangedCells : public BoardView {
  public:
    void boardChanged(const BoardChange& change) override { cells |= change.cells; }
    // Gathers over every notice until readSlot clears it, so that a half-move reported in several
    // steps still ends up as one set.
    std::bitset<CellIndexCount> cells;
};

namespace {

// The squares a legal chess move changes: its two squares, a castling's rook squares, the
// square of a pawn taken en passant.
std::bitset<SquareCount> squaresChangedBy(const ChessPosition& p, const ChessMove& move) {
    // The position must be the one before the move: afterwards the square a pawn went to is no
    // longer empty, and a capture en passant would not be recognised. For e5-d6 en passant the
    // extra square is d5, the file of the target and the rank of the start.
    std::bitset<SquareCount> squares;
    squares.set(move.from);
    squares.set(move.to);
    if (p.isCastling(move)) {
        const int rank = chessRank(move.from);
        const bool kingSide = move.to > move.from;
        // The rook's corner and the square it lands on: h1 and f1 when White castles king side, a1
        // and d1 on the queen side.
        squares.set(static_cast<std::size_t>(chessSquare(kingSide ? 7 : 0, rank)));
        squares.set(static_cast<std::size_t>(chessSquare(kingSide ? 5 : 3, rank)));
    } else if (p.pieceAt(move.from).is(PieceKind::Pawn) &&
               chessFile(move.from) != chessFile(move.to) && p.pieceAt(move.to).isEmpty()) {
        squares.set(
            static_cast<std::size_t>(chessSquare(chessFile(move.to), chessRank(move.from))));
    }
    return squares;
}

std::string cellText(int index, Orientation orientation) {
    if (index == SpareIndex) {
        return "spare";
    }
    const std::string name = squareName(index, orientation);
    return name.empty() ? "?" : name;
}

// Why a move that the move rules let through is not a chess move in the position.
std::string whyNotChess(const ChessPosition& p, const ChessMove& move) {
    const Side side = p.sideToMove();
    const Piece moving = p.pieceAt(move.from);
    const Piece target = p.pieceAt(move.to);
    if (!moving.isStandard() || moving.side() != side) {
        return "no piece of the side to move stands there in chess";
    }
    if (target.is(opposite(side), PieceKind::King)) {
        return "a king is taken";
    }
    const int files = std::abs(chessFile(move.to) - chessFile(move.from));
    if (moving.is(PieceKind::King) && files == 2) {
        if (p.inCheck()) {
            return "castling out of check";
        }
        const int homeRank = side == Side::White ? 0 : 7;
        const bool kingSide = move.to > move.from;
        const int rookSquare = chessSquare(kingSide ? 7 : 0, homeRank);
        if (move.from != chessSquare(4, homeRank) || chessRank(move.to) != homeRank) {
            return "a king castles from another square than its own";
        }
        if (!p.pieceAt(rookSquare).is(side, PieceKind::Rook)) {
            return "castling with a rook that is not the king's own";
        }
        const std::uint8_t right = side == Side::White
                                       ? (kingSide ? WhiteKingSide : WhiteQueenSide)
                                       : (kingSide ? BlackKingSide : BlackQueenSide);
        if ((p.castlingRights() & right) == 0) {
            return "castling after the king or the rook has moved";
        }
        const int step = kingSide ? 1 : -1;
        if (p.isAttacked(move.from + step, opposite(side))) {
            return "castling through check";
        }
        return "castling into check";
    }
    // A pseudo-legal move that was refused as illegal can only fail by its own king being attacked
    // afterwards; whether the king was already in check picks the wording.
    if (p.isPseudoLegal(move)) {
        return p.inCheck() ? "the king is left in check" : "a move into check";
    }
    if (moving.is(PieceKind::Pawn) && files == 1 && target.isEmpty()) {
        return "a pawn takes en passant where chess does not let it";
    }
    return "not a chess move";
}

// The chess move a recorded half-move stands for, with the promotion its record names.
struct Candidate {
    std::optional<ChessMove> move;
    std::string reason;  // why there is none
};

Candidate candidateOf(const ChessPosition& p, const HalfMove& h, std::string_view promotionText,
                      Orientation orientation) {
    const std::optional<Cell> from = Cell::fromIndex(h.FromSquare);
    const std::optional<Cell> to = Cell::fromIndex(h.ToSquare);
    if (!from || !to) {
        return {std::nullopt, "a move that names no cell of the board"};
    }
    if (from->isSpare() || to->isSpare()) {
        return {std::nullopt, "a move onto the spare cell"};
    }
    ChessMove move;
    move.from = static_cast<std::uint8_t>(chessSquareOfCell(*from, orientation));
    move.to = static_cast<std::uint8_t>(chessSquareOfCell(*to, orientation));
    const Piece moving = p.pieceAt(move.from);
    const int lastRank = p.sideToMove() == Side::White ? 7 : 0;
    if (moving.is(p.sideToMove(), PieceKind::Pawn) && chessRank(move.to) == lastRank) {
        // The record's promotion text counts only here, for a pawn of the side to move reaching
        // its last rank. It must name a piece of that same side, so a White pawn recorded as
        // becoming a Black queen yields no move.
        const Piece promoted = Piece::fromText(promotionText);
        if (!promoted.isStandard() || promoted.side() != p.sideToMove() ||
            promoted.is(PieceKind::King) || promoted.is(PieceKind::Pawn)) {
            return {std::nullopt, "a pawn becomes no piece a pawn can become"};
        }
        move.promotion = promoted.kind();
    }
    return {move, {}};
}

}  // namespace

// Compares the side to move and the squares, nothing else: the hand, the spare cell and the
// castling rights may differ unnoticed.
bool boardShowsChess(const Position& board, const ChessPosition& chess, Orientation orientation) {
    if (board.sideToMove != chess.sideToMove()) {
        return false;
    }
    for (int i = 0; i < SquareCount; ++i) {
        const Cell cell = Cell::square(i);
        if (!(board[cell] == chess.pieceAt(chessSquareOfCell(cell, orientation)))) {
            return false;
        }
    }
    return true;
}

std::string moveNumberText(int number, Side side) {
    return std::to_string(number) + (side == Side::White ? "." : "...");
}

ChessPosition ChessReading::positionAfter(std::size_t count) const {
    ChessPosition p = ChessPosition::initial();
    // The moves are played without a check because readSlot stores a move only after afterLegal
    // has accepted it. A count beyond the list gives the position after the last chess move.
    for (std::size_t i = 0; i < count && i < moves.size(); ++i) {
        p.play(moves[i]);
    }
    return p;
}

ChessReader::ChessReader()
    : m_quiet(std::make_unique<QuietErrors>()),
      m_changed(std::make_unique<ChangedCells>()),
      m_board(std::make_unique<GameBoard>(*m_quiet)) {}

bool ChessReader::showsChessAfter(const ChessPosition& before, const ChessMove& move,
                                  const ChessPosition& after) {
    const Position& board = m_board->position();
    if (m_compareAll) {
        // After a set-up or a step back the whole board is compared once; from then on it is
        // known to show chess but for what the last half-move changed.
        m_compareAll = false;
        return boardShowsChess(board, after, m_orientation);
    }
    if (board.sideToMove != after.sideToMove()) {
        return false;
    }
    const auto differs = [&](Cell cell) {
        return !(board[cell] == after.pieceAt(chessSquareOfCell(cell, m_orientation)));
    };
    // The squares by their bits: those the move rules changed, then those chess changed.
    std::bitset<CellIndexCount> ruleCells = m_changed->cells;
    // The hand and the spare cell have no chess square to be compared with, so they go before the
    // remaining bits are taken as square indexes. Clearing the lowest set bit each round visits
    // just the changed squares.
    ruleCells.reset(HandIndex);
    ruleCells.reset(SpareIndex);
    for (std::uint64_t bits = ruleCells.to_ullong(); bits != 0; bits &= bits - 1) {
        if (differs(Cell::square(std::countr_zero(bits)))) {
            return false;
        }
    }
    // The first loop finds what the move rules changed and chess did not; this one finds what
    // chess changed and the rules left alone, such as a rook that stayed in its corner. These bits
    // are chess squares, not board cells, hence the conversion by orientation.
    for (std::uint64_t bits = squaresChangedBy(before, move).to_ullong(); bits != 0;
         bits &= bits - 1) {
        if (differs(cellOfChessSquare(std::countr_zero(bits), m_orientation))) {
            return false;
        }
    }
    return true;
}

// Defined here because destroying the owned ChangedCells needs its full definition, which only
// this source has.
ChessReader::~ChessReader() = default;

void ChessReader::restart(Orientation orientation) {
    m_reading = ChessReading{};
    m_orientation = orientation;
    m_slots = 0;
    m_steps.clear();
    // The move rules replay the game beside the chess position, as opening the file would.
    m_board = std::make_unique<GameBoard>(*m_quiet);
    // Cells reported while the replay is set up do no harm: readSlot clears them before its first
    // half-move, and that one is compared over the whole board.
    m_board->setView(m_changed.get());
    m_compareAll = true;
    startReplay(*m_board, orientation);
}

namespace {

// The records a step depends on: those before its slot, and for Black's half the record it is
// part of (White's half of it was read, and the halves share the promotions).
int recordsNeededBy(int slot) {
    // Rounds up: slot 4 follows two whole records and needs 2, while slot 3 is Black's half of the
    // second record and needs 2 as well, because White's half of it is already in the snapshot.
    return (slot + 1) / 2;
}

}  // namespace

bool ChessReader::rewind(int unchangedRecords) {
    while (!m_steps.empty() && recordsNeededBy(m_steps.back().slot) > unchangedRecords) {
        m_steps.pop_back();
    }
    if (m_steps.empty()) {
        return false;
    }
    Step& step = m_steps.back();
    m_board->setPosition(step.board);
    m_compareAll = true;
    m_reading.position = step.position;
    // Both lists only ever grow at the end, so their lengths are enough to restore them.
    m_reading.moves.resize(step.moves);
    m_reading.rest.resize(step.rest);
    m_reading.departure = step.departure;
    m_slots = step.slot;
    // The snapshot is used up; readSlots takes a new one when it passes this slot again, if the
    // slot is still among the latest.
    m_steps.pop_back();
    return true;
}

const ChessReading& ChessReader::read(const MoveHistory& history, Orientation orientation) {
    // Goes on from what was read if the records behind it still stand. With 20 slots read and 9
    // records unchanged, 20 needs 10, so the reading goes back to a snapshot at slot 18 or
    // earlier, or starts again if none is left.
    if (!m_read || !(orientation == m_orientation)) {
        restart(orientation);
    } else if (const int unchanged = history.unchangedRecordsSince(m_revision);
               recordsNeededBy(m_slots) > unchanged && !rewind(unchanged)) {
        restart(orientation);
    }
    const std::vector<MoveRecord>& records = history.records();
    // The record at index 0 is no move and is skipped: 11 records make 20 slots. For a short game
    // the last argument is negative, which keeps a snapshot of each slot; the casts keep that
    // subtraction signed.
    readSlots(records, 0, 2 * (static_cast<int>(records.size()) - 1) - static_cast<int>(KeptSteps));
    m_revision = history.revision();
    m_read = true;
    m_readingOn = false;
    return m_reading;
}

const ChessReading& ChessReader::readOn(std::span<const MoveRecord> next, Orientation orientation) {
    // Successive calls must bring successive records, starting with move 1 and without the leading
    // record that read expects. The orientation counts only on the call that starts the reading.
    if (!m_readingOn) {
        restart(orientation);
        m_readingOn = true;
    }
    // What was read belongs to no history now, so a later read starts over unless rebind ties it
    // to one.
    m_read = false;
    const int first = m_slots / 2 + 1;
    const int last = first + static_cast<int>(next.size()) - 1;
    readSlots(next, first, 2 * last - static_cast<int>(KeptSteps));
    return m_reading;
}

void ChessReader::rebind(const MoveHistory& history) {
    // Nothing is compared here: the caller must pass a history that holds exactly the records
    // already read, or the next read will build on the wrong moves.
    m_revision = history.revision();
    m_read = true;
    m_readingOn = false;
}

void ChessReader::readSlots(std::span<const MoveRecord> records, int first, int keepFrom) {
    const int slots = 2 * (first + static_cast<int>(records.size()) - 1);
    for (; m_slots < slots; ++m_slots) {
        const int n = m_slots / 2 + 1;
        if (m_slots >= keepFrom) {
            // Taken before the half-move is read, so going back to it means reading this slot
            // anew.
            m_steps.push_back(Step{m_slots, m_board->position(), m_reading.position,
                                   m_reading.moves.size(), m_reading.rest.size(),
                                   m_reading.departure});
            if (m_steps.size() > KeptSteps) {
                m_steps.pop_front();
            }
        }
        readSlot(records[static_cast<std::size_t>(n - first)], n, m_slots % 2);
    }
}

void ChessReader::readSlot(const MoveRecord& record, int n, int half) {
    const Orientation orientation = m_orientation;
    ChessReading& reading = m_reading;
    const HalfMove& h = record.Half[static_cast<std::size_t>(half)];
    const Side side = half == 0 ? Side::White : Side::Black;
    // The slot still counts as read. When Black's move is entered later the record has changed,
    // and that makes read go back before it.
    if (h.isEmpty()) {
        return;  // Black has not moved yet
    }
    // The half-move as the record names it is made only for the departure and the rest.
    const auto recorded = [&] {
        return RecordedHalfMove{
            n, side, cellText(h.FromSquare, orientation) + "-" + cellText(h.ToSquare, orientation)};
    };
    // After the departure nothing is replayed or judged, so the two boards are never compared
    // again unless a rewind or restart undoes it.
    if (reading.departure) {
        reading.rest.push_back(recorded());
        return;
    }
    const ChessPosition& p = reading.position;
    std::string reason;
    const Candidate c = candidateOf(p, h, h.Promotion, orientation);
    std::optional<ChessPosition> after;
    // Also catches a record with Black's half but not White's, since the position still waits for
    // White.
    if (p.sideToMove() != side) {
        reason = "a move out of turn";
    } else if (c.move && (after = p.afterLegal(*c.move)).has_value()) {
        const RecordedPromotions promotions{record.Half[0].Promotion, record.Half[1].Promotion};
        // Must be empty before the replay, or cells of an earlier half-move would be compared too.
        m_changed->cells.reset();
        replayHalfMove(*m_board, h.FromSquare, h.ToSquare, promotions);
        if (showsChessAfter(p, *c.move, *after)) {
            reading.moves.push_back(*c.move);
            reading.position = *after;
            return;
        }
        reason = "the move rules play it otherwise than chess";
    } else if (const ChessOutcome over = p.outcome(); over != ChessOutcome::Ongoing) {
        // Tested before the finer reasons, because once the game is over no move is legal and
        // those would hide why.
        reason =
            over == ChessOutcome::Checkmate ? "a move after checkmate" : "a move after stalemate";
    } else {
        reason = c.move ? whyNotChess(p, *c.move) : c.reason;
    }
    // The departing half-move is also the first entry of the rest, so the moves and the rest
    // together cover the whole game.
    reading.departure = ChessDeparture{recorded(), reason};
    reading.rest.push_back(reading.departure->halfMove);
}

ChessReading readAsChess(const std::vector<MoveRecord>& records, Orientation orientation) {
    ChessReader reader;
    reader.restart(orientation);
    // No slot reaches this limit, so no snapshots are kept for a reading that is done once and
    // handed out.
    reader.readSlots(records, 0, std::numeric_limits<int>::max());
    return std::move(reader.m_reading);
}

}  // namespace varnel
