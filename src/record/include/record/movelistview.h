// The move list box, as the history draws into it. The shell's list widget implements it.
#pragma once

#include <string>

namespace varnel {

class MoveListView {
  public:
    virtual ~MoveListView() = default;
    virtual void clearLines() = 0;
    // Appends one line below the others; the list never sorts.
    virtual void appendLine(const std::string& line) = 0;
};

}  // namespace varnel
