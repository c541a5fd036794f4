// The windows as a benchmark needs them: nothing is drawn, but the labels and the move list keep
// their texts as a window does, so the game code does its whole work. Failures are counted.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/boardview.h"
#include "core/types.h"
#include "record/gamefileview.h"
#include "record/movelistview.h"

namespace varnel::bench {

class BenchView : public BoardView, public MoveListView, public GameFileView {
  public:
    BenchView() : m_fileLabel(NormalFileLabel) {
        for (int row = 0; row < 8; ++row) {
            m_rankLabels[static_cast<std::size_t>(row)] = {' ', static_cast<char>('0' + 8 - row)};
        }
    }

    void showPiece(int, const std::string&) override {}
    void setDragIcon(int) override {}
    void beginDrag(int) override {}
    void endDrag(int) override {}
    void setDragTimer(bool) override {}
    void yield() override {}
    void setBusyPointer(bool) override {}
    void setSwitchVisible(bool) override {}
    std::string fileLabelText() const override { return m_fileLabel; }
    void setFileLabelText(const std::string& text) override { m_fileLabel = text; }
    std::string rankLabelText(int row) const override {
        return row >= 0 && row < 8 ? m_rankLabels[static_cast<std::size_t>(row)] : std::string();
    }
    void setRankLabelText(int row, const std::string& text) override {
        if (row >= 0 && row < 8) {
            m_rankLabels[static_cast<std::size_t>(row)] = text;
        }
    }
    void clearMoveList() override { m_lines.clear(); }
    int choosePromotion(bool) override { return 0; }
    void reportError(const std::string& description, const std::string& procedure) override {
        ++failures;
        lastFailure = procedure + ": " + description;
    }

    void clearLines() override { m_lines.clear(); }
    void appendLine(const std::string& line) override { m_lines.push_back(line); }
    std::vector<std::string> lines() const override { return m_lines; }
    std::size_t lineCount() const { return m_lines.size(); }

    void setCaption(const std::string&) override {}
    void setSaveEnabled(bool) override {}
    std::string titleText() const override { return m_title; }
    void setTitleText(const std::string& text) override { m_title = text; }
    void showWarning(const std::string& text) override {
        ++failures;
        lastFailure = text;
    }

    int failures = 0;
    std::string lastFailure;

  private:
    std::string m_fileLabel;
    std::array<std::string, 8> m_rankLabels;
    std::vector<std::string> m_lines;
    std::string m_title;
};

}  // namespace varnel::bench
