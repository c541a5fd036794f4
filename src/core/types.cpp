/*
 * Turns pieces and board squares into text and back. One of the six piece letters gives a standard
 * piece, upper case for White and lower case for Black, while other non-empty text is kept whole
 * as a stranger so that text() returns it unchanged. Square names follow the orientation, and both
 * square functions must keep to the same mapping.
 */
#include "core/types.h"

namespace varnel {

namespace {

// A letter's position is its PieceKind value, as both conversions cast between them; the two
// orders must change together.
constexpr std::string_view Letters = "KQRBNP";

}  // namespace

Piece Piece::fromText(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (text.size() == 1) {
        const char c = text[0];
        const bool black = c >= 'a' && c <= 'z';
        const char upper = black ? static_cast<char>(c - 'a' + 'A') : c;
        const std::size_t k = Letters.find(upper);
        if (k != std::string_view::npos) {
            return Piece(black ? Side::Black : Side::White, static_cast<PieceKind>(k));
        }
    }
    Piece stranger;
    stranger.m_form = Form::Stranger;
    stranger.m_stranger = std::make_shared<const std::string>(text);
    return stranger;
}

std::string Piece::text() const {
    switch (m_form) {
        case Form::Empty:
            return {};
        case Form::Standard: {
            const char upper = Letters[static_cast<std::size_t>(m_kind)];
            return {m_side == Side::Black ? static_cast<char>(upper - 'A' + 'a') : upper};
        }
        case Form::Stranger:
            return *m_stranger;
    }
    return {};
}

std::string squareName(int index, Orientation orientation) {
    if (index < 0 || index >= SquareCount) {
        return {};
    }
    // Index 0 is a8 normally and h1 when flipped.
    const int row = index / 8;
    const int column = index % 8;
    const char* files = orientation.isFlipped() ? "hgfedcba" : "abcdefgh";
    const int rank = orientation.isFlipped() ? row + 1 : 8 - row;
    return {files[column], static_cast<char>('0' + rank)};
}

std::optional<Cell> cellOfSquareName(std::string_view name, Orientation orientation) {
    if (name.size() != 2) {
        return std::nullopt;
    }
    const char file = static_cast<char>(name[0] | 0x20);  // lower case
    const char rank = name[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') {
        return std::nullopt;
    }
    // For e4, f is 4 and r is 3: row 4, column 4 normally, row 3, column 3 when flipped.
    const int f = file - 'a';
    const int r = rank - '1';
    const bool flipped = orientation.isFlipped();
    return Cell::square(flipped ? r : 7 - r, flipped ? 7 - f : f);
}

}  // namespace varnel
