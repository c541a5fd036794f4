// The windows of the program as a tool without a screen sees them: the board draws nothing,
// the labels and the move list keep their texts (the core reads them back), the promotion
// chooser answers with the piece given on the command line, and failures go to the one error
// reporter, whose warning is a line on stderr.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/boardview.h"
#include "core/errorlog.h"
#include "app/filecommandsview.h"
#include "record/movelistview.h"

namespace varnel::cli {

// The warning box of a report: the message as one line on the given stream.
class StreamWarningDisplay : public WarningDisplay {
  public:
    explicit StreamWarningDisplay(std::ostream& stream) : m_stream(stream) {}
    void showWarning(const std::string& text) override;

  private:
    std::ostream& m_stream;
};

class HeadlessView : public BoardView, public MoveListView {
  public:
    // promotionAnswer is the chooser image picked for every promotion: 0 queen, 1 rook,
    // 2 bishop, 3 knight.
    HeadlessView(ErrorReporter& reporter, int promotionAnswer);

    void showPiece(int, const std::string&) override {}
    void setDragIcon(int) override {}
    void beginDrag(int) override {}
    void endDrag(int) override {}
    // No event loop runs, so the timer never fires and a hold ends only by its drop.
    void setDragTimer(bool) override {}
    void yield() override {}
    void setBusyPointer(bool) override {}
    void setSwitchVisible(bool) override {}
    std::string fileLabelText() const override { return m_fileLabel; }
    void setFileLabelText(const std::string& text) override { m_fileLabel = text; }
    std::string rankLabelText(int row) const override;
    void setRankLabelText(int row, const std::string& text) override;
    void clearMoveList() override { m_lines.clear(); }
    int choosePromotion(bool) override { return m_promotionAnswer; }
    void reportError(const std::string& description, const std::string& procedure) override;

    void clearLines() override { m_lines.clear(); }
    void appendLine(const std::string& line) override { m_lines.push_back(line); }
    std::vector<std::string> lines() const override { return m_lines; }

  private:
    ErrorReporter& m_reporter;
    int m_promotionAnswer;
    std::string m_fileLabel;
    std::array<std::string, 8> m_rankLabels;
    std::vector<std::string> m_lines;
};

// Caption and Save command have nothing to show; the title is a string. There is nobody to
// ask: the save question is answered Cancel, so no command ever drops unsaved changes, and a
// file dialog counts as cancelled.
class HeadlessFileView : public FileCommandsView {
  public:
    void setCaption(const std::string&) override {}
    void setSaveEnabled(bool) override {}
    std::string titleText() const override { return m_title; }
    void setTitleText(const std::string& text) override { m_title = text; }
    // Kept for the command to tell in its own words.
    void showWarning(const std::string& text) override { m_warnings.push_back(text); }

    SaveAnswer askSave(const std::string&) override { return SaveAnswer::Cancel; }
    std::optional<std::string> chooseOpenFile() override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const std::string&) override { return std::nullopt; }

    const std::vector<std::string>& warnings() const { return m_warnings; }

  private:
    std::string m_title;
    std::vector<std::string> m_warnings;
};

}  // namespace varnel::cli
