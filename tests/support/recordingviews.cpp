/*
 * Keeps the board's notifications and the move list's lines for a test to read, and plays back the
 * promotion answers and line refusals it scripted.
 */
#include "recordingviews.h"

#include <stdexcept>

namespace varnel::testing {

void RecordingBoardView::boardChanged(const BoardChange& change) {
    changes.push_back(change);
    // The change is already kept here, so changes made from within the handler follow it in the
    // list.
    if (onChange) {
        onChange(change);
    }
}

int RecordingBoardView::choosePromotion(Side pieces) {
    promotionQuestions.push_back(pieces);
    if (promotionAnswers.empty()) {
        return -1;
    }
    const int answer = promotionAnswers.front();
    promotionAnswers.erase(promotionAnswers.begin());
    return answer;
}

void RecordingList::appendLine(const std::string& line) {
    // An empty refuse turns refusal off, so an empty line cannot be refused. Throwing before the
    // push leaves lines as they were.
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
