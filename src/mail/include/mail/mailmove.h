// One half-move as a mail carries it: its two cells named as the squares seen from White's side,
// so that the two players' orientations never matter.
#pragma once

#include <string>

namespace varnel {

struct MailMove {
    // Cell indices of the normal orientation (0 is a8, 7 h8, 56 a1, 63 h1), or SpareIndex for
    // the SpareCell, which lies beside the board whichever way it is turned.
    int from = 0;
    int to = 0;
    // The piece a promoting pawn became: 'Q', 'R', 'B' or 'N'; 0 when the mail does not say.
    char promotion = 0;

    bool operator==(const MailMove&) const = default;
};

// The two moves name the same squares (promotions are not compared).
inline bool sameSquares(const MailMove& a, const MailMove& b) {
    return a.from == b.from && a.to == b.to;
}

// "e2-e4", with the SpareCell called "spare"; "?" for a cell that names none.
std::string mailMoveText(const MailMove& move);

}  // namespace varnel
