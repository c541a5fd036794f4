// The move list box, as the history needs it. The shell's list widget implements it.
#pragma once

#include <string>
#include <vector>

namespace varnel {

class MoveListView {
public:
    virtual ~MoveListView() = default;
    virtual void clearLines() = 0;
    // Appends one line below the others; the list never sorts.
    virtual void appendLine(const std::string& line) = 0;
    // The lines as shown, first to last.
    virtual std::vector<std::string> lines() const = 0;
};

}  // namespace varnel
