// How the procedures of the game core (and those of the layers above that follow the same
// convention) deal with a failing step: the failure is reported through the view under the
// procedure's own name, and the procedure carries on with its next step. Nothing is rolled
// back, and a failure never reaches the procedure's caller.
#pragma once

#include <exception>
#include <utility>

#include "core/boardview.h"

namespace varnel {

// The description given for a failure that carries no text of its own.
inline constexpr const char* UnknownFailure = "Unknown failure";

// Hands the failure to view.reportError. Anything the reporter itself throws is swallowed: a
// report must not become a second failure that escapes the procedure being watched.
void reportFailure(BoardView& view, const char* description, const char* procedure) noexcept;

// Runs one step of procedure. Returns true when the step completed, false when it threw; the
// exception's text was then reported under procedure.
template <typename Step>
bool watchStep(BoardView& view, const char* procedure, Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const std::exception& e) {
        reportFailure(view, e.what(), procedure);
    } catch (...) {
        reportFailure(view, UnknownFailure, procedure);
    }
    return false;
}

}  // namespace varnel
