#include "core/watchedstep.h"

#include <string>

namespace varnel {

void reportFailure(BoardView& view, const char* description, const char* procedure) noexcept {
    try {
        view.reportError(description, procedure);
    } catch (...) {
        // The reporter is the last resort; if it fails too there is nobody left to tell.
    }
}

}  // namespace varnel
