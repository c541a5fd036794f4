#include "mail/mailtext.h"

#include <array>
#include <string_view>

namespace varnel {

namespace {

constexpr const char* FileLetterLine = "     a b c d e f g h";
constexpr const char* FrameLine = "   +-----------------+";
constexpr const char* LeftBorder = " | ";
constexpr const char* RightBorder = "|";
constexpr const char* LightSquare = "- ";
constexpr const char* DarkSquare = "= ";

// The two characters of square i: its letter and a blank, or the glyph of its empty square.
// The glyph depends on the index alone (light when row + column is even). A stranger on a
// square is written as its text.
std::string squareText(const Piece& piece, int i) {
    if (!piece.isEmpty()) {
        return piece.text() + " ";
    }
    return (i / 8 + i % 8) % 2 == 0 ? LightSquare : DarkSquare;
}

std::string picture(const std::array<Piece, SquareCount>& squares) {
    std::string text = std::string(FileLetterLine) + LineBreak;
    text += std::string(FrameLine) + LineBreak;
    for (int rank = 8; rank >= 1; --rank) {
        const int firstSquare = 8 * (8 - rank);
        const std::string label = {' ', static_cast<char>('0' + rank)};
        text += label + LeftBorder;
        for (int i = firstSquare; i < firstSquare + 8; ++i) {
            text += squareText(squares[static_cast<std::size_t>(i)], i);
        }
        text += RightBorder + label + LineBreak;
    }
    text += std::string(FrameLine) + LineBreak;
    text += std::string(FileLetterLine) + LineBreak;
    return text;
}

}  // namespace

std::string OutputMoveList(const std::vector<std::string>& lines) {
    std::size_t size = 2 * std::string_view(LineBreak).size();
    for (const std::string& line : lines) {
        size += line.size() + std::string_view(LineBreak).size();
    }
    std::string text;
    text.reserve(size);
    text += LineBreak;
    for (const std::string& line : lines) {
        text += line;
        text += LineBreak;
    }
    text += LineBreak;
    return text;
}

std::string OutputBoard(const Position& position) {
    // The squares of a flipped game lie turned: drawn as the board turned back would show them.
    return picture(position.orientation.isFlipped() ? turnedSquares(position.squares)
                                                    : position.squares);
}

}  // namespace varnel
