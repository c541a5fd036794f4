// A BoardView and MoveListView for tests: it records every call in order, as text, and holds
// the label texts and list lines as a window would.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/boardview.h"
#include "record/movelistview.h"

namespace varnel::testing {

class RecordingView : public BoardView, public MoveListView {
public:
    RecordingView();

    // Every call as one line, e.g. "showPiece 52 P", "setDragTimer on", "yield".
    std::vector<std::string> calls;
    // What each square shows, as the last showPiece left it (index 0 to 65).
    std::array<std::string, 66> shown{};
    std::string fileLabel;
    std::array<std::string, 8> rankLabels{};
    std::vector<std::string> listLines;
    bool switchVisible = false;
    bool dragTimerOn = false;
    bool busy = false;
    // Errors reported, as "description/procedure".
    std::vector<std::string> errors;
    // The answers the promotion chooser gives, one per call; -1 (closed) when they run out.
    std::vector<int> promotionAnswers;
    // Runs inside yield(), to inject input the way a window's event loop would.
    std::function<void()> onYield;
    // Runs inside endDrag(cell), after it is recorded: ending a gesture over a square is how a
    // window delivers its drop.
    std::function<void(int)> onEndDrag;

    void clearCalls() { calls.clear(); }
    // The calls whose text starts with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    void showPiece(int cell, const std::string& letter) override;
    void setDragIcon(int cell) override;
    void beginDrag(int cell) override;
    void endDrag(int cell) override;
    void setDragTimer(bool on) override;
    void yield() override;
    void setBusyPointer(bool on) override;
    void setSwitchVisible(bool shown) override;
    std::string fileLabelText() const override { return fileLabel; }
    void setFileLabelText(const std::string& text) override;
    std::string rankLabelText(int row) const override;
    void setRankLabelText(int row, const std::string& text) override;
    void clearMoveList() override;
    int choosePromotion(bool whitePieces) override;
    void reportError(const std::string& description, const std::string& procedure) override;

    void clearLines() override;
    void appendLine(const std::string& line) override;
    std::vector<std::string> lines() const override { return listLines; }
};

}  // namespace varnel::testing
