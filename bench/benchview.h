// The windows as a benchmark needs them: nothing is drawn, but the move list follows the history
// as the list widget does (it counts the lines and reads each line it is told of, as painting it
// would), so the game code does its whole work. Failures are counted.
#pragma once

#include <cstddef>
#include <string>

#include "core/boardview.h"
#include "core/errorlog.h"
#include "record/gamefileview.h"
#include "record/movehistory.h"
#include "record/movelistview.h"

namespace varnel::bench {

class BenchView : public BoardView, public MoveListView, public GameFileView, public ErrorSink {
  public:
    void boardChanged(const BoardChange&) override { ++notifications; }
    void ReportError(const std::string& description, const std::string& procedure) override {
        ++failures;
        lastFailure = procedure + ": " + description;
    }

    // Follows history, which tells it from now on.
    void follow(MoveHistory& history) {
        m_history = &history;
        history.setListView(this);
    }
    void linesReset() override { m_lines = static_cast<std::size_t>(m_history->lineCount()); }
    void lineAppended() override {
        ++m_lines;
        readLastLine();
    }
    void lastLineChanged() override { readLastLine(); }
    void lastLineRemoved() override { --m_lines; }
    std::size_t lineCount() const { return m_lines; }

    void setCaption(const std::string&) override {}
    void setSaveEnabled(bool) override {}
    void setBusy(bool) override {}
    void setTitleText(const std::string&) override {}
    void showWarning(const std::string& text) override {
        ++failures;
        lastFailure = text;
    }

    int failures = 0;
    int notifications = 0;
    std::string lastFailure;
    // The line last read, as painting it would read it.
    std::string lastLine;

  private:
    void readLastLine() { lastLine = m_history->line(static_cast<int>(m_lines) - 1); }

    const MoveHistory* m_history = nullptr;
    std::size_t m_lines = 0;
};

}  // namespace varnel::bench
