// Small value types shared by every layer: cells, piece letters, truth values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace varnel {

// Truth values of the game state and of the stored files: -1 true, 0 false.
inline constexpr std::int16_t TrueValue = -1;
inline constexpr std::int16_t FalseValue = 0;

// Cells 0 to 63 are the squares in screen order (8 x row + column, row 0 at the top).
inline constexpr int SquareCount = 64;
// The piece in the hand. A pick-up copies the whole origin cell here.
inline constexpr int HoldCell = 64;
// An extra drop target right of the top row; its code is never set and stays 0.
inline constexpr int SpareCell = 65;
inline constexpr int CellCount = 66;

struct BoardCell {
    std::string Piece;      // "K" .. "P" White, "k" .. "p" Black, "" empty
    std::int16_t Code = 0;  // 10 x (screen column + 1) + (screen row + 1); 0 where never set
};

using Cells = std::array<BoardCell, CellCount>;

// The file label text of the two orientations (53 characters each).
inline constexpr const char* NormalFileLabel =
    "   A      B      C      D      E      F      G      H";
inline constexpr const char* FlippedFileLabel =
    "   H      G      F      E      D      C      B      A";

}  // namespace varnel
