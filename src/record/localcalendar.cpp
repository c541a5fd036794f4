/*
 * Converts instants, counted in seconds since 1970 UTC, to local day numbers, and day numbers to
 * civil dates and text and back. Day 0 is 1 January 1970, and instants before it round down to
 * negative days. The calendars are function objects that carry just their offset; the summer time
 * one goes through civilDate and dayNumber to find the two clock changes of the year.
 */
#include "record/localcalendar.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
// Some 750 million years either way: the years stay an int.
constexpr std::int64_t FarthestDay = std::int64_t{1} << 38;

// Rounds towards minus infinity where plain division rounds towards zero: for second -1, -1 /
// 86400 is 0 with a remainder, so the result is -1, the day before day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, as it indexes the table.
int monthLength(int year, int month) {
    static constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : Lengths[month - 1];
}

// 01:00 UTC on the last Sunday of a month, as seconds since 1970.
std::int64_t lastSundayOneUtc(int year, int month) {
    const std::int64_t last = dayNumber({year, month, monthLength(year, month)});
    // Day 0 was a Thursday; (day + 4) mod 7 is 0 on a Sunday.
    const std::int64_t weekday = ((last + 4) % 7 + 7) % 7;
    return (last - weekday) * SecondsPerDay + 3600;
}

}  // namespace

LocalCalendar fixedOffsetCalendar(int offsetSeconds) {
    return [offsetSeconds](std::int64_t instant) {
        return floorDiv(instant + offsetSeconds, SecondsPerDay);
    };
}

LocalCalendar europeanSummerTimeCalendar(int standardOffsetSeconds) {
    return [standardOffsetSeconds](std::int64_t instant) {
        // The UTC year will do: the changes fall in March and October, far from the New Year hours
        // in which the UTC and local years differ.
        const int year = civilDate(floorDiv(instant, SecondsPerDay)).year;
        const bool summer =
            instant >= lastSundayOneUtc(year, 3) && instant < lastSundayOneUtc(year, 10);
        return floorDiv(instant + standardOffsetSeconds + (summer ? 3600 : 0), SecondsPerDay);
    };
}

// Days from and to civil dates by eras of 400 years, which repeat exactly.
std::int64_t dayNumber(const CivilDate& date) {
    // Years run from March here, so that the leap day comes last and shifts no other month. 1
    // January 1970 falls in year 1969: era 4, year 369, day 306, which gives 584388 + 135080 -
    // 719468 = 0.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t monthFromMarch = (date.month + 9) % 12;
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate civilDate(std::int64_t dayNumber) {
    // Clamped before the shift is added, so that the sum cannot overflow.
    const std::int64_t z = std::clamp(dayNumber, -FarthestDay, FarthestDay) + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    // Leap days are taken out before dividing by 365: day 1460, the leap day that ends the fourth
    // year, becomes 1459 and gives year 3, not 4.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month =
        static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

std::string dayText(std::int64_t day) {
    const CivilDate date = civilDate(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<std::int64_t> parseDayText(std::string_view text) {
    // The length comes first, since reading text[4] and text[7] depends on it. Both separators
    // must be the same, so 2024-05.01 is refused.
    if (text.size() != 10 || text[4] != text[7] || (text[4] != '-' && text[4] != '.')) {
        return std::nullopt;
    }
    int figures[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            figures[f] = figures[f] * 10 + (text[i] - '0');
        }
    }
    const CivilDate date{figures[0], figures[1], figures[2]};
    if (date.year < 1900 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > monthLength(date.year, date.month)) {
        return std::nullopt;
    }
    return dayNumber(date);
}

}  // namespace varnel
