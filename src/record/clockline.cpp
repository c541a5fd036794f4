/*
 * Builds the one-line clock note for a correspondence move: the move received, if there is one,
 * the move sent, and the days each side has used under the time control. Without a time control
 * the text is empty.
 */
#include "record/clockline.h"

#include "record/localcalendar.h"

namespace varnel {

namespace {

std::string moveText(const ClockLineMove& move) {
    // Gives "12.Nf3" for White and "12...Nf6" for Black.
    return std::to_string(move.moveNumber) + (move.side == Side::White ? "." : "...") + move.san;
}

std::string days(int count) {
    return std::to_string(count) + (count == 1 ? " day" : " days");
}

}  // namespace

std::string clockLine(const std::optional<ClockLineMove>& received, const ClockLineMove& sent,
                      int whiteUsed, int blackUsed, const TimeControl& rule) {
    if (rule.kind == TimeControlKind::None) {
        return {};
    }
    std::string line;
    if (received) {
        line = "Received your " + moveText(*received) + " on " + dayText(received->day) + ", sent ";
    } else {
        line = "Sent ";
    }
    line += moveText(sent) + " on " + dayText(sent.day) + ". Time used: White " + days(whiteUsed) +
            ", Black " + days(blackUsed) + " (" + timeControlWords(rule) + ").";
    return line;
}

}  // namespace varnel
