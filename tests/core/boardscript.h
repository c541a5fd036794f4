// The board's commands as short lines of text ("press e2", "drop e4", "timeout"), and what its
// view was told and what the board looked like, as text: a test reads as the situation it plays,
// and a failure shows the difference at a glance.
#pragma once

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boardfixture.h"
#include "core/boardview.h"
#include "core/gameboard.h"
#include "core/moveinput.h"
#include "core/newboard.h"
#include "core/orientation.h"

namespace varnel::testing {

// A cell index ("36", also one that names no cell) or a cell by name in the orientation ("e4",
// "spare").
inline int indexOf(std::string_view word, Orientation orientation) {
    if (!word.empty() &&
        (std::isdigit(static_cast<unsigned char>(word[0])) != 0 || word[0] == '-')) {
        return std::stoi(std::string(word));
    }
    return cellNamed(word, orientation).index();
}

// The words of a line, split at blanks.
inline std::vector<std::string> wordsOf(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        if (end > pos) {
            words.emplace_back(line.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return words;
}

// The commands of a script, "press e2, drop e4": split at ", ".
inline std::vector<std::string> commandsOf(std::string_view script) {
    std::vector<std::string> commands;
    std::size_t pos = 0;
    while (pos < script.size()) {
        const std::size_t end = std::min(script.find(", ", pos), script.size());
        commands.emplace_back(script.substr(pos, end - pos));
        pos = end + 2;
    }
    return commands;
}

// Plays "e2-e4 e7-e5 ..." with the calls a mouse makes. True when every move passed the turn.
inline bool playMoves(CoreBoard& b, std::string_view moves) {
    for (const std::string& move : wordsOf(moves)) {
        if (!b.play(move)) {
            return false;
        }
    }
    return true;
}

// Runs one command: "press <cell>", "drop <cell>", "timeout", "new board", "turn" or
// "replay <from> <to> [<promotion>]", cells as indexOf reads them in the board's orientation. A
// drop that would promote asks chooser first when there is one, as the board widget does;
// without one it takes the queen.
inline void run(GameBoard& board, std::string_view command, RecordingBoardView* chooser = nullptr) {
    const std::vector<std::string> words = wordsOf(command);
    const Orientation o = board.position().orientation;
    if (words.empty()) {
        throw std::invalid_argument("no command");
    }
    if (words[0] == "press" && words.size() == 2) {
        glbMouseDown(board, indexOf(words[1], o));
    } else if (words[0] == "drop" && words.size() == 2) {
        if (chooser != nullptr) {
            dropAsking(board, indexOf(words[1], o), *chooser);
        } else {
            glbDragDrop(board, indexOf(words[1], o));
        }
    } else if (command == "timeout") {
        DragTimeout(board);
    } else if (command == "new board") {
        new_board(board);
    } else if (command == "turn") {
        SwitchSides(board);
    } else if (words[0] == "replay" && (words.size() == 3 || words.size() == 4)) {
        replayHalfMove(board, indexOf(words[1], o), indexOf(words[2], o),
                       words.size() == 4 ? words[3] : "");
    } else {
        throw std::invalid_argument("no such command: " + std::string(command));
    }
}

// Runs the commands of a script one after another.
inline void runScript(GameBoard& board, std::string_view script) {
    for (const std::string& command : commandsOf(script)) {
        run(board, command);
    }
}

// "36 52 hold switch": the changed cells by index (or, given an orientation, by name in
// alphabetical order, so that one text fits both orientations), then the flags that are set.
inline std::string describe(const BoardChange& change,
                            std::optional<Orientation> orientation = std::nullopt) {
    std::vector<std::string> words;
    for (int i = 0; i < CellIndexCount; ++i) {
        if (change.cells.test(static_cast<std::size_t>(i))) {
            words.push_back(!orientation      ? std::to_string(i)
                            : i == SpareIndex ? std::string("spare")
                                              : squareName(i, *orientation));
        }
    }
    if (orientation) {
        std::sort(words.begin(), words.end());
    }
    if (change.hold) {
        words.emplace_back("hold");
    }
    if (change.layout) {
        words.emplace_back("layout");
    }
    if (change.switchOffered) {
        words.emplace_back("switch");
    }
    std::string out;
    for (const std::string& word : words) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// Every notification the view has had, described.
inline std::vector<std::string> told(const RecordingBoardView& view,
                                     std::optional<Orientation> orientation = std::nullopt) {
    std::vector<std::string> out;
    for (const BoardChange& change : view.changes) {
        out.push_back(describe(change, orientation));
    }
    return out;
}

// "0 1 2 ... 63", as describe() lists the cells of a set-up or a turn: both rewrite every square.
inline std::string allSquares() {
    std::string out;
    for (int i = 0; i < SquareCount; ++i) {
        out += (i == 0 ? "" : " ") + std::to_string(i);
    }
    return out;
}

// The pictures of the 64 squares and the SpareCell, a letter or "." each (a stranger as "?").
inline std::string picturesOf(const GameBoard& board) {
    Position shown;
    for (int i = 0; i < SquareCount; ++i) {
        shown.squares[static_cast<std::size_t>(i)] = board.picture(Cell::square(i));
    }
    shown.spare = board.picture(Cell::spare());
    return lettersOf(shown);
}

// The whole board in one line: pieces, pictures, the hand, whose move, the en-passant record,
// the orientation, the switch and the changed-flag.
inline std::string stateOf(const GameBoard& board) {
    const Position& p = board.position();
    std::string out = lettersOf(p) + " / " + picturesOf(board);
    if (board.hold()) {
        out += " holding " + board.hold()->piece.text() + " from " +
               std::to_string(board.hold()->from.index());
    }
    out += p.sideToMove == Side::White ? " white" : " black";
    out += " en passant " + std::to_string(p.enPassant.square) + (p.enPassant.live ? " live" : "");
    out +=
        " orientation " + std::to_string(p.orientation.fileValue()) + (p.turned ? " turned" : "");
    out += board.switchOffered() ? " switch" : "";
    out += board.dirty() ? " dirty" : "";
    return out;
}

}  // namespace varnel::testing
