/*
 * Checks watchStep, which runs a callable, turns whatever it throws into a report on the view and
 * returns whether it completed. The view records each report as description, slash, procedure
 * name, and the tests compare that list. Nothing may escape to the caller, not even when reporting
 * itself throws.
 */
#include "core/watchedstep.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "recordingview.h"

namespace varnel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct StepCase {
    const char* name;
    // A plain function pointer suffices because the table's lambdas capture nothing.
    void (*step)();
    bool completes;
    const char* report;  // nullptr: none
};

const StepCase StepCases[] = {
    {"a step that completes", [] {}, true, nullptr},
    {"a step that fails with a text", [] { throw std::runtime_error("Disk full"); }, false,
     "Disk full/SaveGame"},
    {"a step that fails with an index fault", [] { throw std::out_of_range("Bad index"); }, false,
     "Bad index/SaveGame"},
    {"a step that fails without a text", [] { throw 42; }, false, "Unknown failure/SaveGame"},
};

// The thrown 42 is no std::exception and carries no text, so it is reported as "Unknown failure".
TEST(WatchStep, ReportsUnderTheProcedureAndTellsWhetherTheStepCompleted) {
    for (const auto& row : StepCases) {
        SCOPED_TRACE(row.name);
        testing::RecordingView view;
        EXPECT_EQ(watchStep(view, "SaveGame", row.step), row.completes);
        if (row.report != nullptr) {
            EXPECT_THAT(view.errors, ElementsAre(row.report));
        } else {
            EXPECT_THAT(view.errors, IsEmpty());
        }
    }
}

TEST(WatchStep, EachFailingPassOfALoopIsReportedAndTheLoopGoesOn) {
    testing::RecordingView view;
    int done = 0;
    for (int i = 0; i < 4; ++i) {
        // The result is ignored, so the loop runs on after a failure. Passes 1 and 3 throw before
        // the increment, leaving done at 2.
        watchStep(view, "DrawMoveList", [&] {
            if (i % 2 == 1) {
                throw std::runtime_error("Line " + std::to_string(i));
            }
            ++done;
        });
    }
    EXPECT_EQ(done, 2);
    EXPECT_THAT(view.errors, ElementsAre("Line 1/DrawMoveList", "Line 3/DrawMoveList"));
}

class ThrowingReporter : public testing::RecordingView {
  public:
    void reportError(const std::string& description, const std::string& procedure) override {
        // Records before throwing, so the test can see that the report was attempted.
        RecordingView::reportError(description, procedure);
        throw std::runtime_error("no message box");
    }
};

TEST(WatchStep, AReporterThatFailsToo) {
    ThrowingReporter view;
    // Starts as true so that the false below can only come from watchStep's return value.
    bool completed = true;
    EXPECT_NO_THROW(completed = watchStep(view, "main", [] { throw std::runtime_error("x"); }));
    EXPECT_FALSE(completed);
    EXPECT_THAT(view.errors, ElementsAre("x/main"));
}

}  // namespace
}  // namespace varnel
