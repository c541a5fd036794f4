/*
 * Checks the conversion between date text and day numbers counted from 1970-01-01, and the
 * calendars that turn an instant in UTC seconds into a local day number. The calendar tests build
 * each instant as a parsed day times 86400 plus hours, so they rest on the parser the first two
 * tests check.
 */
#include "record/localcalendar.h"

#include <gtest/gtest.h>

namespace varnel::testing {
namespace {

constexpr std::int64_t Hour = 3600;

TEST(LocalCalendar, CivilDatesBothWays) {
    const struct {
        const char* text;
        std::int64_t day;
    } rows[] = {
        {"1970-01-01", 0},     {"1969-12-31", -1},    {"2000-02-29", 11016},
        {"2027-01-01", 20819}, {"2028-02-29", 21243}, {"2100-03-01", 47541},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseDayText(row.text), row.day);
        EXPECT_EQ(dayText(row.day), row.text);
        EXPECT_EQ(dayNumber(civilDate(row.day)), row.day);
    }
    // Dots work in place of hyphens, but not mixed with them: the next test refuses 2027-01.05.
    EXPECT_EQ(parseDayText("2027.01.05"), parseDayText("2027-01-05"));
}

TEST(LocalCalendar, RefusesDatesThatDoNotExist) {
    for (const char* text :
         {"2027-02-29", "2100-02-29", "2027-13-01", "2027-04-31", "2027-00-10", "2027-01-00",
          "1899-12-31", "2027-1-05", "2027-01-05x", "2027/01/05", "2027-01.05", "", "20270105xx"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseDayText(text));
    }
}

TEST(LocalCalendar, FixedOffsetsMoveTheDay) {
    // 23:00 UTC on 5 January. Two hours east it is 01:00 on the 6th; five hours west, 27:00
    // becomes 22:00 on the 5th, and 29:00 becomes midnight, which already belongs to the 6th.
    const std::int64_t lateEvening = *parseDayText("2027-01-05") * 86400 + 23 * Hour;
    EXPECT_EQ(dayText(fixedOffsetCalendar(0)(lateEvening)), "2027-01-05");
    EXPECT_EQ(dayText(fixedOffsetCalendar(2 * Hour)(lateEvening)), "2027-01-06");
    EXPECT_EQ(dayText(fixedOffsetCalendar(-5 * Hour)(lateEvening + 4 * Hour)), "2027-01-05");
    EXPECT_EQ(dayText(fixedOffsetCalendar(-5 * Hour)(lateEvening + 6 * Hour)), "2027-01-06");
}

TEST(LocalCalendar, EuropeanSummerTimeChangesOnTheLastSundays) {
    const auto central = europeanSummerTimeCalendar(Hour);
    const auto utc = [](const char* day, int hour, int minute) {
        return *parseDayText(day) * 86400 + hour * Hour + minute * 60;
    };
    // At 22:30 UTC an offset of one hour gives 23:30 the same day and two hours give 00:30 the
    // next, so the local day tells which offset was used.
    const struct {
        const char* name;
        std::int64_t instant;
        const char* localDay;
    } rows[] = {
        // 2027's summer time runs from Sunday 28 March to Sunday 31 October.
        {"winter evening", utc("2027-03-27", 22, 30), "2027-03-27"},
        {"just before spring change", utc("2027-03-28", 0, 59), "2027-03-28"},
        {"summer evening", utc("2027-03-28", 22, 30), "2027-03-29"},
        {"a week early it is still winter", utc("2027-03-21", 22, 30), "2027-03-21"},
        {"last summer evening", utc("2027-10-30", 22, 30), "2027-10-31"},
        {"winter again", utc("2027-10-31", 22, 30), "2027-10-31"},
        {"2028 changes on 26 March", utc("2028-03-26", 22, 30), "2028-03-27"},
        {"a day before 2028's change", utc("2028-03-25", 22, 30), "2028-03-25"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dayText(central(row.instant)), row.localDay);
    }
}

}  // namespace
}  // namespace varnel::testing
