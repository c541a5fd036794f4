/*
 * Pins down the two written forms of a time control, the rule text such as iccf:10/50 and the
 * shorter tag such as 10/50d, together with the wording shown to people. One table of rules drives
 * the round trip: text is parsed to a rule, the rule is written back as text and tag, and the tag
 * is parsed to the same rule again. Separate tables hold input that must yield no rule and a
 * telling refusal. The expected rules start from standardTimeControl, so figures that neither form
 * writes come from there.
 */
#include "record/timecontrol.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel::testing {
namespace {

// Overwrites the four figures, zeros included, and leaves the others, such as doublingAfter and
// leaveDaysPerYear, as the standard rule of that kind has them.
TimeControl with(TimeControlKind kind, int periodMoves, int periodDays, int incrementDays,
                 int moveDays) {
    TimeControl rule = standardTimeControl(kind);
    rule.periodMoves = periodMoves;
    rule.periodDays = periodDays;
    rule.incrementDays = incrementDays;
    rule.moveDays = moveDays;
    return rule;
}

struct WrittenRule {
    const char* name;
    const char* text;
    const char* tag;
    const char* words;
    TimeControl rule;
};

// The order of the written figures depends on the kind: iccf:10/40 is 10 moves in 40 days, but
// iecc:7/25 is moveDays 7 and periodDays 25, with periodMoves 10 written nowhere. A zero increment
// is a valid figure, as in fischer:60+0. These rules may be built before main runs, so
// standardTimeControl must not rely on data another source file sets up at run time.
const WrittenRule WrittenRules[] = {
    {"iccf standard", "iccf:10/50", "10/50d", "10 moves in 50 days",
     with(TimeControlKind::Iccf, 10, 50, 0, 0)},
    {"iccf other figures", "iccf:10/40", "10/40d", "10 moves in 40 days",
     with(TimeControlKind::Iccf, 10, 40, 0, 0)},
    {"iccf one move", "iccf:1/1", "1/1d", "1 move in 1 day",
     with(TimeControlKind::Iccf, 1, 1, 0, 0)},
    {"fischer", "fischer:30+3", "30d+3d", "30 days plus 3 days per move",
     with(TimeControlKind::Fischer, 0, 30, 3, 0)},
    {"fischer without increment", "fischer:60+0", "60d+0d", "60 days plus 0 days per move",
     with(TimeControlKind::Fischer, 0, 60, 0, 0)},
    {"iecc", "iecc:10/30", "10d/30d", "at most 10 days on one move and 30 days over 10 moves",
     with(TimeControlKind::Iecc, 10, 30, 0, 10)},
    {"iecc other figures", "iecc:7/25", "7d/25d",
     "at most 7 days on one move and 25 days over 10 moves",
     with(TimeControlKind::Iecc, 10, 25, 0, 7)},
    {"days per move", "days:5", "5d", "5 days per move",
     with(TimeControlKind::DaysPerMove, 0, 0, 0, 5)},
    {"a day per move", "days:1", "1d", "1 day per move",
     with(TimeControlKind::DaysPerMove, 0, 0, 0, 1)},
    {"no clock", "none", "-", "", standardTimeControl(TimeControlKind::None)},
};

TEST(TimeControl, RuleTextAndTagRoundTrip) {
    for (const auto& row : WrittenRules) {
        SCOPED_TRACE(row.name);
        const auto fromText = parseTimeControl(row.text);
        // Stops the whole test, not just this row, because the lines below dereference the rule.
        ASSERT_TRUE(fromText.rule) << fromText.refusal;
        EXPECT_EQ(*fromText.rule, row.rule);
        EXPECT_EQ(timeControlText(*fromText.rule), row.text);
        EXPECT_EQ(timeControlTag(*fromText.rule), row.tag);
        const auto fromTag = parseTimeControlTag(row.tag);
        ASSERT_TRUE(fromTag.rule) << fromTag.refusal;
        EXPECT_EQ(*fromTag.rule, row.rule);
        EXPECT_EQ(timeControlWords(row.rule), row.words);
    }
}

// Checks these figures as literal numbers, since the round trip takes them from
// standardTimeControl on the expected side too and would not notice a change there.
TEST(TimeControl, TheTableGivesTheFiguresNotWritten) {
    const auto iccf = parseTimeControl("iccf:10/40");
    ASSERT_TRUE(iccf.rule);
    EXPECT_EQ(iccf.rule->doublingAfter, 20);
    EXPECT_EQ(iccf.rule->leaveDaysPerYear, 45);
    const auto fischer = parseTimeControl("fischer:30+3");
    ASSERT_TRUE(fischer.rule);
    EXPECT_EQ(fischer.rule->doublingAfter, 20);
    const auto iecc = parseTimeControl("iecc:10/30");
    ASSERT_TRUE(iecc.rule);
    EXPECT_EQ(iecc.rule->periodMoves, 10);
    EXPECT_EQ(iecc.rule->doublingAfter, 0);
    const auto days = parseTimeControl("days:3");
    ASSERT_TRUE(days.rule);
    EXPECT_EQ(days.rule->doublingAfter, 0);
    EXPECT_EQ(days.rule->leaveDaysPerYear, 0);
}

// Input is forgiving, output is not: writing the rule back gives the lower-case form without
// blanks. Blanks between the figures are still refused, as a row of RuleTextRefusals shows.
TEST(TimeControl, ForgivingInCaseAndSurroundingBlanks) {
    const auto reading = parseTimeControl("  ICCF:10/50\n");
    ASSERT_TRUE(reading.rule) << reading.refusal;
    EXPECT_EQ(timeControlText(*reading.rule), "iccf:10/50");
    const auto tag = parseTimeControlTag(" 30D+3D ");
    ASSERT_TRUE(tag.rule) << tag.refusal;
    EXPECT_EQ(timeControlTag(*tag.rule), "30d+3d");
}

struct Refused {
    const char* name;
    const char* text;
    // Must not be empty, since an empty piece is found in any refusal and the row would then check
    // only that there is no rule.
    const char* said;  // a piece of the refusal
};

TEST(TimeControl, RuleTextRefusals) {
    // Some rows fail on more than the range 1 to 999: the many digits are worth 5 and are still
    // refused, and in iecc:10/5 both figures are in range, but 5 days over the moves is fewer than
    // the 10 allowed for one.
    const Refused rows[] = {
        {"empty", "", "Unknown time control"},
        {"unknown kind", "blitz:5", "Unknown time control \"blitz:5\""},
        {"kind without figures", "iccf", "iccf:10/50 (moves/days)"},
        {"none with figures", "none:5", "should be written as none"},
        {"no days", "iccf:10/", "iccf:10/50"},
        {"zero moves", "iccf:0/50", "from 1 to 999"},
        {"zero days per move", "days:0", "days:5 (days per move)"},
        {"negative", "days:-3", "days:5"},
        {"figure too large", "days:1000", "from 1 to 999"},
        {"many digits", "days:00000000000000000005", "days:5"},
        {"trailing text", "fischer:30+3x", "fischer:30+3"},
        {"tag form in the rule text", "iccf:10/50d", "iccf:10/50"},
        {"wrong mark", "fischer:30/3", "fischer:30+3"},
        {"blank inside", "iccf:10 / 50", "iccf:10/50"},
        {"window shorter than a move", "iecc:10/5", "cannot be fewer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto reading = parseTimeControl(row.text);
        EXPECT_FALSE(reading.rule);
        EXPECT_NE(reading.refusal.find(row.said), std::string::npos) << reading.refusal;
    }
}

TEST(TimeControl, TagRefusals) {
    // A tag needs its day marks, so 30+3 is refused here although fischer:30+3 is good rule text.
    const Refused rows[] = {
        {"empty", "", "none of 10/50d"},
        {"seconds as PGN's TimeControl counts", "40/7200", "none of"},
        {"no day mark", "30+3", "none of"},
        {"days without a figure", "d", "none of"},
        {"two windows", "10d/30d/10d", "none of"},
        {"a word", "corr", "none of"},
        {"zero", "0d", "none of"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto reading = parseTimeControlTag(row.text);
        EXPECT_FALSE(reading.rule);
        EXPECT_NE(reading.refusal.find(row.said), std::string::npos) << reading.refusal;
    }
}

}  // namespace
}  // namespace varnel::testing
