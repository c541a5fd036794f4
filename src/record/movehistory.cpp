#include "record/movehistory.h"

#include <cassert>
#include <cstddef>
#include <utility>

#include "core/squares.h"
#include "core/types.h"
#include "core/watchedstep.h"

namespace varnel {

namespace {

// The text stored in Promotion for a half-move that promoted nothing: the boolean false as
// text. Game files carry it, so it stays spelled this way.
constexpr const char* NoPromotion = "False";

// What the rank label lookup of a cell outside the 8 x 8 grid fails with.
constexpr const char* NoSuchRow = "Subscript out of range";

constexpr const char* AddmoveName = "addmove";
constexpr const char* DrawMoveListName = "DrawMoveList";

// File letter of a cell: the column's letter of the orientation's letter row. Any cell has a
// column (the SpareCell's is 1), so this only fails for a negative index.
bool fileLetterOf(int cell, std::int16_t flipped, char& letter) {
    if (cell < 0) {
        return false;
    }
    const char* letters = flipped == 1 ? "hgfedcba" : "abcdefgh";
    letter = letters[cell % 8];
    return true;
}

// Rank digit of a cell, the one beside its screen row; only the eight rows of the grid have one.
bool rankDigitOf(int cell, std::int16_t flipped, char& digit) {
    if (cell < 0 || cell >= SquareCount) {
        return false;
    }
    const int row = cell / 8;
    digit = static_cast<char>('0' + (flipped == 1 ? row + 1 : 8 - row));
    return true;
}

HalfMove emptyHalf() {
    HalfMove h;
    h.FromSquare = -1;
    h.Promotion = NoPromotion;
    return h;
}

}  // namespace

std::string MoveText(std::int16_t from, std::int16_t to, std::int16_t flipped, bool* ok) {
    // A lookup that fails leaves the letter or digit of the step before in place: that is how
    // a move onto the SpareCell comes to show the rank of its origin.
    bool allFound = true;
    char file = 0;
    char rank = 0;
    std::string text;
    allFound &= fileLetterOf(from, flipped, file);
    allFound &= rankDigitOf(from, flipped, rank);
    if (file != 0) {
        text += file;
    }
    if (rank != 0) {
        text += rank;
    }
    text += '-';
    allFound &= fileLetterOf(to, flipped, file);
    allFound &= rankDigitOf(to, flipped, rank);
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
    std::string line = " " + std::to_string(n) + ". ";
    line += record.Half[0].MoveText;
    line += ", \t";
    line += record.Half[1].MoveText;
    return line;
}

MoveHistory::MoveHistory(GameCore& core, MoveListView& list) : m_core(core), m_list(list) {
    reset();
}

void MoveHistory::reset() {
    m_records.assign(1, MoveRecord{});
}

void MoveHistory::replace(std::vector<MoveRecord> records) {
    m_records = std::move(records);
    if (m_records.empty()) {
        m_records.emplace_back();
    }
}

void MoveHistory::addmove(std::int16_t from, std::int16_t to) {
    BoardView& view = m_core.view;
    const int half = m_core.SideToMove == 0 ? 0 : 1;
    // Black fills the record White began. Record 0 never holds a move, so a Black move with no
    // record begun (only a damaged game can get there) begins one as White's move would.
    const bool grows = half == 0 || lastIndex() == 0;
    const int target = grows ? lastIndex() + 1 : lastIndex();
    watchStep(view, AddmoveName, [&] {
        if (grows) {
            MoveRecord fresh;
            fresh.Half[0] = emptyHalf();
            fresh.Half[1] = emptyHalf();
            m_records.push_back(std::move(fresh));
        }
    });
    // Each step goes on after one that failed; when the record could not be begun there is no
    // half to fill, and the move before is left as it was.
    auto mover = [&]() -> HalfMove* {
        if (target > lastIndex()) {
            return nullptr;
        }
        return &m_records[static_cast<std::size_t>(target)].Half[static_cast<std::size_t>(half)];
    };
    watchStep(view, AddmoveName, [&] {
        if (HalfMove* h = mover()) {
            h->FromSquare = from;
            h->ToSquare = to;
            h->MovedPiece = m_core.Cells[HoldCell].Piece;
            h->TakenPiece = isCellIndex(to) ? m_core.Cells[static_cast<std::size_t>(to)].Piece : "";
        }
    });
    // Promotion is left alone: a Black half filled again after a take back keeps its letter.
    watchStep(view, AddmoveName, [&] {
        bool ok = true;
        std::string text = MoveText(from, to, m_core.BoardFlipped, &ok);
        if (!ok) {
            view.reportError(NoSuchRow, AddmoveName);
        }
        if (HalfMove* h = mover()) {
            h->MoveText = std::move(text);
        }
    });
    DrawMoveList();
}

void MoveHistory::storePromotion(int half, const std::string& letter) {
    assert(half == 0 || half == 1);
    if (half != 0 && half != 1) {
        return;
    }
    m_records.back().Half[static_cast<std::size_t>(half)].Promotion = letter;
}

std::string MoveHistory::recordedPromotion(int index, int half) const {
    if (index < 0 || index > lastIndex() || (half != 0 && half != 1)) {
        return {};
    }
    return m_records[static_cast<std::size_t>(index)]
        .Half[static_cast<std::size_t>(half)]
        .Promotion;
}

void MoveHistory::DrawMoveList() {
    BoardView& view = m_core.view;
    watchStep(view, DrawMoveListName, [&] { m_list.clearLines(); });
    // A line that fails is left out; the records after it are still listed.
    for (int n = 1; n <= lastIndex(); ++n) {
        watchStep(view, DrawMoveListName, [&] {
            m_list.appendLine(moveListLine(n, m_records[static_cast<std::size_t>(n)]));
        });
    }
}

}  // namespace varnel
