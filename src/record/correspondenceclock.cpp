/*
 * Works out how many days each side has spent, has in hand and has left in a correspondence game,
 * from the dates of its half-moves and the leave of both players. computeClock first has
 * grantLeave settle which leave days stand, then turns the half-moves into day counts with
 * dayCount, split by side, and gives each side's list to addMoves, which applies the time control.
 * Bad dates do not stop the count: they become warnings in the returned state, and the move costs
 * no days or is held to the present. Instants are seconds since 1970 and days are whole day
 * numbers, so the two must not be mixed. Sums stay in 64 bits until heldToInt narrows them for the
 * result.
 */
#include "record/correspondenceclock.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <map>
#include <set>

namespace varnel {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
// A period longer than a year cannot be leave under any allowance, and the bound keeps a
// hostile block from asking for millions of days.
constexpr std::int64_t LongestLeave = 366;
// The instants a date may take: from 1970 (the zero a broken Date header falls back to is
// still told, not refused) to the end of 9999. Dates come from mails and game blocks, and the
// bound keeps every sum below far from overflow.
constexpr std::int64_t LatestInstant = 253402300799;  // 9999-12-31 23:59:59 UTC
// Whole division gives the day number that holds LatestInstant, 2932896, so a leave day can be
// tested without turning it into seconds.
constexpr std::int64_t LatestDay = LatestInstant / SecondsPerDay;

int indexOf(Side side) {
    return side == Side::White ? 0 : 1;
}

Side sideOfHalfMove(Side first, std::size_t index) {
    return index % 2 == 0 ? first : opposite(first);
}

const char* nameOf(Side side) {
    return side == Side::White ? "White" : "Black";
}

// The days of leave granted by the rule, of both sides together (either side's leave stops
// both clocks), and each side's days granted per year.
struct GrantedLeave {
    // A set, so a day on which both sides are on leave stops the clocks once, and dayCount can
    // find a range of days by order.
    std::set<std::int64_t> days;
    // Indexed by indexOf, then keyed by calendar year. A year with no granted leave has no entry.
    std::array<std::map<int, int>, 2> takenByYear;
};

GrantedLeave grantLeave(const TimeControl& rule, const ClockTimeline& timeline,
                        std::vector<ClockWarning>& warnings) {
    GrantedLeave granted;
    for (const Side side : {Side::White, Side::Black}) {
        // A copy, so that sorting leaves the timeline as it was. Taking the periods by first day
        // gives the allowance to the earliest days, whatever order they were entered in.
        auto periods = timeline.leave[indexOf(side)];
        std::sort(periods.begin(), periods.end(), [](const LeavePeriod& a, const LeavePeriod& b) {
            return a.firstDay < b.firstDay;
        });
        auto& taken = granted.takenByYear[indexOf(side)];
        std::set<std::int64_t> own;
        for (const auto& period : periods) {
            const auto inRange = [](std::int64_t day) { return day >= 0 && day <= LatestDay; };
            const bool dated = inRange(period.firstDay) && inRange(period.lastDay);
            // The subtraction is made only for days known to be in range, so extreme values cannot
            // overflow it. An undated period gets 0, which is why the test for !dated must come
            // before the one for length < 1.
            const std::int64_t length = dated ? period.lastDay - period.firstDay + 1 : 0;
            std::string refusal;
            if (!dated) {
                refusal = "it lies outside the years 1970 to 9999";
            } else if (length < 1) {
                refusal = "it ends before it begins";
            } else if (rule.leaveDaysPerYear <= 0) {
                refusal = "this time control has no leave";
            } else if (length < rule.leaveMinimumDays) {
                refusal = "a period is at least " + std::to_string(rule.leaveMinimumDays) + " days";
            } else if (length > LongestLeave) {
                refusal = "it is longer than a year";
            }
            const std::string span = dayText(period.firstDay) + " to " + dayText(period.lastDay);
            if (!refusal.empty()) {
                // The index -1 says that the warning belongs to no half-move.
                warnings.push_back({ClockWarningKind::LeaveRefused, side, -1,
                                    std::string(nameOf(side)) + "'s leave " + span +
                                        " is not counted: " + refusal + "."});
                continue;
            }
            bool over = false;
            for (std::int64_t day = period.firstDay; day <= period.lastDay; ++day) {
                // A day that an overlapping period of the same side took is not taken twice.
                if (own.count(day) != 0) {
                    continue;
                }
                // The allowance is drawn by the year of the day, not of the period: leave from 20
                // December to 10 January takes 12 days from the old year and 10 from the new. The
                // loop therefore goes on after a full year, since later days may still be granted.
                int& inYear = taken[civilDate(day).year];
                if (inYear < rule.leaveDaysPerYear) {
                    ++inYear;
                    // own holds this side's days alone. Testing against granted.days instead would
                    // let a side take a day the other already has without paying for it from its
                    // own allowance.
                    own.insert(day);
                    granted.days.insert(day);
                } else {
                    over = true;
                }
            }
            if (over) {
                warnings.push_back({ClockWarningKind::LeaveOverAllowance, side, -1,
                                    std::string(nameOf(side)) + "'s leave " + span +
                                        " goes past the " + std::to_string(rule.leaveDaysPerYear) +
                                        " days of a year; the days past them count as days used."});
            }
        }
    }
    return granted;
}

// One move's days, counted before doubling.
struct MoveDays {
    std::int64_t days = 0;
    bool current = false;  // the move being thought about
};

std::int64_t dayCount(std::int64_t received, std::int64_t end, const ClockSettings& settings,
                      const std::set<std::int64_t>& leave) {
    // A reply within 24 hours costs nothing, even past midnight: received at 23:00 and sent at
    // 22:00 the next day is 0 days.
    if (end - received <= SecondsPerDay) {
        return 0;
    }
    const std::int64_t first = settings.calendar(received) + (settings.receivedNextDay ? 1 : 0);
    const std::int64_t last = settings.calendar(end);
    // Reached, for example, with receivedNextDay when a move received on day 100 is answered on
    // day 101 after 36 hours: first and last are both 101. It also keeps the range below from
    // running backwards, which std::distance on a set does not allow.
    if (last <= first) {
        return 0;
    }
    // The range holds first but not last, like the subtraction below it. From day 100 to day 105
    // with leave on 102 and 103 gives 5 - 2 = 3 days; leave on day 105 itself would change
    // nothing.
    const auto leaveDays = std::distance(leave.lower_bound(first), leave.lower_bound(last));
    return last - first - leaveDays;
}

// The figures of a side are summed in 64 bits, since a block may state nonsense dates for
// every half-move, and held to an int at the end.
int heldToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Only the days past the threshold count twice: with doublingAfter 20, a move of 25 days is
// charged 20 + 2 * 5 = 30. A threshold of 0 or less turns doubling off.
std::int64_t charged64(const TimeControl& rule, std::int64_t days) {
    if (rule.doublingAfter > 0 && days > rule.doublingAfter) {
        return rule.doublingAfter + 2 * (days - rule.doublingAfter);
    }
    return days;
}

// Takes the moves of one side in playing order; a move in hand can only be the last. It counts in
// total but not in movesMade, so charged may hold one entry more than there are moves made.
void addMoves(const TimeControl& rule, const std::vector<MoveDays>& moves, SideClock& out) {
    std::vector<std::int64_t> charged;
    std::int64_t total = 0;
    for (const auto& move : moves) {
        charged.push_back(charged64(rule, move.days));
        total += charged.back();
        if (move.current) {
            // The days as they passed, without doubling, unlike total, used and left.
            out.onMove = heldToInt(move.days);
        } else {
            ++out.movesMade;
        }
    }
    out.total = heldToInt(total);
    const bool thinking = !moves.empty() && moves.back().current;
    const std::size_t made = static_cast<std::size_t>(out.movesMade);
    const std::size_t count = charged.size();
    std::int64_t used = 0;
    // Stays empty for a game without a time control, so that out.left is not set and the test for
    // a negative rest is skipped.
    std::optional<std::int64_t> left;
    switch (rule.kind) {
        case TimeControlKind::None:
            used = total;
            break;
        case TimeControlKind::Iccf: {
            const std::size_t perPeriod = static_cast<std::size_t>(std::max(rule.periodMoves, 1));
            std::int64_t sum = 0;
            for (std::size_t j = 0; j < made; ++j) {
                sum += charged[j];
                const std::size_t number = j + 1;
                // Checked only where a period closes, against the days of all periods so far, so
                // unused days carry over: with 10 moves in 50 days, move 20 must fall within 100
                // days in sum. An overrun inside an open period shows as a negative left instead.
                if (number % perPeriod == 0 &&
                    sum > static_cast<std::int64_t>(number / perPeriod) * rule.periodDays) {
                    out.exceeded = true;
                }
            }
            // The control the next move (or the one being thought about) counts towards.
            const std::size_t control = made / perPeriod + 1;
            // With 12 moves made at 10 moves in 50 days and 70 days charged, control is 2 and 100
            // - 70 = 30 days are left. used below counts from the eleventh move only, so used and
            // left need not add up to periodDays.
            left = static_cast<std::int64_t>(control) * rule.periodDays - total;
            for (std::size_t j = (control - 1) * perPeriod; j < count; ++j) {
                used += charged[j];
            }
            break;
        }
        case TimeControlKind::Fischer: {
            std::int64_t budget = rule.periodDays;
            for (std::size_t j = 0; j < count; ++j) {
                budget -= charged[j];
                // Tested before the increment is added, so the days earned by a move cannot cover
                // that move's own overrun. The move in hand earns nothing yet: 30 days with an
                // increment of 5, a move of 10 and 4 days of thinking leave 30 - 10 + 5 - 4 = 21.
                if (budget < 0) {
                    out.exceeded = true;
                }
                if (j < made) {
                    budget += rule.incrementDays;
                }
            }
            used = total;
            left = budget;
            break;
        }
        case TimeControlKind::Iecc: {
            const std::size_t window = static_cast<std::size_t>(std::max(rule.periodMoves, 1));
            std::int64_t sum = 0;  // of the window ending at move j
            for (std::size_t j = 0; j < count; ++j) {
                sum += charged[j];
                // The move that drops out of the window is taken off, so with a window of 3, move
                // j = 3 removes charged[0] and sum covers moves 1 to 3.
                if (j >= window) {
                    sum -= charged[j - window];
                }
                if (charged[j] > rule.moveDays || sum > rule.periodDays) {
                    out.exceeded = true;
                }
            }
            // The window the next move closes: the last moves made and the one in hand.
            const std::size_t fromMade = thinking ? window : window - 1;
            // Fewer moves than the window start at 0, since the unsigned subtraction would wrap
            // round.
            for (std::size_t k = count > fromMade ? count - fromMade : 0; k < count; ++k) {
                used += charged[k];
            }
            const std::int64_t onThis = thinking ? charged.back() : 0;
            // Both limits bind, so the tighter one tells what is left.
            left = std::min<std::int64_t>(rule.moveDays - onThis, rule.periodDays - used);
            break;
        }
        case TimeControlKind::DaysPerMove: {
            for (const std::int64_t days : charged) {
                if (days > rule.moveDays) {
                    out.exceeded = true;
                }
            }
            // Earlier moves can only set exceeded; days saved on them are not carried over.
            used = thinking ? charged.back() : 0;
            left = rule.moveDays - used;
            break;
        }
    }
    out.used = heldToInt(used);
    if (left) {
        out.left = heldToInt(*left);
        // Tests the 64-bit value, and catches the overrun of a period that has not closed yet.
        if (*left < 0) {
            out.exceeded = true;
        }
    }
}

}  // namespace

int chargedDays(const TimeControl& rule, int days) {
    return heldToInt(charged64(rule, days));
}

ClockState computeClock(const TimeControl& rule, const ClockTimeline& timeline,
                        const ClockSettings& settings, const Clock& clock) {
    assert(settings.calendar);
    ClockState state;
    // A system clock set to nonsense is held inside the dates a mail may carry.
    const std::int64_t now = std::clamp<std::int64_t>(clock.now(), 0, LatestInstant);
    // Settled before any move is counted, since dayCount needs the leave of both sides.
    const GrantedLeave leave = grantLeave(rule, timeline, state.warnings);

    std::array<std::vector<MoveDays>, 2> moves;
    const auto& halves = timeline.halfMoves;
    // Gives back a date fit for counting: none stays none, one out of range is dropped, and a
    // future one becomes now. The range is tested first, so that a nonsense late date is left out
    // and not taken for today.
    const auto dated = [&](std::optional<std::int64_t> instant, Side side, int index,
                           const char* what) -> std::optional<std::int64_t> {
        if (instant && (*instant < 0 || *instant > LatestInstant)) {
            state.warnings.push_back({ClockWarningKind::OutOfRange, side, index,
                                      std::string(nameOf(side)) + "'s " + what + " of half-move " +
                                          std::to_string(index + 1) +
                                          " lies outside the years 1970 to 9999; it is left "
                                          "out."});
            return std::nullopt;
        }
        if (instant && *instant > now) {
            state.warnings.push_back({ClockWarningKind::InFuture, side, index,
                                      std::string(nameOf(side)) + "'s " + what + " of half-move " +
                                          std::to_string(index + 1) +
                                          " is in the future; it counts as today."});
            return now;
        }
        return instant;
    };
    for (std::size_t i = 0; i < halves.size(); ++i) {
        const Side side = sideOfHalfMove(timeline.firstMover, i);
        const int index = static_cast<int>(i);
        const bool last = i + 1 == halves.size();
        const auto received = dated(halves[i].received, side, index, "date of receipt");
        auto sent = dated(halves[i].sent, side, index, "date of sending");
        MoveDays move;
        // Looks at the date as stated, not at the checked one: a sending date dropped as out of
        // range still means the move was made, so it is neither in hand nor warned about twice.
        if (!halves[i].sent) {
            // Only the last half-move can be under thought. Its clock runs to now, and its side is
            // the one counting, even if the date of receipt is missing.
            if (last) {
                move.current = true;
                sent = now;
                state.counting = side;
            } else {
                state.warnings.push_back({ClockWarningKind::NotSent, side, index,
                                          "Half-move " + std::to_string(index + 1) +
                                              " has no date of sending; it costs no days."});
            }
        }
        // The message names the half-move before this one, so it prints index without adding 1.
        if (i > 0 && received && halves[i - 1].sent && *received < *halves[i - 1].sent) {
            state.warnings.push_back({ClockWarningKind::BeforePrevious, side, index,
                                      std::string(nameOf(side)) + " received half-move " +
                                          std::to_string(index) +
                                          " before it was sent; one of the dates is wrong."});
        }
        if (received && sent) {
            if (*sent < *received) {
                state.warnings.push_back(
                    {ClockWarningKind::BeforePrevious, side, index,
                     std::string(nameOf(side)) + "'s half-move " + std::to_string(index + 1) +
                         " was sent before the one it answers was received; it costs no "
                         "days."});
            } else {
                move.days = dayCount(*received, *sent, settings, leave.days);
            }
        }
        // Added even when it costs nothing, since the time controls go by the number and order of
        // moves.
        moves[indexOf(side)].push_back(move);
    }

    const int thisYear = civilDate(settings.calendar(now)).year;
    for (const Side side : {Side::White, Side::Black}) {
        SideClock& out = state.sides[indexOf(side)];
        addMoves(rule, moves[indexOf(side)], out);
        const auto& taken = leave.takenByYear[indexOf(side)];
        const auto inYear = taken.find(thisYear);
        // Granted days of the current year count as taken even if they still lie ahead. The lower
        // bound of 0 covers a rule with a negative allowance.
        out.leaveLeft =
            std::max(rule.leaveDaysPerYear - (inYear == taken.end() ? 0 : inYear->second), 0);
    }
    return state;
}

}  // namespace varnel
