#include "mail/mailtext.h"

#include <cstddef>
#include <utility>

#include "core/orientation.h"
#include "core/types.h"
#include "core/watchedstep.h"

namespace varnel {

namespace {

constexpr const char* FileLetterLine = "     a b c d e f g h";
constexpr const char* FrameLine = "   +-----------------+";
constexpr const char* LeftBorder = " | ";
constexpr const char* RightBorder = "|";
constexpr const char* LightSquare = "- ";
constexpr const char* DarkSquare = "= ";

// One step of OutputMoveList. Without a reporter there is nobody to tell: a failed step just
// leaves its piece out, as it does after a report.
template <typename Step>
void moveListStep(BoardView* reporter, Step&& step) {
    if (reporter != nullptr) {
        watchStep(*reporter, "OutputMoveList", std::forward<Step>(step));
        return;
    }
    try {
        std::forward<Step>(step)();
    } catch (...) {
    }
}

// The two characters of cell i: its letter and a blank, or the glyph of its empty square.
// The glyph depends on the cell index alone (light when row + column is even).
std::string squareText(const BoardCell& cell, int i) {
    if (!cell.Piece.empty()) {
        return cell.Piece + " ";
    }
    return (i / 8 + i % 8) % 2 == 0 ? LightSquare : DarkSquare;
}

}  // namespace

std::string OutputMoveList(const std::vector<std::string>& lines, BoardView* reporter) {
    std::string text;
    moveListStep(reporter, [&] { text += LineBreak; });
    for (const std::string& line : lines) {
        moveListStep(reporter, [&] { text += line + LineBreak; });
    }
    moveListStep(reporter, [&] { text += LineBreak; });
    return text;
}

std::string OutputBoard(GameCore& g) {
    auto step = [&g](auto&& f) { watchStep(g.view, "OutputBoard", f); };
    std::string text;

    step([&] {
        g.FlippedForOutput = FalseValue;
        if (g.BoardFlipped == 1) {
            g.FlippedForOutput = TrueValue;
            SwitchSides(g);
        }
    });

    step([&] { text += std::string(FileLetterLine) + LineBreak; });
    step([&] { text += std::string(FrameLine) + LineBreak; });
    for (int rank = 8; rank >= 1; --rank) {
        const int firstCell = 8 * (8 - rank);
        step([&] {
            const std::string label = {' ', static_cast<char>('0' + rank)};
            std::string line = label + LeftBorder;
            for (int cell = firstCell; cell < firstCell + 8; ++cell) {
                line += squareText(g.Cells[static_cast<std::size_t>(cell)], cell);
            }
            line += RightBorder + label + LineBreak;
            text += line;
        });
    }
    step([&] { text += std::string(FrameLine) + LineBreak; });
    step([&] { text += std::string(FileLetterLine) + LineBreak; });

    step([&] {
        if (g.FlippedForOutput == TrueValue) {
            SwitchSides(g);
        }
    });
    return text;
}

}  // namespace varnel
