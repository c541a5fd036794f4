// A view of the move list, as the history tells it what changed: which of its lines read
// otherwise. Line k (0 the first) is the line of record k + 1; the view reads the lines from the
// history (MoveHistory::line) when it shows them and keeps no text of its own. The shell's list
// widget implements it.
#pragma once

namespace varnel {

class MoveListView {
  public:
    virtual ~MoveListView() = default;
    // Every line may read otherwise, and there are as many as the history has records of moves
    // (a new game, a replay, a received mail).
    virtual void linesReset() = 0;
    // One more line at the end: White's half of a new move.
    virtual void lineAppended() = 0;
    // The last line reads anew: Black's half of the last move came or went.
    virtual void lastLineChanged() = 0;
    // The last line went: the take back of a move that White began.
    virtual void lastLineRemoved() = 0;
};

}  // namespace varnel
