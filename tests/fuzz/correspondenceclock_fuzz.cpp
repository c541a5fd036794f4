// The clock's readers and arithmetic on what a game block or a command line may carry: a rule
// text or tag value that is read is written back to the same rule, a date read is written
// back to the same day, and a timeline of any dates and leave never breaks the clock's
// figures. The input is tried as a rule text, a tag value and a date, and then as a timeline:
// after its first byte (the rule's kind and the next-day setting), records of 17 bytes, a flag
// byte (1: a receipt, 2: a sending, 4: a leave period instead, 8: Black's leave) and two
// 64-bit numbers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fixedclock.h"
#include "fuzzcheck.h"
#include "record/correspondenceclock.h"
#include "record/localcalendar.h"
#include "record/timecontrol.h"

namespace {

using namespace varnel;
using varnel::fuzzing::check;
using varnel::testing::FixedClock;

std::int64_t numberAt(std::string_view input, std::size_t at) {
    std::int64_t value = 0;
    std::memcpy(&value, input.data() + at, sizeof value);
    return value;
}

void checkRuleText(std::string_view input) {
    const TimeControlReading reading = parseTimeControl(input);
    check(reading.rule.has_value() == reading.refusal.empty(), "a rule text or a refusal");
    if (reading.rule) {
        const auto back = parseTimeControl(timeControlText(*reading.rule));
        check(back.rule && *back.rule == *reading.rule, "a rule text read reads back");
        const auto tag = parseTimeControlTag(timeControlTag(*reading.rule));
        check(tag.rule && *tag.rule == *reading.rule, "its tag value reads back");
    }
    const TimeControlReading fromTag = parseTimeControlTag(input);
    check(fromTag.rule.has_value() == fromTag.refusal.empty(), "a tag value or a refusal");
    if (fromTag.rule) {
        const auto back = parseTimeControlTag(timeControlTag(*fromTag.rule));
        check(back.rule && *back.rule == *fromTag.rule, "a tag value read reads back");
    }
}

void checkDate(std::string_view input) {
    if (const auto day = parseDayText(input)) {
        check(parseDayText(dayText(*day)) == day, "a date read is written back the same");
    }
}

void checkTimeline(std::string_view input) {
    if (input.empty()) {
        return;
    }
    const auto kind = static_cast<TimeControlKind>(static_cast<unsigned char>(input[0]) % 5);
    const TimeControl rule = standardTimeControl(kind);
    const bool nextDay = (static_cast<unsigned char>(input[0]) & 0x80) != 0;
    ClockTimeline timeline;
    constexpr std::size_t RecordSize = 17;
    for (std::size_t at = 1; at + RecordSize <= input.size(); at += RecordSize) {
        const auto flags = static_cast<unsigned char>(input[at]);
        const std::int64_t first = numberAt(input, at + 1);
        const std::int64_t second = numberAt(input, at + 9);
        if ((flags & 4) != 0) {
            timeline.leave[(flags & 8) != 0 ? 1 : 0].push_back({first, second});
        } else {
            HalfMoveDates dates;
            if ((flags & 1) != 0) {
                dates.received = first;
            }
            if ((flags & 2) != 0) {
                dates.sent = second;
            }
            timeline.halfMoves.push_back(dates);
        }
    }
    const FixedClock clock(1830297600);  // 2028-01-01
    const ClockState state =
        computeClock(rule, timeline, {europeanSummerTimeCalendar(3600), nextDay}, clock);
    for (const SideClock& side : state.sides) {
        check(side.total >= 0 && side.used >= 0 && side.onMove >= 0, "no negative days");
        check(side.leaveLeft >= 0 && side.leaveLeft <= rule.leaveDaysPerYear,
              "leave left within the year's allowance");
        check(!side.left || *side.left >= 0 || side.exceeded, "below zero is past the limit");
        check(side.left.has_value() == (kind != TimeControlKind::None), "a limit under a clock");
    }
    const bool thinking = !timeline.halfMoves.empty() && !timeline.halfMoves.back().sent;
    check(state.counting.has_value() == thinking, "a clock runs for the move in hand only");
    for (const ClockWarning& warning : state.warnings) {
        check(!warning.text.empty(), "every warning says what is wrong");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::bytesOf(data, size);
    checkRuleText(input);
    checkDate(input);
    checkTimeline(input);
    return 0;
}
