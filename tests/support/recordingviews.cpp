/*
 * Keeps what the board and the move history tell their views, and answers the promotion question
 * from a script. RecordingList stores text copies and reads m_history again at each notification,
 * so follow must run before a row can be shown.
 */
#include "recordingviews.h"

#include <stdexcept>

#include "core/moveinput.h"

namespace varnel::testing {

void RecordingBoardView::boardChanged(const BoardChange& change) {
    changes.push_back(change);
    // The change is already kept when the hook runs, so a hook that throws doesn't lose it.
    if (onChange) {
        onChange(change);
    }
}

std::optional<PieceKind> RecordingBoardView::choosePromotion(Side pieces) {
    promotionQuestions.push_back(pieces);
    if (promotionAnswers.empty()) {
        return std::nullopt;
    }
    const std::optional<PieceKind> answer = promotionAnswers.front();
    promotionAnswers.erase(promotionAnswers.begin());
    return answer;
}

void dropAsking(GameBoard& board, int target, RecordingBoardView& chooser) {
    std::optional<PieceKind> promotion;
    const std::optional<Cell> cell = Cell::fromIndex(target);
    // With an empty hand or an index that makes no Cell, nobody is asked, yet the drop below still
    // goes ahead without a promotion.
    if (board.hold() && cell) {
        if (const std::optional<Side> pieces =
                promotionQuestion(board.position(), *board.hold(), *cell)) {
            promotion = chooser.choosePromotion(*pieces);
        }
    }
    glbDragDrop(board, target, promotion);
}

void RecordingList::follow(MoveHistory& history) {
    m_history = &history;
    history.setListView(this);
}

std::string RecordingList::shown(int row) const {
    if (m_history == nullptr) {
        throw std::logic_error("The list follows no history");
    }
    std::string line = m_history->line(row);
    if (!refuse.empty() && line == refuse) {
        throw std::runtime_error("The list refused a line");
    }
    return line;
}

void RecordingList::linesReset() {
    // Clearing first means a refusal at row 2 leaves just rows 0 and 1.
    lines.clear();
    const int count = m_history != nullptr ? m_history->lineCount() : 0;
    for (int row = 0; row < count; ++row) {
        lines.push_back(shown(row));
    }
}

void RecordingList::lineAppended() {
    // The count before the push is the new row's index: with 3 lines shown, row 3 is read.
    lines.push_back(shown(static_cast<int>(lines.size())));
}

void RecordingList::lastLineChanged() {
    if (lines.empty()) {
        throw std::logic_error("No last line to change");
    }
    lines.back() = shown(static_cast<int>(lines.size()) - 1);
}

void RecordingList::lastLineRemoved() {
    if (lines.empty()) {
        throw std::logic_error("No last line to remove");
    }
    lines.pop_back();
}

}  // namespace varnel::testing
