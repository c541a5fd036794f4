// The windows and the error reporter as tests see them: each records what it was told and
// answers what it is asked as the test scripts it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/boardview.h"
#include "core/errorlog.h"
#include "core/gameboard.h"
#include "core/moverecorder.h"
#include "record/movehistory.h"
#include "record/movelistview.h"

namespace varnel::testing {

// Keeps every report as "description/procedure".
class RecordingErrors : public ErrorSink {
  public:
    std::vector<std::string> reports;
    void ReportError(const std::string& description, const std::string& procedure) override {
        reports.push_back(description + "/" + procedure);
    }
};

class RecordingBoardView : public BoardView {
  public:
    // Every notification, in order.
    std::vector<BoardChange> changes;
    // The sides whose pieces the promotion chooser was asked to show, one per question. The
    // board asks nobody: dropAsking asks here before it drops, as the board widget does.
    std::vector<Side> promotionQuestions;
    // The pieces the chooser gives, one per question; closed without a choice (nothing) when
    // they run out.
    std::vector<std::optional<PieceKind>> promotionAnswers;
    // Runs inside boardChanged, after the change is kept: what a window might do when told.
    std::function<void(const BoardChange&)> onChange;

    void boardChanged(const BoardChange& change) override;
    // The chooser's answer to a question about the pieces of that side.
    std::optional<PieceKind> choosePromotion(Side pieces);
};

// The drop of the piece in the hand on cell index target, as the board widget makes it: when
// the drop would promote a pawn, chooser is asked first, and the drop takes its answer.
void dropAsking(GameBoard& board, int target, RecordingBoardView& chooser);

// The move list box: the lines it shows, read from the history it follows whenever the history
// tells it what changed, as the list widget reads them.
class RecordingList : public MoveListView {
  public:
    std::vector<std::string> lines;
    // A line whose text equals this is refused with an exception when the list would show it,
    // as a failing window would; the lines after it are not shown then.
    std::string refuse;

    // Follows history (which tells it from now on); the lines shown stay until it tells.
    void follow(MoveHistory& history);

    void linesReset() override;
    void lineAppended() override;
    void lastLineChanged() override;
    void lastLineRemoved() override;

  private:
    // The history's line `row`, refused as the list refuses it.
    std::string shown(int row) const;

    const MoveHistory* m_history = nullptr;
};

// Stands where the move history stands: keeps what the board handed it.
class FakeRecorder : public MoveRecorder {
  public:
    struct Promotion {
        Side pawn;
        Piece promoted;
    };
    std::vector<RecordedMove> added;
    std::vector<Promotion> stored;

    void addMove(const RecordedMove& move) override { added.push_back(move); }
    void storePromotion(Side pawn, const Piece& promoted) override {
        stored.push_back({pawn, promoted});
    }
};

}  // namespace varnel::testing
