// The correspondence clock: the days each side has used under a time control, counted from
// the dates of the mails. Pure arithmetic: the dates, the leave periods, the rule, the
// player's calendar and "now" all come in, the clocks and what looks wrong come out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/types.h"
#include "record/localcalendar.h"
#include "record/timecontrol.h"

namespace varnel {

// The dates of one half-move, in seconds since 1970 UTC.
struct HalfMoveDates {
    // When the mover received the previous half-move; absent for the first half-move of a
    // game, which then costs nothing.
    std::optional<std::int64_t> received;
    // When the mover sent this half-move; absent for the half-move being thought about, which
    // may only be the last.
    std::optional<std::int64_t> sent;
};

// Announced leave, local day numbers of the first and the last day, both taken.
struct LeavePeriod {
    std::int64_t firstDay = 0;
    std::int64_t lastDay = 0;
};

struct ClockTimeline {
    Side firstMover = Side::White;
    std::vector<HalfMoveDates> halfMoves;           // in the order played
    std::array<std::vector<LeavePeriod>, 2> leave;  // by side, White first
};

struct ClockSettings {
    LocalCalendar calendar;  // the player's; must be set
    // A mail counts as received on the day after it arrived (an option ICCF allows), so the
    // day of arrival is never charged.
    bool receivedNextDay = false;
};

enum class ClockWarningKind {
    InFuture,            // a date after now: counted as now
    OutOfRange,          // a date before 1970 or after 9999: left out
    BeforePrevious,      // a date before the one it follows: a header or a clock lies
    NotSent,             // a half-move before the last without a date of sending: costs nothing
    LeaveRefused,        // a period backwards, too short, too long or under a rule without leave
    LeaveOverAllowance,  // days past the year's allowance: counted as ordinary days
};

struct ClockWarning {
    ClockWarningKind kind;
    Side side;          // whose date or leave
    int halfMove = -1;  // index into the timeline's half-moves, -1 for leave
    std::string text;   // in the user's words
};

struct SideClock {
    int used = 0;   // days charged in the current period (the whole game for Fischer)
    int total = 0;  // days charged over the whole game
    // Days left before the next limit, negative past it; absent without a clock.
    std::optional<int> left;
    int leaveLeft = 0;      // leave days not yet taken or announced in the current year
    int onMove = 0;         // days on the move being thought about, before any doubling
    bool exceeded = false;  // a limit was passed, now or earlier in the game
    int movesMade = 0;      // half-moves of this side sent
};

struct ClockState {
    std::array<SideClock, 2> sides;  // White first
    std::optional<Side> counting;    // whose clock runs now
    std::vector<ClockWarning> warnings;

    const SideClock& of(Side side) const { return sides[side == Side::White ? 0 : 1]; }
};

// The days one move is charged: after rule.doublingAfter days every further day counts
// twice.
int chargedDays(const TimeControl& rule, int days);

// The clocks of both sides at clock.now(). A reply sent within 24 hours of its receipt costs
// nothing; otherwise a move costs the local days from the day of receipt up to the day of
// sending, leaving out every day of leave of either side.
ClockState computeClock(const TimeControl& rule, const ClockTimeline& timeline,
                        const ClockSettings& settings, const Clock& clock);

}  // namespace varnel
