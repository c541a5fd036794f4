#include "mail/mailtext.h"

#include <string_view>

#include "core/orientation.h"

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

std::string picture(const Position& position) {
    std::string text = std::string(FileLetterLine) + LineBreak;
    text += std::string(FrameLine) + LineBreak;
    for (int rank = 8; rank >= 1; --rank) {
        const int firstSquare = 8 * (8 - rank);
        const std::string label = {' ', static_cast<char>('0' + rank)};
        text += label + LeftBorder;
        for (int i = firstSquare; i < firstSquare + 8; ++i) {
            text += squareText(position.squares[static_cast<std::size_t>(i)], i);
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

std::string OutputBoard(GameBoard& board) {
    if (!board.position().orientation.isFlipped()) {
        return picture(board.position());
    }
    // The picture is drawn on the board turned to the normal orientation, and the board is
    // turned back afterwards; the window sees one change.
    const GameBoard::ChangeGroup oneChange(board, "OutputBoard");
    SwitchSides(board);
    std::string text = picture(board.position());
    SwitchSides(board);
    return text;
}

}  // namespace varnel
