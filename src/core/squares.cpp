/*
 * Sorts piece letters by case and converts between cell indices and square names. The two
 * conversions undo each other when given the same flipped value, of which only 1 counts as
 * flipped.
 */
#include "core/squares.h"

namespace varnel {

namespace {

constexpr std::string_view WhiteLetters = "KQRBNP";
constexpr std::string_view BlackLetters = "kqrbnp";

bool isOneOf(std::string_view letter, std::string_view letters) {
    // The size test comes first, so an empty text is never indexed.
    return letter.size() == 1 && letters.find(letter[0]) != std::string_view::npos;
}

}  // namespace

std::int16_t IsBlackPiece(std::string_view letter) {
    return isOneOf(letter, BlackLetters) ? 1 : 0;
}

// Yes is -1 here but 1 in IsBlackPiece, so compare with 0. Two empty texts are not on the same
// side.
std::int16_t SameSide(std::string_view a, std::string_view b) {
    if (isOneOf(a, WhiteLetters)) {
        return isOneOf(b, WhiteLetters) ? -1 : 0;
    }
    if (isOneOf(a, BlackLetters)) {
        return isOneOf(b, BlackLetters) ? -1 : 0;
    }
    return 0;
}

bool isPieceLetter(std::string_view letter) {
    return isOneOf(letter, WhiteLetters) || isOneOf(letter, BlackLetters);
}

std::string squareName(int i, std::int16_t flipped) {
    if (i < 0 || i >= 64) {
        return {};
    }
    const int row = i / 8;
    const int column = i % 8;
    const char* files = flipped == 1 ? "hgfedcba" : "abcdefgh";
    // Cell 12 is row 1, column 4: e7 normally, d2 when flipped.
    const int rank = flipped == 1 ? row + 1 : 8 - row;
    return {files[column], static_cast<char>('0' + rank)};
}

int cellOfSquareName(std::string_view name, std::int16_t flipped) {
    if (name.size() != 2) {
        return -1;
    }
    const char file = static_cast<char>(name[0] | 0x20);  // lower case
    const char rank = name[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') {
        return -1;
    }
    const int f = file - 'a';
    const int r = rank - '1';
    // For "e2" this gives cell 52 normally and 11 when flipped.
    const int column = flipped == 1 ? 7 - f : f;
    const int row = flipped == 1 ? r : 7 - r;
    return 8 * row + column;
}

}  // namespace varnel
