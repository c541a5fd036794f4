#include "record/timecontrol.h"

#include <array>
#include <cctype>
#include <charconv>

namespace varnel {

namespace {

struct KindRow {
    TimeControlKind kind;
    const char* name;  // in the rule text
    TimeControl figures;
};

// The one table of figures. Sources:
// - ICCF standard: 10 moves in 50 days with time saved carried over, and after 20 days on one
//   move each further day counted twice (23 days used charged as 26): ICCF Playing Rules,
//   time control and rule 2.4.2 as published; some versions of the text say 21 days, hence
//   doublingAfter is a figure of the rule. 45 days of leave per calendar year: the same rules;
//   they set no shortest period, so one day will do.
// - ICCF Fischer style: 30 days at the start plus 3 days per move, the same doubling and
//   leave: the ICCF rules for events played with the Fischer clock.
// - IECC: at most 10 days on one move and at most 30 days over any 10 consecutive moves, a
//   rolling window, no doubling: the International E-mail Chess Club's time control. Its
//   leave differs from event to event, so the table grants none; players who agree on some
//   set the leave figures (a federation that asks at least 7 days a period sets
//   leaveMinimumDays).
// - Days per move: what casual e-mail players agree (5 days when nothing is said), nothing
//   carried over, no leave unless the players agree otherwise.
constexpr std::array<KindRow, 5> Kinds{{
    {TimeControlKind::None, "none", {TimeControlKind::None, 0, 0, 0, 0, 0, 0, 1}},
    {TimeControlKind::Iccf, "iccf", {TimeControlKind::Iccf, 10, 50, 0, 0, 20, 45, 1}},
    {TimeControlKind::Fischer, "fischer", {TimeControlKind::Fischer, 0, 30, 3, 0, 20, 45, 1}},
    {TimeControlKind::Iecc, "iecc", {TimeControlKind::Iecc, 10, 30, 0, 10, 0, 0, 1}},
    {TimeControlKind::DaysPerMove, "days", {TimeControlKind::DaysPerMove, 0, 0, 0, 5, 0, 0, 1}},
}};

// The largest figure any rule takes: no control gives more than a few hundred days, and a
// bound keeps the sums of a long game far from overflow.
constexpr int LargestFigure = 999;

const KindRow& rowOf(TimeControlKind kind) {
    for (const auto& row : Kinds) {
        if (row.kind == kind) {
            return row;
        }
    }
    return Kinds[0];
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Reads a figure of digits alone off the front of text, leaving the rest.
std::optional<int> takeFigure(std::string_view& text, int least) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        ++digits;
    }
    if (digits == 0 || digits > 3) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    if (value < least || value > LargestFigure) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return value;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || std::tolower(static_cast<unsigned char>(text.front())) != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

TimeControlReading refused(std::string why) {
    return {std::nullopt, std::move(why)};
}

TimeControlReading accepted(TimeControl rule) {
    return {rule, {}};
}

// The figures of a kind from the rest of a rule text or a tag value; `tag` says whether each
// day figure carries a "d" (the tag) or not (the rule text).
TimeControlReading figuresOf(TimeControlKind kind, std::string_view text, bool tag) {
    TimeControl rule = standardTimeControl(kind);
    const auto dayMark = [&](std::string_view& rest) { return !tag || takeChar(rest, 'd'); };
    bool read = false;
    switch (kind) {
        case TimeControlKind::None:
            read = text.empty();
            break;
        case TimeControlKind::Iccf: {
            const auto moves = takeFigure(text, 1);
            const bool slash = moves && takeChar(text, '/');
            const auto days = slash ? takeFigure(text, 1) : std::nullopt;
            if (days && dayMark(text) && text.empty()) {
                rule.periodMoves = *moves;
                rule.periodDays = *days;
                read = true;
            }
            break;
        }
        case TimeControlKind::Fischer: {
            const auto base = takeFigure(text, 1);
            const bool plus = base && dayMark(text) && takeChar(text, '+');
            const auto added = plus ? takeFigure(text, 0) : std::nullopt;
            if (added && dayMark(text) && text.empty()) {
                rule.periodDays = *base;
                rule.incrementDays = *added;
                read = true;
            }
            break;
        }
        case TimeControlKind::Iecc: {
            const auto one = takeFigure(text, 1);
            const bool slash = one && dayMark(text) && takeChar(text, '/');
            const auto window = slash ? takeFigure(text, 1) : std::nullopt;
            if (window && dayMark(text) && text.empty()) {
                if (*window < *one) {
                    return refused("The days over " + std::to_string(rule.periodMoves) +
                                   " moves cannot be fewer than the days for one move.");
                }
                rule.moveDays = *one;
                rule.periodDays = *window;
                read = true;
            }
            break;
        }
        case TimeControlKind::DaysPerMove: {
            const auto days = takeFigure(text, 1);
            if (days && dayMark(text) && text.empty()) {
                rule.moveDays = *days;
                read = true;
            }
            break;
        }
    }
    if (!read) {
        return refused("");
    }
    return accepted(rule);
}

const char* ruleTextExample(TimeControlKind kind) {
    switch (kind) {
        case TimeControlKind::None:
            return "none";
        case TimeControlKind::Iccf:
            return "iccf:10/50 (moves/days)";
        case TimeControlKind::Fischer:
            return "fischer:30+3 (days at the start + days per move)";
        case TimeControlKind::Iecc:
            return "iecc:10/30 (days on one move/days over 10 moves)";
        case TimeControlKind::DaysPerMove:
            return "days:5 (days per move)";
    }
    return "";
}

std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

TimeControl standardTimeControl(TimeControlKind kind) {
    return rowOf(kind).figures;
}

TimeControlReading parseTimeControl(std::string_view text) {
    text = trimmed(text);
    const auto colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const KindRow* row = nullptr;
    for (const auto& candidate : Kinds) {
        if (sameLetters(name, candidate.name)) {
            row = &candidate;
        }
    }
    if (row == nullptr) {
        return refused("Unknown time control \"" + std::string(text) +
                       "\": use iccf:10/50, fischer:30+3, iecc:10/30, days:N or none.");
    }
    const bool hasFigures = colon != std::string_view::npos;
    if (row->kind == TimeControlKind::None ? hasFigures : !hasFigures) {
        return refused("The time control \"" + std::string(text) + "\" should be written as " +
                       ruleTextExample(row->kind) + ".");
    }
    auto reading =
        figuresOf(row->kind, hasFigures ? text.substr(colon + 1) : std::string_view{}, false);
    if (!reading.rule && reading.refusal.empty()) {
        reading.refusal = "The figures of \"" + std::string(text) + "\" should be written as " +
                          ruleTextExample(row->kind) + ", each a whole number from 1 to " +
                          std::to_string(LargestFigure) + ".";
    }
    return reading;
}

std::string timeControlText(const TimeControl& rule) {
    const std::string name = rowOf(rule.kind).name;
    switch (rule.kind) {
        case TimeControlKind::None:
            return name;
        case TimeControlKind::Iccf:
            return name + ":" + std::to_string(rule.periodMoves) + "/" +
                   std::to_string(rule.periodDays);
        case TimeControlKind::Fischer:
            return name + ":" + std::to_string(rule.periodDays) + "+" +
                   std::to_string(rule.incrementDays);
        case TimeControlKind::Iecc:
            return name + ":" + std::to_string(rule.moveDays) + "/" +
                   std::to_string(rule.periodDays);
        case TimeControlKind::DaysPerMove:
            return name + ":" + std::to_string(rule.moveDays);
    }
    return name;
}

TimeControlReading parseTimeControlTag(std::string_view value) {
    value = trimmed(value);
    if (value == "-") {
        return accepted(standardTimeControl(TimeControlKind::None));
    }
    // The forms differ by their marks alone: "+" is Fischer, "d/" the IECC window, "/" ICCF.
    TimeControlKind kind = TimeControlKind::DaysPerMove;
    if (value.find('+') != std::string_view::npos) {
        kind = TimeControlKind::Fischer;
    } else if (value.find("d/") != std::string_view::npos ||
               value.find("D/") != std::string_view::npos) {
        kind = TimeControlKind::Iecc;
    } else if (value.find('/') != std::string_view::npos) {
        kind = TimeControlKind::Iccf;
    }
    auto reading = figuresOf(kind, value, true);
    if (!reading.rule && reading.refusal.empty()) {
        reading.refusal = "The CorrespondenceTimeControl value \"" + std::string(value) +
                          "\" is none of 10/50d, 30d+3d, 10d/30d, 5d or -.";
    }
    return reading;
}

std::string timeControlTag(const TimeControl& rule) {
    switch (rule.kind) {
        case TimeControlKind::None:
            return "-";
        case TimeControlKind::Iccf:
            return std::to_string(rule.periodMoves) + "/" + std::to_string(rule.periodDays) + "d";
        case TimeControlKind::Fischer:
            return std::to_string(rule.periodDays) + "d+" + std::to_string(rule.incrementDays) +
                   "d";
        case TimeControlKind::Iecc:
            return std::to_string(rule.moveDays) + "d/" + std::to_string(rule.periodDays) + "d";
        case TimeControlKind::DaysPerMove:
            return std::to_string(rule.moveDays) + "d";
    }
    return "-";
}

std::string timeControlWords(const TimeControl& rule) {
    switch (rule.kind) {
        case TimeControlKind::None:
            return {};
        case TimeControlKind::Iccf:
            return plural(rule.periodMoves, "move", "moves") + " in " +
                   plural(rule.periodDays, "day", "days");
        case TimeControlKind::Fischer:
            return plural(rule.periodDays, "day", "days") + " plus " +
                   plural(rule.incrementDays, "day", "days") + " per move";
        case TimeControlKind::Iecc:
            return "at most " + plural(rule.moveDays, "day", "days") + " on one move and " +
                   plural(rule.periodDays, "day", "days") + " over " +
                   plural(rule.periodMoves, "move", "moves");
        case TimeControlKind::DaysPerMove:
            return plural(rule.moveDays, "day", "days") + " per move";
    }
    return {};
}

}  // namespace varnel
