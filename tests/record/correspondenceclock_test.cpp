/*
 * Runs computeClock over hand-built games and compares both sides' clocks, the side whose clock is
 * running and the kinds of warnings. Timeline builds a game as instants of receipt and sending,
 * together with the moment at which it is looked at; a Case joins it to a rule, a calendar zone
 * and the expected figures, and the Timelines test takes every case through expectSide. Time comes
 * from a FixedClock, so a result depends on its row and not on the day the test runs. Three
 * smaller tests step the clock through one move in hand, compare the leave left in different years
 * and call chargedDays directly.
 */
#include "record/correspondenceclock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixedclock.h"

namespace varnel::testing {
namespace {

// Instants are counted in seconds and calendar dates in days, so a day number times Day is
// midnight UTC of that date.
constexpr std::int64_t Hour = 3600;
constexpr std::int64_t Day = 86400;

// The text must be a valid date, because the result is dereferenced without a check.
std::int64_t day(const char* text) {
    return *parseDayText(text);
}

// An instant given in UTC.
std::int64_t at(const char* date, int hour, int minute = 0) {
    return day(date) * Day + hour * Hour + minute * 60;
}

// For rule texts known to parse: a text without a rule would be dereferenced here as well.
TimeControl rule(const char* text) {
    return *parseTimeControl(text).rule;
}

// A game told move by move in UTC: every mail arrives at 10:00 on the day after it was sent,
// and a side that takes N days sends at 12:00 N days after the arrival (more than 24 hours
// from 1 day up, two hours for 0).
class Timeline {
  public:
    // The first half-move has no receipt, since it answers no mail, and so costs its sender
    // nothing. The moment of looking starts at its sending and moves on with each later call.
    explicit Timeline(const char* firstSent, Side firstMover = Side::White) {
        m_timeline.firstMover = firstMover;
        m_timeline.halfMoves.push_back({std::nullopt, at(firstSent, 10)});
        m_now = *m_timeline.halfMoves.back().sent;
    }

    // Example: after a first mail of 2027-01-01 10:00, reply(3) is received on 2027-01-02 at 10:00
    // and sent on 2027-01-05 at 12:00. The reference returned lets the calls be chained, and each
    // call appends exactly one half-move.
    Timeline& reply(int days) {
        const std::int64_t received = nextArrival();
        m_timeline.halfMoves.push_back({received, received + days * Day + 2 * Hour});
        m_now = *m_timeline.halfMoves.back().sent;
        return *this;
    }

    // The same reply `count` times for each side.
    Timeline& replies(int count, int whiteDays, int blackDays) {
        // The constructor has already made the first half-move, so an odd number of half-moves
        // means that the other side is next. For a game begun by White, replies(10, 0, 3) starts
        // with Black and ends with White: Black has then sent 10 moves and White 11.
        for (int i = 0; i < 2 * count; ++i) {
            const Side mover = m_timeline.halfMoves.size() % 2 == 0
                                   ? m_timeline.firstMover
                                   : opposite(m_timeline.firstMover);
            reply(mover == Side::White ? whiteDays : blackDays);
        }
        return *this;
    }

    // The next half-move received and thought about for `days` days and two hours.
    Timeline& thinking(int days) {
        const std::int64_t received = nextArrival();
        // Leaves the half-move without a date of sending, which is what makes it the move in hand.
        // No reply may follow, because nextArrival reads the last date of sending; leave and now
        // may.
        m_timeline.halfMoves.push_back({received, std::nullopt});
        m_now = received + days * Day + 2 * Hour;
        return *this;
    }

    // Dates given one by one; the first half-move's receipt may be absent.
    static Timeline dates(std::vector<HalfMoveDates> halves, std::int64_t now) {
        // Starts from the private default constructor, so there is no ready-made first half-move:
        // an empty list really gives a game without half-moves. The moment of looking has to be
        // passed in, as nothing is derived from the dates here.
        Timeline made;
        made.m_timeline.halfMoves = std::move(halves);
        made.m_now = now;
        return made;
    }

    // Both days belong to the leave: from 2027-01-05 to 2027-01-08 is four days. Index 0 is
    // White's list and index 1 Black's. The order of the two days is not checked, so that a row
    // can hand over a period that ends before it begins.
    Timeline& leave(Side side, const char* first, const char* last) {
        m_timeline.leave[side == Side::White ? 0 : 1].push_back({day(first), day(last)});
        return *this;
    }

    Timeline& now(std::int64_t instant) {
        m_now = instant;
        return *this;
    }

    const ClockTimeline& timeline() const { return m_timeline; }
    std::int64_t now() const { return m_now; }

  private:
    Timeline() = default;

    // 10:00 on the day after the last half-move was sent.
    std::int64_t nextArrival() const {
        // The division drops the time of day. A mail sent on 2027-01-05 at 12:00 therefore arrives
        // on 2027-01-06 at 10:00, the same as one sent at 23:00. The last half-move must have a
        // date of sending.
        const std::int64_t sent = *m_timeline.halfMoves.back().sent;
        return (sent / Day + 1) * Day + 10 * Hour;
    }

    ClockTimeline m_timeline;
    std::int64_t m_now = 0;
};

// One side's expected clock. The constructor has defaults for all but the first two figures, so a
// row may stop at the last one that matters, as {0, 50} does for a side that has used nothing of
// 50 days.
struct Expected {
    Expected(int theUsed, std::optional<int> theLeft, int theOnMove = 0, bool theExceeded = false,
             std::optional<int> theLeaveLeft = std::nullopt,
             std::optional<int> theTotal = std::nullopt)
        : used(theUsed),
          left(theLeft),
          onMove(theOnMove),
          exceeded(theExceeded),
          leaveLeft(theLeaveLeft),
          total(theTotal) {}

    // Days that weigh on the limit now, after doubling, and not those of the whole game. Under
    // iccf:10/50 they start again after ten moves; under iecc:10/30 twelve moves of 3 days give
    // 27, the last nine, which leaves 3 for the next move; under days:5 the move in hand alone
    // counts.
    int used;
    // Absent where the rule sets no limit. It may be negative: 52 days used of 50 leave -2.
    std::optional<int> left;
    // Plain days of the move in hand, before doubling: 22 days here go with 24 charged days, 2 of
    // them for the two days past 20. It is 0 for a side that has no move in hand.
    int onMove;
    // Stays set once a limit was passed, even when days are left again: 60 days over the first ten
    // moves of iccf:10/50 leave 40 in the next period, and the flag remains.
    bool exceeded;
    std::optional<int> leaveLeft;  // absent: the rule's whole allowance
    std::optional<int> total;      // absent: as used
};

// The calendar decides on which local day an instant falls, and days are counted between local
// days; the same instants can thus cost a different number of days in each zone.
enum class Zone { Utc, Central, CentralWithSummerTime };

// One row of the Timelines test. The timeline is taken by value because the builder calls return a
// reference to a temporary, which is gone once the row has been made.
struct Case {
    Case(const char* theName, TimeControl theRule, Timeline theGame, Expected theWhite,
         Expected theBlack, std::optional<Side> theCounting,
         std::vector<ClockWarningKind> theWarnings, Zone theZone = Zone::Utc,
         bool theReceivedNextDay = false)
        : name(theName),
          rule(theRule),
          game(std::move(theGame)),
          white(theWhite),
          black(theBlack),
          counting(theCounting),
          warnings(std::move(theWarnings)),
          zone(theZone),
          receivedNextDay(theReceivedNextDay) {}

    const char* name;
    TimeControl rule;
    Timeline game;
    Expected white;
    Expected black;
    // The side with a received but unsent half-move at the end; absent when the last half-move was
    // sent or there are none.
    std::optional<Side> counting;
    // Compared as a sorted list, so the order in a row does not matter, but the number of warnings
    // of each kind does.
    std::vector<ClockWarningKind> warnings;
    Zone zone;
    // With this set the day of arrival is free: a reply that takes 3 days is counted as 2.
    bool receivedNextDay;
};

TimeControl withDoublingAfter(const char* text, int days) {
    // Moves the point from which days count twice. With 21 in place of the 20 that the rule text
    // brings, 23 days are charged as 23 + 2 = 25 and not as 23 + 3 = 26.
    TimeControl made = rule(text);
    made.doublingAfter = days;
    return made;
}

TimeControl withLeave(const char* text, int perYear, int shortest) {
    // A leave shorter than the minimum is refused as a whole. With a minimum of 7, a leave of four
    // days stops no clock and takes nothing off the yearly allowance; it brings a LeaveRefused
    // warning instead.
    TimeControl made = rule(text);
    made.leaveDaysPerYear = perYear;
    made.leaveMinimumDays = shortest;
    return made;
}

std::vector<Case> cases() {
    using K = ClockWarningKind;
    // In a row the expected figures stand for White first, then Black, in the order used, left, on
    // move, exceeded, leave left, total. To trace one: ten moves of 3 days under iccf:10/50 use 30
    // and carry 20 over, so the second period has 70 days. A move in hand of 25 days is charged as
    // 30, which leaves 40, and the total is 30 + 30 = 60.
    return {
        // ICCF standard.
        {"iccf: replies within 24 hours cost nothing, over a date line too",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-01-01", 10)},
                          {at("2027-01-02", 9), at("2027-01-02", 20)},
                          {at("2027-01-03", 8), at("2027-01-04", 7, 59)},
                          {at("2027-01-05", 8), at("2027-01-06", 8)}},
                         at("2027-01-07", 12)),
         {0, 50},
         {0, 50},
         std::nullopt,
         {}},
        {"iccf: whole days from the day of receipt to the day of sending",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-01-01", 10)},
                          {at("2027-01-02", 23), at("2027-01-05", 1)},
                          {at("2027-01-06", 10), std::nullopt}},
                         at("2027-01-09", 9)),
         {3, 47, 3},
         {3, 47},
         Side::White,
         {}},
        {"iccf: 23 days on one move are charged as 26",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(23),
         {0, 50},
         {26, 24},
         std::nullopt,
         {}},
        {"iccf: 20 days on one move are charged as 20",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(20),
         {0, 50},
         {20, 30},
         std::nullopt,
         {}},
        {"iccf: doubling after 21 days where the text says so",
         withDoublingAfter("iccf:10/50", 21),
         Timeline("2027-01-01").reply(23),
         {0, 50},
         {25, 25},
         std::nullopt,
         {}},
        {"iccf: doubling counts on the move being thought about",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(2).thinking(22),
         {24, 26, 22},
         {2, 48},
         Side::White,
         {}},
        {"iccf: time saved in the first period carries over",
         rule("iccf:10/50"),
         Timeline("2027-01-01").replies(10, 0, 3).thinking(25),
         {0, 100, 0, false, std::nullopt, 0},
         {30, 40, 25, false, std::nullopt, 60},
         Side::Black,
         {}},
        {"iccf: more than 50 days by the tenth move passes the limit for good",
         rule("iccf:10/50"),
         Timeline("2027-01-01").replies(10, 0, 6).reply(0),
         {0, 100, 0, false, std::nullopt, 0},
         {0, 40, 0, true, std::nullopt, 60},
         std::nullopt,
         {}},
        {"iccf: the move in hand can pass the limit before it is sent",
         rule("iccf:10/50"),
         Timeline("2027-01-01").replies(4, 0, 5).thinking(26),
         {0, 50},
         {52, -2, 26, true},
         Side::Black,
         {}},
        {"iccf: other figures",
         rule("iccf:5/20"),
         Timeline("2027-01-01").replies(5, 0, 4).thinking(1),
         {0, 40, 0, false, std::nullopt, 0},
         {1, 19, 1, false, std::nullopt, 21},
         Side::Black,
         {}},

        // ICCF Fischer style.
        {"fischer: three days come with every move",
         rule("fischer:30+3"),
         Timeline("2027-01-01").replies(2, 1, 10).thinking(15),
         {2, 37},
         {35, 1, 15},
         Side::Black,
         {}},
        {"fischer: past the budget on the move in hand",
         rule("fischer:30+3"),
         Timeline("2027-01-01").replies(2, 1, 10).thinking(17),
         {2, 37},
         {37, -1, 17, true},
         Side::Black,
         {}},
        {"fischer: the same doubling",
         rule("fischer:30+3"),
         Timeline("2027-01-01").reply(23),
         {0, 33},
         {26, 7},
         std::nullopt,
         {}},

        // IECC.
        {"iecc: 30 days over any 10 moves is the most",
         rule("iecc:10/30"),
         Timeline("2027-01-01").replies(12, 0, 3),
         {0, 10},
         {27, 3, 0, false, std::nullopt, 36},
         std::nullopt,
         {}},
        {"iecc: the window rolls, not a sum per period",
         rule("iecc:10/30"),
         Timeline("2027-01-01").replies(8, 0, 4),
         {0, 10},
         {32, -2, 0, true, std::nullopt, 32},
         std::nullopt,
         {}},
        {"iecc: early moves leave the window",
         rule("iecc:10/30"),
         Timeline("2027-01-01").replies(1, 0, 9).replies(10, 0, 2),
         {0, 10},
         {18, 10, 0, false, std::nullopt, 29},
         std::nullopt,
         {}},
        {"iecc: at most 10 days on one move",
         rule("iecc:10/30"),
         Timeline("2027-01-01").reply(11),
         {0, 10},
         {11, 10, 0, true},
         std::nullopt,
         {}},
        {"iecc: the move in hand against both limits",
         rule("iecc:10/30"),
         Timeline("2027-01-01").replies(3, 0, 5).thinking(8),
         {0, 10},
         {23, 2, 8},
         Side::Black,
         {}},
        {"iecc: no doubling",
         rule("iecc:30/90"),
         Timeline("2027-01-01").reply(25),
         {0, 30},
         {25, 30},
         std::nullopt,
         {}},

        // Days per move.
        {"days: each move its own days, nothing saved",
         rule("days:5"),
         Timeline("2027-01-01").replies(3, 1, 1).thinking(4),
         {0, 5, 0, false, std::nullopt, 3},
         {4, 1, 4, false, std::nullopt, 7},
         Side::Black,
         {}},
        {"days: one move over the days passes the limit for good",
         rule("days:5"),
         Timeline("2027-01-01").reply(6).replies(2, 1, 1),
         {0, 5, 0, false, std::nullopt, 2},
         {0, 5, 0, true, std::nullopt, 8},
         std::nullopt,
         {}},

        // No clock.
        {"none: days are counted, no limit",
         rule("none"),
         Timeline("2027-01-01").reply(40).thinking(3),
         {3, std::nullopt, 3},
         {40, std::nullopt},
         Side::White,
         {}},

        // The setting that a mail counts as received on the next day.
        {"received next day: the day of arrival is free",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(3).thinking(4),
         {3, 47, 3},
         {2, 48},
         Side::White,
         {},
         Zone::Utc,
         true},

        // Leave.
        {"leave: the taker's own move stops",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(10).leave(Side::Black, "2027-01-05", "2027-01-08"),
         {0, 50},
         {6, 44, 0, false, 41},
         std::nullopt,
         {}},
        {"leave: the opponent's clock stops too",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(10).leave(Side::White, "2027-01-05", "2027-01-08"),
         {0, 50, 0, false, 41},
         {6, 44},
         std::nullopt,
         {}},
        {"leave: announced ahead, it counts against this year and stops nothing yet",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(0).thinking(3).leave(Side::Black, "2027-06-01", "2027-06-20"),
         {3, 47, 3},
         {0, 50, 0, false, 25},
         Side::White,
         {}},
        {"leave: across New Year each year pays its own days",
         rule("iccf:10/50"),
         Timeline::dates(
             {{std::nullopt, at("2027-12-17", 10)}, {at("2027-12-18", 10), at("2028-01-08", 10)}},
             at("2028-01-10", 12))
             .leave(Side::Black, "2027-12-20", "2028-01-05"),
         {0, 50},
         {4, 46, 0, false, 40},
         std::nullopt,
         {}},
        {"leave: days past the year's 45 count as days used",
         rule("iccf:10/50"),
         Timeline::dates(
             {{std::nullopt, at("2027-09-29", 10)}, {at("2027-09-30", 10), at("2027-11-25", 10)}},
             at("2027-11-26", 12))
             .leave(Side::Black, "2027-10-01", "2027-11-20"),
         {0, 50},
         {11, 39, 0, false, 0},
         std::nullopt,
         {K::LeaveOverAllowance}},
        {"leave: several periods, one in the year before",
         rule("iccf:10/50"),
         Timeline("2027-01-01")
             .reply(12)
             .leave(Side::Black, "2027-01-03", "2027-01-07")
             .leave(Side::Black, "2027-01-09", "2027-01-11")
             .leave(Side::Black, "2026-12-01", "2026-12-31"),
         {0, 50},
         {4, 46, 0, false, 37},
         std::nullopt,
         {}},
        {"leave: too short a period for the rule",
         withLeave("iccf:10/50", 45, 7),
         Timeline("2027-01-01").reply(10).leave(Side::Black, "2027-01-05", "2027-01-08"),
         {0, 50},
         {10, 40},
         std::nullopt,
         {K::LeaveRefused}},
        {"leave: overlapping periods take a day once",
         rule("iccf:10/50"),
         Timeline("2027-01-01")
             .reply(10)
             .leave(Side::Black, "2027-01-05", "2027-01-08")
             .leave(Side::Black, "2027-01-07", "2027-01-09"),
         {0, 50},
         {5, 45, 0, false, 40},
         std::nullopt,
         {}},
        {"leave: a period that ends before it begins",
         rule("iccf:10/50"),
         Timeline("2027-01-01").reply(10).leave(Side::White, "2027-01-08", "2027-01-05"),
         {0, 50},
         {10, 40},
         std::nullopt,
         {K::LeaveRefused}},
        {"leave: none under days per move",
         rule("days:14"),
         Timeline("2027-01-01").reply(10).leave(Side::Black, "2027-01-05", "2027-01-08"),
         {0, 14},
         {0, 14, 0, false, 0, 10},
         std::nullopt,
         {K::LeaveRefused}},
        {"leave: the thinking clock stops on leave",
         rule("iccf:10/50"),
         Timeline("2027-01-01")
             .reply(0)
             .thinking(10)
             .leave(Side::White, "2027-01-05", "2027-01-09"),
         {5, 45, 5, false, 40},
         {0, 50},
         Side::White,
         {}},

        // The player's calendar.
        {"summer time begins: an hour's change moves a day",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-03-26", 10)},
                          {at("2027-03-27", 23, 30), at("2027-03-30", 22, 30)}},
                         at("2027-04-01", 12)),
         {0, 50},
         {3, 47},
         std::nullopt,
         {},
         Zone::CentralWithSummerTime},
        {"the same dates without summer time",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-03-26", 10)},
                          {at("2027-03-27", 23, 30), at("2027-03-30", 22, 30)}},
                         at("2027-04-01", 12)),
         {0, 50},
         {2, 48},
         std::nullopt,
         {},
         Zone::Central},
        {"summer time ends",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-10-29", 10)},
                          {at("2027-10-30", 22, 30), at("2027-11-02", 23, 30)}},
                         at("2027-11-04", 12)),
         {0, 50},
         {3, 47},
         std::nullopt,
         {},
         Zone::CentralWithSummerTime},
        {"the same autumn dates without summer time",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-10-29", 10)},
                          {at("2027-10-30", 22, 30), at("2027-11-02", 23, 30)}},
                         at("2027-11-04", 12)),
         {0, 50},
         {4, 46},
         std::nullopt,
         {},
         Zone::Central},
        {"the local day, not the UTC day",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-01-01", 10)},
                          {at("2027-01-02", 23, 30), at("2027-01-05", 10)}},
                         at("2027-01-06", 12)),
         {0, 50},
         {2, 48},
         std::nullopt,
         {},
         Zone::Central},

        // Dates that cannot be true.
        {"a Date header in the future counts as now",
         rule("iccf:10/50"),
         Timeline::dates(
             {{std::nullopt, at("2027-01-01", 10)}, {at("2027-01-02", 10), at("2027-01-20", 10)}},
             at("2027-01-06", 12)),
         {0, 50},
         {4, 46},
         std::nullopt,
         {K::InFuture}},
        {"a mail sent before the one it answers arrived costs nothing",
         rule("iccf:10/50"),
         Timeline::dates(
             {{std::nullopt, at("2027-01-01", 10)}, {at("2027-01-05", 10), at("2026-12-20", 10)}},
             at("2027-01-06", 12)),
         {0, 50},
         {0, 50},
         std::nullopt,
         {K::BeforePrevious}},
        {"a mail received before it was sent is counted from its arrival and told",
         rule("iccf:10/50"),
         Timeline::dates(
             {{std::nullopt, at("2027-01-05", 10)}, {at("2027-01-03", 10), at("2027-01-06", 10)}},
             at("2027-01-07", 12)),
         {0, 50},
         {3, 47},
         std::nullopt,
         {K::BeforePrevious}},
        {"a Date header before 1970 is left out, and the move is not in hand",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-01-01", 10)}, {at("2027-01-02", 10), -Day}},
                         at("2027-01-06", 12)),
         {0, 50},
         {0, 50},
         std::nullopt,
         {K::OutOfRange}},
        {"a date past 9999 is left out",
         rule("days:5"),
         Timeline::dates({{std::nullopt, at("2027-01-01", 10)},
                          {std::int64_t{1} << 40, at("2027-01-02", 10)},
                          {at("2027-01-03", 10), std::nullopt}},
                         at("2027-01-06", 12))
             .leave(Side::Black, "2027-01-04", "2027-01-05"),
         {3, 2, 3},
         {0, 5},
         Side::White,
         {K::OutOfRange, K::LeaveRefused}},
        {"a half-move without a date of sending before the last",
         rule("iccf:10/50"),
         Timeline::dates({{std::nullopt, at("2027-01-01", 10)},
                          {at("2027-01-02", 10), std::nullopt},
                          {at("2027-01-08", 10), at("2027-01-10", 10)}},
                         at("2027-01-11", 12)),
         {2, 48},
         {0, 50},
         std::nullopt,
         {K::NotSent}},

        // Whose move comes first.
        {"a game from a position with Black to move",
         rule("iccf:10/50"),
         Timeline("2027-01-01", Side::Black).reply(4).thinking(2),
         {4, 46},
         {2, 48, 2},
         Side::Black,
         {}},
        {"no half-moves yet",
         rule("iccf:10/50"),
         Timeline::dates({}, at("2027-01-01", 12)),
         {0, 50},
         {0, 50},
         std::nullopt,
         {}},
    };
}

// Central is a fixed hour ahead of UTC; the summer time variant adds a second hour in summer. From
// 2027-03-27 23:30 to 2027-03-30 22:30 UTC it runs from 28 March 00:30 to 31 March 00:30 local
// time, three days, while the fixed offset ends on 30 March at 23:30, two days.
LocalCalendar calendarOf(Zone zone) {
    switch (zone) {
        case Zone::Utc:
            return fixedOffsetCalendar(0);
        case Zone::Central:
            return fixedOffsetCalendar(Hour);
        case Zone::CentralWithSummerTime:
            return europeanSummerTimeCalendar(Hour);
    }
    // Reached by no enumerator; it gives the function a return value on every path.
    return fixedOffsetCalendar(0);
}

// Fills in the figures a row left out: the total falls back to the days used, and the leave left
// to the rule's whole yearly allowance. A row therefore has to state the total as soon as earlier
// moves no longer count as used.
void expectSide(const char* side, const SideClock& got, const Expected& want,
                const TimeControl& rule) {
    SCOPED_TRACE(side);
    EXPECT_EQ(got.used, want.used);
    EXPECT_EQ(got.total, want.total.value_or(want.used));
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.onMove, want.onMove);
    EXPECT_EQ(got.exceeded, want.exceeded);
    EXPECT_EQ(got.leaveLeft, want.leaveLeft.value_or(rule.leaveDaysPerYear));
}

TEST(CorrespondenceClock, Timelines) {
    for (const auto& row : cases()) {
        SCOPED_TRACE(row.name);
        // The clock stands at the row's own moment of looking, which a row may set before some of
        // its dates to test mails from the future.
        const FixedClock clock(row.game.now());
        const ClockState state = computeClock(row.rule, row.game.timeline(),
                                              {calendarOf(row.zone), row.receivedNextDay}, clock);
        expectSide("White", state.of(Side::White), row.white, row.rule);
        expectSide("Black", state.of(Side::Black), row.black, row.rule);
        EXPECT_EQ(state.counting, row.counting);
        std::vector<ClockWarningKind> kinds;
        for (const auto& warning : state.warnings) {
            // Only the kind of a warning is compared with the row; its text merely has to be
            // there.
            EXPECT_FALSE(warning.text.empty());
            kinds.push_back(warning.kind);
        }
        std::sort(kinds.begin(), kinds.end());
        auto wanted = row.warnings;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(kinds, wanted);
    }
}

TEST(CorrespondenceClock, TheMoveInHandCountsOnAsTheClockGoes) {
    // The chain works on a temporary, and the copy into game is made before that temporary ends.
    // The last half-move is White's, received and not yet sent.
    const Timeline game = Timeline("2027-01-01").reply(0).thinking(0);
    // The steps are counted from the receipt, so that the limit of 24 hours can be met to the
    // second.
    const std::int64_t received = *game.timeline().halfMoves.back().received;
    FixedClock clock(received);
    const ClockSettings settings{fixedOffsetCalendar(0), false};
    const TimeControl iccf = rule("iccf:10/50");
    const struct {
        // Up to and including 24 hours the move costs nothing; one hour later it is on the next
        // calendar day and costs 1. From the 21st day on the charge runs ahead of the days: 21 are
        // charged as 22, and 23 as 26.
        std::int64_t after;
        int onMove;
        int used;
    } steps[] = {{0, 0, 0},          {23 * Hour, 0, 0},  {24 * Hour, 0, 0}, {25 * Hour, 1, 1},
                 {20 * Day, 20, 20}, {21 * Day, 21, 22}, {23 * Day, 23, 26}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        // The timeline stays the same throughout; nothing but the clock moves, so the growing
        // figures come from the time that computeClock reads.
        clock.set(received + step.after);
        const auto state = computeClock(iccf, game.timeline(), settings, clock);
        EXPECT_EQ(state.of(Side::White).onMove, step.onMove);
        EXPECT_EQ(state.of(Side::White).used, step.used);
    }
}

TEST(CorrespondenceClock, LeaveLeftIsForTheYearOfNow) {
    const TimeControl iccf = rule("iccf:10/50");
    Timeline game = Timeline("2027-01-01").reply(1);
    // Twelve of these days, 20 to 31 December, fall in 2027 and nine in 2028. Of 45 days a year
    // that leaves 33 in the one and 36 in the other, while 2029 still has all 45.
    game.leave(Side::White, "2027-12-20", "2028-01-09");
    const ClockSettings settings{fixedOffsetCalendar(0), false};
    const struct {
        // The first date lies half a year before the leave begins: leave that has been announced
        // is already taken off its year's allowance.
        const char* now;
        int leaveLeft;
    } rows[] = {{"2027-06-01", 33}, {"2027-12-31", 33}, {"2028-01-01", 36}, {"2029-01-01", 45}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.now);
        const FixedClock clock(at(row.now, 12));
        EXPECT_EQ(computeClock(iccf, game.timeline(), settings, clock).of(Side::White).leaveLeft,
                  row.leaveLeft);
    }
}

TEST(CorrespondenceClock, ChargedDays) {
    // Doubling adds one day for each day past 20, so 20 stays 20, 21 becomes 22 and 23 becomes 26.
    // The rule days:5 has no doubling and charges 23 as 23.
    const TimeControl iccf = rule("iccf:10/50");
    EXPECT_EQ(chargedDays(iccf, 0), 0);
    EXPECT_EQ(chargedDays(iccf, 20), 20);
    EXPECT_EQ(chargedDays(iccf, 21), 22);
    EXPECT_EQ(chargedDays(iccf, 23), 26);
    EXPECT_EQ(chargedDays(rule("days:5"), 23), 23);
}

}  // namespace
}  // namespace varnel::testing
