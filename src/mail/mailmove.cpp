/*
 * Writes a move as its two cells joined by a hyphen, naming squares in the normal orientation, "?"
 * if unknown.
 */
#include "mail/mailmove.h"

#include "core/types.h"

namespace varnel {

std::string mailMoveText(const MailMove& move) {
    auto name = [](int cell) -> std::string {
        if (cell >= 0 && cell < SquareCount) {
            return squareName(cell, Orientation::normal());
        }
        return cell == SpareIndex ? "spare" : "?";
    };
    return name(move.from) + "-" + name(move.to);
}

}  // namespace varnel
