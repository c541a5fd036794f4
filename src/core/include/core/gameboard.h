// The board of the open game: the position, what each square shows, the piece in the hand, the
// switch button's offer and the changed-flag. It changes only through the game's procedures
// (glbMouseDown, glbDragDrop, DragTimeout, replayHalfMove, new_board, SwitchSides), each of which
// tells the view once what it changed. The running program has one; tests make their own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/boardview.h"
#include "core/errorlog.h"
#include "core/moverecorder.h"
#include "core/moverules.h"
#include "core/position.h"
#include "core/types.h"

namespace varnel {

struct RecordedPromotions;

// What a board holds apart from its view, the hand and the switch: kept to put a board back
// exactly as it stood (the take back of the last half-move restores the board a replay left).
struct BoardSnapshot {
    Position position;
    std::array<Piece, CellIndexCount> pictures{};
    bool dirty = false;

    bool operator==(const BoardSnapshot&) const = default;
};

// What one drop of the piece in the hand did.
enum class DropKind {
    NothingHeld,  // no piece was in the hand (the time-out came first): nothing happened
    NoMove,       // a drop on its origin, or of a piece from the SpareCell: it lands, unjudged
    Accepted,     // the move tests accepted it: carried out, recorded, the turn passed
    Refused,      // the move tests refused it: the piece went back to its origin
};

struct DropOutcome {
    DropKind kind = DropKind::NothingHeld;
    // What was dropped, and where it landed (the target, or its origin when refused).
    std::optional<Hold> hold;
    std::optional<Cell> landing;
    // What an accepted drop did besides moving the piece.
    DropEffects effects;
    // What a pawn that landed on the top or bottom row became.
    std::optional<Piece> promoted;
};

// The description given for a failure that carries no text of its own.
inline constexpr const char* UnknownFailure = "Unknown failure";

class GameBoard {
  public:
    // Every cell empty, White to move, the normal orientation, nothing held. Failures are
    // reported to errors, which must outlive the board.
    explicit GameBoard(ErrorSink& errors);
    GameBoard(const GameBoard&) = delete;
    GameBoard& operator=(const GameBoard&) = delete;

    // The window that is told of changes. Without one nobody is told. The view must outlive
    // its use.
    void setView(BoardView* view) { m_view = view; }
    // Where accepted live moves go; without one they are played unrecorded.
    void setRecorder(MoveRecorder* recorder) { m_recorder = recorder; }
    ErrorSink& errors() const { return m_errors; }

    const Position& position() const { return m_position; }
    // What the square of a cell shows: its piece, except where a promotion placed something
    // other than one of the pawn's own queen, rook, bishop and knight; that square keeps the
    // picture it had until it changes again.
    const Piece& picture(Cell cell) const {
        return m_pictures[static_cast<std::size_t>(cell.index())];
    }
    // The piece in the hand, between a pick-up and its drop or put-back.
    const std::optional<Hold>& hold() const { return m_hold; }

    // The board may be turned: offered by every set-up, withdrawn by every drop.
    bool switchOffered() const { return m_switchOffered; }
    void setSwitchOffered(bool offered);
    // The game changed since it was last saved or opened. Every accepted move and every turn
    // sets it, a set-up clears it; the game file and the title box set it too.
    bool dirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    // The orientation the game records (New, a game file). The squares are laid out anew only by
    // the next set-up (normal) and turn.
    void setOrientation(Orientation orientation) { m_position.orientation = orientation; }

    // Forgets the en-passant record. A set-up keeps it, so a game that starts afresh (New, a
    // replay) forgets it first: else a pawn of the new game could take en passant by a record
    // that no move of that game made.
    void forgetEnPassant() { m_position.enPassant = EnPassantRecord{}; }

    // Replaces the whole position, pieces and pictures alike, as a set-up does: for starting
    // from a position of one's own. A piece in the hand goes back first (into the old position).
    void setPosition(const Position& position);

    // The position, the pictures and the changed-flag as they stand.
    BoardSnapshot snapshot() const { return {m_position, m_pictures, m_dirty}; }
    // Puts them back as a snapshot holds them; every cell and the labels count as changed. A
    // piece in the hand goes back first (into the old position). The switch is left as it is.
    void restore(const BoardSnapshot& snapshot);

    // Makes the commands run during its life one command for the view: it is told once, when
    // the outermost group ends. A failure of the view is reported under procedure.
    class ChangeGroup {
      public:
        ChangeGroup(GameBoard& board, const char* procedure);
        ~ChangeGroup();
        ChangeGroup(const ChangeGroup&) = delete;
        ChangeGroup& operator=(const ChangeGroup&) = delete;

      private:
        GameBoard& m_board;
    };

  private:
    friend void glbMouseDown(GameBoard& board, int cell);
    friend void glbDragDrop(GameBoard& board, int cell, std::optional<PieceKind> promotion);
    friend DropOutcome dropHeld(GameBoard& board, Cell target, std::optional<PieceKind> promotion);
    friend void DragTimeout(GameBoard& board);
    friend void replayHalfMove(GameBoard& board, int from, int to,
                               const RecordedPromotions& promotions);
    friend void new_board(GameBoard& board);
    friend void SwitchSides(GameBoard& board);

    // Runs one command under procedure's name: one notification at its end, and a failure that
    // escapes it (running out of memory) reported under that name.
    template <typename Body>
    void command(const char* procedure, Body body);
    // The cell of a cell index handed in from outside, or a report under procedure.
    std::optional<Cell> acceptCell(int index, const char* procedure);
    void report(const std::string& description, const char* procedure) noexcept;
    // Tells the view now what has changed so far.
    void flush();

    // A cell gets a piece, and its square that piece's picture.
    void place(Cell cell, const Piece& piece);
    void pickUp(Cell cell);
    // The drop of the piece in the hand on target. A replay passes the promotions it recorded
    // and is not recorded again; a live drop passes the piece chosen (the queen when none).
    DropOutcome drop(Cell target, const RecordedPromotions* recorded,
                     std::optional<PieceKind> chosen);
    Piece promote(Cell target, const Piece& pawn, const RecordedPromotions* recorded,
                  std::optional<PieceKind> chosen);
    // Hands something to the recorder; its failure is reported and the move goes on.
    template <typename Call>
    void record(Call call);
    // The piece in the hand goes back to its origin; nothing when none is held.
    void putBack();
    void setUp();
    void turn();

    ErrorSink& m_errors;
    BoardView* m_view = nullptr;
    MoveRecorder* m_recorder = nullptr;
    Position m_position;
    std::array<Piece, CellIndexCount> m_pictures{};  // by cell index; 64, the hand, unused
    std::optional<Hold> m_hold;
    bool m_switchOffered = false;
    bool m_dirty = false;

    BoardChange m_pending;
    int m_groupDepth = 0;
    const char* m_groupProcedure = nullptr;
};

template <typename Body>
void GameBoard::command(const char* procedure, Body body) {
    ChangeGroup group(*this, procedure);
    try {
        body();
    } catch (const std::exception& e) {
        report(e.what(), procedure);
    } catch (...) {
        report(UnknownFailure, procedure);
    }
}

}  // namespace varnel
