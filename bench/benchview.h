// The windows as a benchmark needs them: nothing is drawn, but the move list keeps its lines as
// a window does, so the game code does its whole work. Failures are counted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/boardview.h"
#include "core/errorlog.h"
#include "record/gamefileview.h"
#include "record/movelistview.h"

namespace varnel::bench {

class BenchView : public BoardView, public MoveListView, public GameFileView, public ErrorSink {
  public:
    void boardChanged(const BoardChange&) override { ++notifications; }
    void ReportError(const std::string& description, const std::string& procedure) override {
        ++failures;
        lastFailure = procedure + ": " + description;
    }

    void clearLines() override { m_lines.clear(); }
    void appendLine(const std::string& line) override { m_lines.push_back(line); }
    void replaceLastLine(const std::string& line) override { m_lines.back() = line; }
    void removeLastLine() override { m_lines.pop_back(); }
    std::size_t lineCount() const { return m_lines.size(); }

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

  private:
    std::vector<std::string> m_lines;
};

}  // namespace varnel::bench
