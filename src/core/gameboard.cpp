#include "core/gameboard.h"

#include <cassert>

namespace varnel {

GameBoard::GameBoard(ErrorSink& errors) : m_errors(errors) {}

void GameBoard::setSwitchOffered(bool offered) {
    if (offered != m_switchOffered) {
        m_switchOffered = offered;
        m_pending.switchOffered = true;
    }
    // Outside any command (the File commands set it): tell the view at once.
    if (m_groupDepth == 0) {
        flush();
    }
}

void GameBoard::setPosition(const Position& position) {
    command("setPosition", [&] {
        putBack();
        m_position = position;
        for (int i = 0; i < SquareCount; ++i) {
            place(Cell::square(i), position.squares[static_cast<std::size_t>(i)]);
        }
        place(Cell::spare(), position.spare);
        m_pending.layout = true;
    });
}

void GameBoard::restore(const BoardSnapshot& snapshot) {
    command("restore", [&] {
        putBack();
        m_position = snapshot.position;
        m_pictures = snapshot.pictures;
        m_dirty = snapshot.dirty;
        m_pending.cells.set();
        m_pending.cells.reset(HandIndex);
        m_pending.layout = true;
    });
}

GameBoard::ChangeGroup::ChangeGroup(GameBoard& board, const char* procedure) : m_board(board) {
    if (m_board.m_groupDepth++ == 0) {
        m_board.m_groupProcedure = procedure;
    }
}

GameBoard::ChangeGroup::~ChangeGroup() {
    assert(m_board.m_groupDepth > 0);
    if (--m_board.m_groupDepth == 0) {
        m_board.flush();
    }
}

std::optional<Cell> GameBoard::acceptCell(int index, const char* procedure) {
    // Indices reach the board from the window, the command line and stored games; a bad one is
    // told and refused before it can address anything.
    const std::optional<Cell> cell = Cell::fromIndex(index);
    if (!cell) {
        report(cellIndexFaultText(index), procedure);
    }
    return cell;
}

void GameBoard::report(const std::string& description, const char* procedure) noexcept {
    try {
        m_errors.ReportError(description, procedure);
    } catch (...) {
        // The reporter is the last resort; if it fails too there is nobody left to tell.
    }
}

void GameBoard::flush() {
    if (!m_pending.any()) {
        return;
    }
    const BoardChange change = m_pending;
    m_pending = BoardChange{};
    if (m_view == nullptr) {
        return;
    }
    const char* procedure = m_groupProcedure != nullptr ? m_groupProcedure : "BoardView";
    try {
        m_view->boardChanged(change);
    } catch (const std::exception& e) {
        report(e.what(), procedure);
    } catch (...) {
        report(UnknownFailure, procedure);
    }
}

void GameBoard::place(Cell cell, const Piece& piece) {
    m_position[cell] = piece;
    m_pictures[static_cast<std::size_t>(cell.index())] = piece;
    m_pending.cells.set(static_cast<std::size_t>(cell.index()));
}

}  // namespace varnel
