// Square codes, their reverse, and the two letter tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnel {

// True for 0 to 65, the indices that address a cell at all.
constexpr bool isCellIndex(int i) {
    return i >= 0 && i < 66;
}

// True for the cells a press or a drop may name: the 64 squares and the SpareCell. The
// HoldCell (64) is hidden and is neither.
constexpr bool isPlayCell(int i) {
    return isCellIndex(i) && i != 64;
}

// The code of square index i (0 to 63): 10 x (column + 1) + (row + 1).
constexpr std::int16_t codeOfCell(int i) {
    return static_cast<std::int16_t>(10 * (i % 8 + 1) + (i / 8 + 1));
}

// The reverse, as the diagonal walk uses it: 8 x (code mod 10) + (code div 10) - 9.
// Codes that are not square codes give indices outside 0 to 63; callers check.
constexpr int cellOfCode(int code) {
    return 8 * (code % 10) + code / 10 - 9;
}

// 1 for a black piece letter, 0 for anything else ("" and White's letters included).
std::int16_t IsBlackPiece(std::string_view letter);

// True (-1) when a and b are piece letters of the same colour; false (0) otherwise,
// in particular whenever either letter is empty.
std::int16_t SameSide(std::string_view a, std::string_view b);

// True for the twelve piece letters.
bool isPieceLetter(std::string_view letter);

// The chess square ("e2") that square index i (0 to 63) stands for in the given orientation
// (flipped = 1). Empty for an index that is not a square.
std::string squareName(int i, std::int16_t flipped);

// The square index of a chess square name ("e2", case-insensitive) in the given orientation,
// or -1 when the text names no square.
int cellOfSquareName(std::string_view name, std::int16_t flipped);

}  // namespace varnel
