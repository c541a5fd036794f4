// Days in a player's own calendar. Correspondence clocks count whole days where the player
// lives, so every instant is turned into a local day number (days since 1970-01-01 in that
// calendar) by a calendar the caller hands in, never by the process's time zone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// Seconds since 1970-01-01 00:00 UTC to the local day number of that instant.
using LocalCalendar = std::function<std::int64_t(std::int64_t instant)>;

// A zone that is always the same distance from UTC (east positive, e.g. 3600 for UTC+1).
LocalCalendar fixedOffsetCalendar(int offsetSeconds);

// A zone with the European Union's summer time: one hour ahead of its standard offset from
// 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October.
LocalCalendar europeanSummerTimeCalendar(int standardOffsetSeconds);

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the month's length

    bool operator==(const CivilDate&) const = default;
};

// The proleptic Gregorian calendar both ways; day 0 is 1970-01-01. Days more than 2^38 from
// it are held there.
std::int64_t dayNumber(const CivilDate& date);
CivilDate civilDate(std::int64_t dayNumber);

// "2027-01-03".
std::string dayText(std::int64_t dayNumber);
// Reads "YYYY-MM-DD" (also "YYYY.MM.DD" as PGN writes dates), refusing a date that does not
// exist (2027-02-29) and years outside 1900 to 9999.
std::optional<std::int64_t> parseDayText(std::string_view text);

}  // namespace varnel
