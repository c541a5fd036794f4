// What the core tests share: a move recorder that remembers what the core handed it, and a
// board set up the way the program sets one up, in either orientation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gamecore.h"
#include "core/moveinput.h"
#include "core/moverecorder.h"
#include "core/newboard.h"
#include "core/orientation.h"
#include "core/squares.h"
#include "recordingview.h"

namespace varnel::testing {

// Stands where the move history stands. Every call also goes into the view's call list, so a
// test sees it in order with the window operations.
class FakeRecorder : public MoveRecorder {
  public:
    struct Added {
        int from;
        int to;
        std::string moving;    // the HoldCell letter when addmove ran
        std::string captured;  // Cells(to) when addmove ran
        int sideToMove;
    };

    FakeRecorder(GameCore& g, RecordingView& view) : m_g(g), m_view(view) {}

    std::vector<Added> added;
    std::vector<std::pair<int, std::string>> stored;  // (half, letter)
    // What recordedPromotion answers, by (record index, half).
    std::map<std::pair<int, int>, std::string> recorded;
    bool throwOnAdd = false;

    void addmove(std::int16_t from, std::int16_t to) override {
        m_view.calls.push_back("addmove " + std::to_string(from) + " " + std::to_string(to));
        if (throwOnAdd) {
            throw std::runtime_error("history is full");
        }
        added.push_back({from, to, m_g.Cells[HoldCell].Piece,
                         m_g.Cells.at(static_cast<std::size_t>(to)).Piece, m_g.SideToMove});
    }
    void storePromotion(int half, const std::string& letter) override {
        m_view.calls.push_back("storePromotion " + std::to_string(half) + " " + letter);
        stored.emplace_back(half, letter);
    }
    std::string recordedPromotion(int index, int half) const override {
        m_view.calls.push_back("recordedPromotion " + std::to_string(index) + " " +
                               std::to_string(half));
        const auto it = recorded.find({index, half});
        return it == recorded.end() ? std::string() : it->second;
    }

  private:
    GameCore& m_g;
    RecordingView& m_view;
};

// A game core on a recording view with the starting position set up, turned when flipped is
// 1, with the changed-flag and the call list cleared.
struct CoreBoard {
    RecordingView view;
    GameCore g{view};
    FakeRecorder recorder{g, view};

    explicit CoreBoard(int flipped = 0) {
        g.recorder = &recorder;
        new_board(g);
        if (flipped == 1) {
            SwitchSides(g);
        }
        g.GameDirty = FalseValue;
        view.clearCalls();
    }

    // The cell of a chess square ("e2") in the current orientation.
    int cell(std::string_view square) const {
        const int i = cellOfSquareName(square, g.BoardFlipped);
        if (i < 0) {
            throw std::invalid_argument("no square " + std::string(square));
        }
        return i;
    }
    std::string& letter(int i) { return g.Cells.at(static_cast<std::size_t>(i)).Piece; }
    std::string& at(std::string_view square) { return letter(cell(square)); }

    // Puts a letter on a cell as if it had always stood there, its picture shown.
    void put(int i, const std::string& piece) {
        letter(i) = piece;
        view.shown.at(static_cast<std::size_t>(i)) = piece;
    }
    // Empties the 64 squares (codes stay), so a test can place the pieces it needs.
    void clearSquares() {
        for (int i = 0; i < SquareCount; ++i) {
            put(i, "");
        }
    }
    // "Ke4 rh3 pd7": a letter and a square per word.
    void place(std::string_view words) {
        std::size_t pos = 0;
        while (pos < words.size()) {
            const std::size_t end = std::min(words.find(' ', pos), words.size());
            const std::string_view word = words.substr(pos, end - pos);
            if (!word.empty()) {
                put(cell(word.substr(1)), std::string(word.substr(0, 1)));
            }
            pos = end + 1;
        }
    }

    // A press on from and a drop on to, as the mouse gives them. True when the turn passed.
    bool play(int from, int to) {
        const std::int16_t before = g.SideToMove;
        glbMouseDown(g, static_cast<std::int16_t>(from));
        glbDragDrop(g, static_cast<std::int16_t>(to));
        return g.SideToMove != before;
    }
    // "e2-e4" in the current orientation.
    bool play(std::string_view move) {
        const std::size_t dash = move.find('-');
        return play(cell(move.substr(0, dash)), cell(move.substr(dash + 1)));
    }

    // The letters of all 66 cells.
    std::vector<std::string> letters() const {
        std::vector<std::string> out;
        for (const BoardCell& c : g.Cells) {
            out.push_back(c.Piece);
        }
        return out;
    }
};

}  // namespace varnel::testing
