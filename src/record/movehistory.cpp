#include "record/movehistory.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <exception>
#include <utility>

namespace varnel {

namespace {

// The text stored in Promotion for a half-move that promoted nothing: the boolean false as
// text. Game files carry it, so it stays spelled this way.
constexpr const char* NoPromotion = "False";

// What the rank lookup of a cell outside the 8 x 8 grid fails with.
constexpr const char* NoSuchRow = "Subscript out of range";

// The names the error log has always given the procedures that add a move and draw the list,
// kept so that a log reads as the ones before it.
constexpr const char* AddmoveName = "addmove";
constexpr const char* DrawMoveListName = "DrawMoveList";

// File letter of a cell: the column's letter of the orientation's letter row. Any cell has a
// column (the SpareCell's is 1), so this only fails for a negative index.
bool fileLetterOf(int cell, Orientation orientation, char& letter) {
    if (cell < 0) {
        return false;
    }
    const char* letters = orientation.isFlipped() ? "hgfedcba" : "abcdefgh";
    letter = letters[cell % 8];
    return true;
}

// Rank digit of a cell, the one beside its screen row; only the eight rows of the grid have one.
bool rankDigitOf(int cell, Orientation orientation, char& digit) {
    if (cell < 0 || cell >= SquareCount) {
        return false;
    }
    const int row = cell / 8;
    digit = static_cast<char>('0' + (orientation.isFlipped() ? row + 1 : 8 - row));
    return true;
}

// Today's date in the local time zone, as PGN writes dates.
std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {};
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

HalfMove emptyHalf() {
    HalfMove h;
    h.FromSquare = HalfMove::NoMove;
    h.Promotion = NoPromotion;
    return h;
}

}  // namespace

std::string MoveText(int from, int to, Orientation orientation, bool* ok) {
    // A lookup that fails leaves the letter or digit of the step before in place: that is how
    // a move onto the SpareCell comes to show the rank of its origin.
    bool allFound = true;
    char file = 0;
    char rank = 0;
    std::string text;
    allFound &= fileLetterOf(from, orientation, file);
    allFound &= rankDigitOf(from, orientation, rank);
    if (file != 0) {
        text += file;
    }
    if (rank != 0) {
        text += rank;
    }
    text += '-';
    allFound &= fileLetterOf(to, orientation, file);
    allFound &= rankDigitOf(to, orientation, rank);
    if (file != 0) {
        text += file;
    }
    if (rank != 0) {
        text += rank;
    }
    if (ok != nullptr) {
        *ok = allFound;
    }
    return text;
}

std::string moveListLine(int n, const MoveRecord& record) {
    // The number keeps the blank that a number-to-text conversion reserves for the sign.
    const std::string_view white = record.Half[0].MoveText;
    const std::string_view black = record.Half[1].MoveText;
    char number[16] = {' '};
    char* end = std::to_chars(number + 1, number + sizeof number - 2, n).ptr;
    *end++ = '.';
    *end++ = ' ';
    const auto digits = static_cast<std::size_t>(end - number);
    std::string line;
    line.reserve(digits + 3 + white.size() + black.size());
    line.append(number, digits);
    line += white;
    line += ", \t";
    line += black;
    return line;
}

MoveHistory::MoveHistory(ErrorSink& errors) : m_errors(errors), m_records(1) {}

void MoveHistory::changed(int n) {
    ++m_revision;
    m_changes[m_revision % KeptChanges] = Change{m_revision, n};
}

int MoveHistory::unchangedRecordsSince(std::uint64_t revision) const {
    if (revision > m_revision || m_revision - revision >= KeptChanges) {
        return 0;
    }
    int unchanged = lastIndex();
    for (std::uint64_t r = revision + 1; r <= m_revision; ++r) {
        unchanged = std::min(unchanged, m_changes[r % KeptChanges].firstRecord - 1);
    }
    return std::max(unchanged, 0);
}

template <typename Tell>
void MoveHistory::tellList(Tell tell) {
    if (m_list == nullptr) {
        return;
    }
    // The list is the window's: should it fail, the history stays whole, and the list is told
    // at the next change.
    try {
        tell(*m_list);
    } catch (const std::exception& e) {
        m_errors.ReportError(e.what(), DrawMoveListName);
    } catch (...) {
        m_errors.ReportError("Unknown failure", DrawMoveListName);
    }
}

void MoveHistory::reset() {
    m_records.assign(1, MoveRecord{});
    m_begunOn.clear();
    changed(1);
    drawMoveList();
}

void MoveHistory::replace(std::vector<MoveRecord> records) {
    m_records = std::move(records);
    m_begunOn.clear();
    if (m_records.empty()) {
        m_records.emplace_back();
    }
    changed(1);
}

std::vector<MoveRecord> MoveHistory::takeRecords() {
    std::vector<MoveRecord> taken = std::move(m_records);
    m_records.assign(1, MoveRecord{});
    m_begunOn.clear();
    changed(1);
    return taken;
}

void MoveHistory::removeLastRecord() {
    if (m_records.size() > 1) {
        m_records.pop_back();
        changed(lastIndex() + 1);
        tellList([](MoveListView& list) { list.lastLineRemoved(); });
    }
}

void MoveHistory::blankLastBlackHalf() {
    HalfMove& black = m_records.back().Half[1];
    black.FromSquare = HalfMove::NoMove;
    black.MoveText.clear();
    changed(lastIndex());
    if (lastIndex() > 0) {
        tellList([](MoveListView& list) { list.lastLineChanged(); });
    }
}

void MoveHistory::addMove(const RecordedMove& move) {
    bool appended = false;
    const int before = lastIndex();
    try {
        const int half = sideIndex(move.mover);
        // Black fills the record White began. Record 0 never holds a move, so a Black move with
        // no record begun (only a damaged game can get there) begins one as White's move would.
        if (lastIndex() == 0) {
            m_begunOn = todayText();
        }
        const bool fresh = half == 0 || lastIndex() == 0;
        if (fresh) {
            MoveRecord record;
            record.Half = {emptyHalf(), emptyHalf()};
            m_records.push_back(std::move(record));
        }
        appended = fresh;
        changed(lastIndex());
        HalfMove& h = m_records.back().Half[static_cast<std::size_t>(half)];
        h.FromSquare = static_cast<std::int16_t>(move.from.index());
        h.ToSquare = static_cast<std::int16_t>(move.to.index());
        h.MovedPiece = move.moved.text();
        h.TakenPiece = move.taken.text();
        // Promotion is left alone: a Black half filled again after a take back keeps its letter.
        bool ok = true;
        h.MoveText = MoveText(move.from.index(), move.to.index(), move.orientation, &ok);
        if (!ok) {
            m_errors.ReportError(NoSuchRow, AddmoveName);
        }
    } catch (const std::exception& e) {
        m_errors.ReportError(e.what(), AddmoveName);
    }
    // The move changes the list by its last line: a new one for White's half, the last one
    // anew for Black's. Anything else (a failure half-way) tells it all anew.
    if (appended && lastIndex() == before + 1) {
        tellList([](MoveListView& list) { list.lineAppended(); });
    } else if (!appended && lastIndex() == before) {
        tellList([](MoveListView& list) { list.lastLineChanged(); });
    } else {
        drawMoveList();
    }
}

void MoveHistory::storePromotion(Side pawn, const Piece& promoted) {
    m_records.back().Half[static_cast<std::size_t>(sideIndex(pawn))].Promotion = promoted.text();
    changed(lastIndex());
}

void MoveHistory::drawMoveList() {
    tellList([](MoveListView& list) { list.linesReset(); });
}

std::string MoveHistory::line(int row) const {
    const int n = row + 1;
    if (row < 0 || n > lastIndex()) {
        return {};
    }
    return moveListLine(n, m_records[static_cast<std::size_t>(n)]);
}

std::vector<std::string> MoveHistory::lines() const {
    std::vector<std::string> out;
    out.reserve(m_records.size() - 1);
    for (int n = 1; n <= lastIndex(); ++n) {
        out.push_back(moveListLine(n, m_records[static_cast<std::size_t>(n)]));
    }
    return out;
}

}  // namespace varnel
