#include "recordingviews.h"

#include <stdexcept>

#include "core/moveinput.h"

namespace varnel::testing {

void RecordingBoardView::boardChanged(const BoardChange& change) {
    changes.push_back(change);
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
    if (board.hold() && cell) {
        if (const std::optional<Side> pieces =
                promotionQuestion(board.position(), *board.hold(), *cell)) {
            promotion = chooser.choosePromotion(*pieces);
        }
    }
    glbDragDrop(board, target, promotion);
}

void RecordingList::appendLine(const std::string& line) {
    if (!refuse.empty() && line == refuse) {
        throw std::runtime_error("The list refused a line");
    }
    lines.push_back(line);
}

void RecordingList::replaceLastLine(const std::string& line) {
    if (lines.empty()) {
        throw std::logic_error("No last line to replace");
    }
    if (!refuse.empty() && line == refuse) {
        throw std::runtime_error("The list refused a line");
    }
    lines.back() = line;
}

void RecordingList::removeLastLine() {
    if (lines.empty()) {
        throw std::logic_error("No last line to remove");
    }
    lines.pop_back();
}

}  // namespace varnel::testing
