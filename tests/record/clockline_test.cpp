/*
 * Checks the one-line clock summary that clockLine builds from the half-move received, the
 * half-move sent, both sides' used days and a time control. One table drives one test: each row's
 * rule text passes through parseTimeControl, and the whole sentence is compared, so its wording,
 * its dates and the choice of "day" or "days" are all fixed here.
 */
#include "record/clockline.h"

#include <gtest/gtest.h>

#include "record/localcalendar.h"

namespace varnel::testing {
namespace {

// Takes a valid day text for granted: the parse result is dereferenced unchecked.
std::int64_t day(const char* text) {
    return *parseDayText(text);
}

TEST(ClockLine, TheIccfForm) {
    const struct {
        const char* name;
        // Absent for the first mail of a game; the sentence then begins with "Sent".
        std::optional<ClockLineMove> received;
        ClockLineMove sent;
        int white;
        int black;
        const char* rule;
        // Empty under the rule "none", although both sides have used a day.
        const char* line;
    } rows[] = {
        {"an answer",
         ClockLineMove{12, Side::Black, "Nf6", day("2027-01-03")},
         {13, Side::White, "Re1", day("2027-01-05")},
         23,
         17,
         "iccf:10/50",
         "Received your 12...Nf6 on 2027-01-03, sent 13.Re1 on 2027-01-05. Time used: White 23 "
         "days, Black 17 days (10 moves in 50 days)."},
        {"black answers",
         ClockLineMove{13, Side::White, "Re1", day("2027-01-07")},
         {13, Side::Black, "O-O", day("2027-01-07")},
         23,
         17,
         "fischer:30+3",
         "Received your 13.Re1 on 2027-01-07, sent 13...O-O on 2027-01-07. Time used: White 23 "
         "days, Black 17 days (30 days plus 3 days per move)."},
        {"the first mail",
         std::nullopt,
         {1, Side::White, "e4", day("2027-12-31")},
         0,
         0,
         "days:5",
         "Sent 1.e4 on 2027-12-31. Time used: White 0 days, Black 0 days (5 days per move)."},
        {"one day",
         ClockLineMove{1, Side::White, "d4", day("2028-02-28")},
         {1, Side::Black, "Nf6", day("2028-02-29")},
         1,
         1,
         "iecc:10/30",
         "Received your 1.d4 on 2028-02-28, sent 1...Nf6 on 2028-02-29. Time used: White 1 day, "
         "Black 1 day (at most 10 days on one move and 30 days over 10 moves)."},
        {"no clock",
         ClockLineMove{1, Side::White, "d4", day("2028-02-28")},
         {1, Side::Black, "Nf6", day("2028-02-29")},
         1,
         1,
         "none",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto rule = parseTimeControl(row.rule);
        // Stops the test here, since the next line dereferences the rule.
        ASSERT_TRUE(rule.rule);
        EXPECT_EQ(clockLine(row.received, row.sent, row.white, row.black, *rule.rule), row.line);
    }
}

}  // namespace
}  // namespace varnel::testing
