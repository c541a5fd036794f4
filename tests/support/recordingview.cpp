/*
 * Stands in for a window in tests: a call that changes or asks something is first written to calls
 * as text, then applied to plain fields, so a test can check both the order of calls and the state
 * they leave. Reading a label leaves no line. The board side and the move list side share calls
 * and listLines, and the handlers and scripted answers feed input back while a call is still
 * running.
 */
#include "recordingview.h"

#include <cstddef>
#include <utility>

#include "core/types.h"

namespace varnel::testing {

RecordingView::RecordingView() {
    // A window starts with the labels of its design: the normal orientation.
    fileLabel = NormalFileLabel;
    for (int r = 0; r < 8; ++r) {
        // Row 0 gets " 8" and row 7 gets " 1", each with a leading space.
        rankLabels[static_cast<std::size_t>(r)] = " " + std::to_string(8 - r);
    }
}

std::vector<std::string> RecordingView::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        // Searching backwards from position 0 can match only at the start, so a prefix found later
        // in the line does not count; an empty prefix matches every call.
        if (c.rfind(prefix, 0) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

void RecordingView::showPiece(int cell, const std::string& letter) {
    calls.push_back("showPiece " + std::to_string(cell) + " " + letter);
    // A cell outside 0 to 65 still appears in calls but changes no square.
    if (cell >= 0 && cell < 66) {
        shown[static_cast<std::size_t>(cell)] = letter;
    }
}

void RecordingView::setDragIcon(int cell) { calls.push_back("setDragIcon " + std::to_string(cell)); }

void RecordingView::beginDrag(int cell) { calls.push_back("beginDrag " + std::to_string(cell)); }

void RecordingView::endDrag(int cell) {
    calls.push_back("endDrag " + std::to_string(cell));
    if (onEndDrag) {
        onEndDrag(cell);
    }
}

void RecordingView::setDragTimer(bool on) {
    calls.push_back(on ? "setDragTimer on" : "setDragTimer off");
    dragTimerOn = on;
}

void RecordingView::yield() {
    calls.push_back("yield");
    if (onYield) {
        // One injection per assignment: a window delivers a pending event once.
        auto f = std::move(onYield);
        // Cleared before the handler runs, so a yield() nested inside it does not start it again,
        // and a new handler it assigns to onYield stays for the next yield.
        onYield = nullptr;
        f();
    }
}

void RecordingView::setBusyPointer(bool on) {
    calls.push_back(on ? "busy on" : "busy off");
    busy = on;
}

void RecordingView::setSwitchVisible(bool visible) {
    calls.push_back(visible ? "switch shown" : "switch hidden");
    switchVisible = visible;
}

void RecordingView::setFileLabelText(const std::string& text) {
    calls.push_back("setFileLabel " + text);
    fileLabel = text;
}

std::string RecordingView::rankLabelText(int row) const {
    if (row < 0 || row >= 8) {
        return {};
    }
    return rankLabels[static_cast<std::size_t>(row)];
}

void RecordingView::setRankLabelText(int row, const std::string& text) {
    calls.push_back("setRankLabel " + std::to_string(row) + " " + text);
    if (row >= 0 && row < 8) {
        rankLabels[static_cast<std::size_t>(row)] = text;
    }
}

void RecordingView::clearMoveList() {
    calls.push_back("clearMoveList");
    listLines.clear();
}

int RecordingView::choosePromotion(bool whitePieces) {
    calls.push_back(whitePieces ? "choosePromotion white" : "choosePromotion black");
    if (promotionAnswers.empty()) {
        return -1;
    }
    const int answer = promotionAnswers.front();
    // Answers are used up from the front: {2, 0} gives 2, then 0, then -1.
    promotionAnswers.erase(promotionAnswers.begin());
    return answer;
}

void RecordingView::reportError(const std::string& description, const std::string& procedure) {
    calls.push_back("reportError " + description + "/" + procedure);
    errors.push_back(description + "/" + procedure);
}

void RecordingView::clearLines() {
    calls.push_back("clearLines");
    listLines.clear();
}

void RecordingView::appendLine(const std::string& line) {
    calls.push_back("appendLine " + line);
    listLines.push_back(line);
}

}  // namespace varnel::testing
