// A board set up the way the program sets one up, in either orientation, on a recording view
// and a fake move recorder; moves are played with the calls a mouse makes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/gameboard.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"
#include "core/types.h"
#include "recordingviews.h"

namespace varnel::testing {

// The cell a name stands for in an orientation: a chess square ("e2") or "spare".
inline Cell cellNamed(std::string_view name, Orientation orientation) {
    if (name == "spare") {
        return Cell::spare();
    }
    const auto cell = cellOfSquareName(name, orientation);
    if (!cell) {
        throw std::invalid_argument("no square " + std::string(name));
    }
    return *cell;
}

// The 64 squares and the SpareCell as text, a letter or "." each (a stranger as "?").
inline std::string lettersOf(const Position& position) {
    std::string out;
    const auto letter = [](const Piece& p) {
        return p.isEmpty() ? std::string(".") : p.isStandard() ? p.text() : std::string("?");
    };
    for (const Piece& p : position.squares) {
        out += letter(p);
    }
    return out + letter(position.spare);
}

struct CoreBoard {
    RecordingErrors errors;
    RecordingBoardView view;
    FakeRecorder recorder;
    GameBoard board{errors};

    // The starting position, turned when flipped; the game unchanged and nothing told yet.
    explicit CoreBoard(bool flipped = false) {
        board.setView(&view);
        board.setRecorder(&recorder);
        new_board(board);
        if (flipped) {
            SwitchSides(board);
        }
        board.setDirty(false);
        view.changes.clear();
    }

    const Position& position() const { return board.position(); }
    Cell cell(std::string_view name) const { return cellNamed(name, position().orientation); }
    const Piece& at(std::string_view name) const { return position()[cell(name)]; }
    const Piece& at(int index) const { return position()[*Cell::fromIndex(index)]; }

    // Changes the position as a set-up would, then forgets what the view was told.
    template <typename Edit>
    void edit(Edit change) {
        Position p = position();
        change(p);
        board.setPosition(p);
        view.changes.clear();
    }
    // Puts a piece ("K", "" for none, or any text) on a cell.
    void put(Cell cell, std::string_view text) {
        edit([&](Position& p) { p[cell] = Piece::fromText(text); });
    }
    void put(std::string_view name, std::string_view text) { put(cell(name), text); }
    // Empties the 64 squares, so a test can place the pieces it needs.
    void clearSquares() {
        edit([](Position& p) { p.squares.fill(Piece()); });
    }
    // "Ke4 rh3 pd7": a letter and a square per word.
    void place(std::string_view words) {
        std::size_t pos = 0;
        while (pos < words.size()) {
            const std::size_t end = std::min(words.find(' ', pos), words.size());
            const std::string_view word = words.substr(pos, end - pos);
            if (!word.empty()) {
                put(word.substr(1), word.substr(0, 1));
            }
            pos = end + 1;
        }
    }

    // A press on from and a drop on to, as the mouse gives them. True when the turn passed.
    bool play(int from, int to) {
        const Side before = position().sideToMove;
        glbMouseDown(board, from);
        dropAsking(board, to, view);
        return position().sideToMove != before;
    }
    // "e2-e4" (or "spare-e4") in the current orientation.
    bool play(std::string_view move) {
        const std::size_t dash = move.find('-');
        return play(cell(move.substr(0, dash)).index(), cell(move.substr(dash + 1)).index());
    }

    std::string letters() const { return lettersOf(position()); }
};

}  // namespace varnel::testing
