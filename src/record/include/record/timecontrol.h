// The time controls of correspondence chess, counted in whole days: the rule a game is played
// to, its figures, and its two written forms (the rule text the tool takes, the value of the
// CorrespondenceTimeControl tag in PGN). The default figures of each kind stand in one table
// in timecontrol.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel {

enum class TimeControlKind {
    None,         // no clock
    Iccf,         // so many moves in so many days, time saved carried over to the next period
    Fischer,      // days at the start plus days added for every move made
    Iecc,         // at most so many days on one move and over any run of so many moves
    DaysPerMove,  // so many days for each move, nothing carried over
};

struct TimeControl {
    TimeControlKind kind = TimeControlKind::None;
    // Iccf: moves per period. Iecc: moves in the rolling window.
    int periodMoves = 0;
    // Iccf: days per period. Fischer: days at the start. Iecc: most days over the window.
    int periodDays = 0;
    // Fischer: days added for every move made.
    int incrementDays = 0;
    // Iecc: most days on one move. DaysPerMove: the days for each move.
    int moveDays = 0;
    // Days on one move after which every further day is charged twice; 0 charges every day
    // once.
    int doublingAfter = 0;
    // Leave a side may take per calendar year, in announced periods of at least
    // leaveMinimumDays days each; 0 allows none.
    int leaveDaysPerYear = 0;
    int leaveMinimumDays = 1;

    bool operator==(const TimeControl&) const = default;
};

// The rule of a kind with the table's figures.
TimeControl standardTimeControl(TimeControlKind kind);

// A rule text or a tag value read, or why it was refused.
struct TimeControlReading {
    std::optional<TimeControl> rule;
    std::string refusal;  // in the user's words; empty when rule holds a value
};

// The rule text: `iccf:M/D`, `fischer:B+I`, `iecc:M/W`, `days:N` or `none`, the kind in any
// case, blanks around the whole allowed. Figures not written (threshold, leave, the IECC
// window) come from the table.
TimeControlReading parseTimeControl(std::string_view text);
std::string timeControlText(const TimeControl& rule);

// The value of the CorrespondenceTimeControl tag: `10/50d` (Iccf), `30d+3d` (Fischer),
// `10d/30d` (Iecc), `5d` (DaysPerMove), `-` (None).
TimeControlReading parseTimeControlTag(std::string_view value);
std::string timeControlTag(const TimeControl& rule);

// The rule in words for a mail, e.g. "10 moves in 50 days"; empty for None.
std::string timeControlWords(const TimeControl& rule);

}  // namespace varnel
