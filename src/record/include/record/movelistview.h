// The move list box, as the history draws into it: anew, or by the one line a move or a take
// back changes. The shell's list widget implements it.
#pragma once

#include <string>

namespace varnel {

class MoveListView {
  public:
    virtual ~MoveListView() = default;
    virtual void clearLines() = 0;
    // Appends one line below the others; the list never sorts.
    virtual void appendLine(const std::string& line) = 0;
    // The list reads its lines from the history when it shows them: the lines it is handed
    // then need not be made, and are handed empty.
    virtual bool readsHistoryLines() const { return false; }
    // The last line reads `line` now (Black's half of the last move came or went).
    virtual void replaceLastLine(const std::string& line) = 0;
    // The last line goes (the take back of a move that White began).
    virtual void removeLastLine() = 0;
};

}  // namespace varnel
