// The clock line of a move mail, in the form ICCF asks every mail to carry: the half-move
// answered and when it came, the half-move sent and when, and both sides' days used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/types.h"
#include "record/timecontrol.h"

namespace varnel {

struct ClockLineMove {
    int moveNumber = 1;
    Side side = Side::White;
    std::string san;       // e.g. "Nf6"
    std::int64_t day = 0;  // local day number (record/localcalendar.h)
};

// "Received your 12...Nf6 on 2027-01-03, sent 13.Re1 on 2027-01-05. Time used: White 23 days,
// Black 17 days (10 moves in 50 days)." Without a received half-move (the game's first mail)
// the line begins "Sent 1.e4 on ...". Empty under a rule without a clock.
std::string clockLine(const std::optional<ClockLineMove>& received, const ClockLineMove& sent,
                      int whiteUsed, int blackUsed, const TimeControl& rule);

}  // namespace varnel
