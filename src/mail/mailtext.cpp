#include "mail/mailtext.h"

#include <cstddef>
#include <exception>

#include "core/orientation.h"
#include "core/types.h"

namespace varnel {

namespace {

constexpr const char* FileLetterLine = "     a b c d e f g h";
constexpr const char* FrameLine = "   +-----------------+";
constexpr const char* LeftBorder = " | ";
constexpr const char* RightBorder = "|";
constexpr const char* LightSquare = "- ";
constexpr const char* DarkSquare = "= ";

// Runs one step of a rendering. A failure is handed to report and the rendering goes on with
// its next step: what the failed step was to add is simply missing from the text.
template <typename Step, typename Report>
void runStep(Step&& step, Report&& report) {
    try {
        step();
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("Unknown error");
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
    auto report = [reporter](const char* description) {
        if (reporter != nullptr) {
            reporter->reportError(description, "OutputMoveList");
        }
    };
    std::string text;
    runStep([&] { text += LineBreak; }, report);
    for (const std::string& line : lines) {
        runStep([&] { text += line + LineBreak; }, report);
    }
    runStep([&] { text += LineBreak; }, report);
    return text;
}

std::string OutputBoard(GameCore& g) {
    auto report = [&g](const char* description) { g.view.reportError(description, "OutputBoard"); };
    std::string text;

    runStep(
        [&] {
            g.FlippedForOutput = FalseValue;
            if (g.BoardFlipped == 1) {
                g.FlippedForOutput = TrueValue;
                SwitchSides(g);
            }
        },
        report);

    runStep([&] { text += std::string(FileLetterLine) + LineBreak; }, report);
    runStep([&] { text += std::string(FrameLine) + LineBreak; }, report);
    for (int rank = 8; rank >= 1; --rank) {
        const int firstCell = 8 * (8 - rank);
        runStep(
            [&] {
                const std::string label = " " + std::to_string(rank);
                std::string line = label + LeftBorder;
                for (int cell = firstCell; cell < firstCell + 8; ++cell) {
                    line += squareText(g.Cells[static_cast<std::size_t>(cell)], cell);
                }
                line += RightBorder + label + LineBreak;
                text += line;
            },
            report);
    }
    runStep([&] { text += std::string(FrameLine) + LineBreak; }, report);
    runStep([&] { text += std::string(FileLetterLine) + LineBreak; }, report);

    runStep(
        [&] {
            if (g.FlippedForOutput == TrueValue) {
                SwitchSides(g);
            }
        },
        report);
    return text;
}

}  // namespace varnel
