/*
 * Compares the stored rows with their files, reads the changed ones again, and filters and sorts
 * the result. A refresh gathers its changed rows first and hands them to the desk in a single
 * update, so a failed write costs nothing of what is shown. Listing works on the rows alone and
 * ranks them by urgency before time.
 */
#include "desk/desklisting.h"

#include <sys/stat.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "desk/gamesummary.h"

namespace varnel {

Urgency urgencyOf(const DeskGame& game) {
    // toMove is tested as well as the result, because it is dereferenced below.
    if (game.finished() || !game.toMove) {
        return Urgency::Finished;
    }
    return *game.toMove == game.colour ? Urgency::MyMove : Urgency::TheirMove;
}

int daysSince(const DeskGame& game, std::int64_t now) {
    // The desk is a file anyone can edit: moments far off either way (2^40 s is some 35,000
    // years) are held within reach, so that the difference never overflows.
    constexpr std::int64_t Limit = std::int64_t{1} << 40;
    const std::int64_t since = std::clamp(game.quietSince(), -Limit, Limit);
    const std::int64_t at = std::clamp(now, -Limit, Limit);
    // The division drops the part of a day: 86399 s gives 0, 86400 s gives 1. The widest
    // difference, 2^41 s, is about 25 million days and fits an int.
    return since >= at ? 0 : static_cast<int>((at - since) / 86400);
}

bool listedBefore(const DeskGame& a, const DeskGame& b) {
    const Urgency ua = urgencyOf(a);
    const Urgency ub = urgencyOf(b);
    if (ua != ub) {
        // Relies on the order in which Urgency declares its values.
        return ua < ub;
    }
    const std::int64_t ta = a.quietSince();
    const std::int64_t tb = b.quietSince();
    if (ta != tb) {
        // Waiting games: the longest wait first. Finished ones: the latest first.
        return ua == Urgency::Finished ? ta > tb : ta < tb;
    }
    return std::tie(a.title, a.path) < std::tie(b.title, b.path);
}

std::optional<DeskFileStamp> fileStampOf(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts; a folder does not.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return DeskFileStamp{
        static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
        static_cast<std::int64_t>(st.st_ino)};
}

DeskRefresh refreshedRows(Desk& desk, std::vector<DeskGame> games) {
    DeskRefresh out;
    std::vector<DeskRow>& rows = out.rows;
    rows.reserve(games.size());
    std::vector<DeskGame> changed;
    for (DeskGame& game : games) {
        DeskRow row{std::move(game), false, {}};
        // Taken before the file is read: if the file is written in between, the stored stamp is
        // already out of date and the next refresh reads it again.
        const std::optional<DeskFileStamp> stamp = fileStampOf(row.game.path);
        if (!stamp) {
            row.missing = true;
            row.problem = "the file is missing";
        } else if (*stamp != row.game.file) {
            const GameSummaryReading reading = readGameSummary(row.game.path);
            // The old stamp stays in the row, so an unreadable file is tried again at the next
            // refresh.
            if (!reading.summary) {
                row.missing = true;
                row.problem = reading.problem;
            } else {
                applySummary(*reading.summary, stamp->modifiedNs / 1'000'000'000, row.game);
                row.game.file = *stamp;
                // A copy, since the row itself is moved into rows below.
                changed.push_back(row.game);
            }
        }
        rows.push_back(std::move(row));
    }
    if (!changed.empty()) {
        try {
            desk.update(changed);
        } catch (const DeskError& e) {
            out.failure = e;
        }
    }
    return out;
}

std::vector<DeskRow> listedRows(std::vector<DeskRow> rows, bool all) {
    if (!all) {
        std::erase_if(rows, [](const DeskRow& row) {
            return row.game.archived || urgencyOf(row.game) == Urgency::Finished;
        });
    }
    std::sort(rows.begin(), rows.end(),
              [](const DeskRow& a, const DeskRow& b) { return listedBefore(a.game, b.game); });
    return rows;
}

}  // namespace varnel
