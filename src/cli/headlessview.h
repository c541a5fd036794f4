// The windows of the program as a tool without a screen sees them: the file windows show
// nothing and ask nobody, and the warning of a report is a line on stderr. The board needs no
// window at all.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/filecommandsview.h"
#include "core/errorlog.h"

namespace varnel::cli {

// The warning box of a report: the message as one line on the given stream.
class StreamWarningDisplay : public WarningDisplay {
  public:
    explicit StreamWarningDisplay(std::ostream& stream) : m_stream(stream) {}
    void showWarning(const std::string& text) override;

  private:
    std::ostream& m_stream;
};

// Caption, Save command, title box and busy pointer have nothing to show. There is nobody to
// ask: the save question is answered Cancel, so no command ever drops unsaved changes, and a
// file dialog counts as cancelled.
class HeadlessFileView : public FileCommandsView {
  public:
    void setCaption(const std::string&) override {}
    void setSaveEnabled(bool) override {}
    void setBusy(bool) override {}
    void setTitleText(const std::string&) override {}
    // Kept for the command to tell in its own words.
    void showWarning(const std::string& text) override { m_warnings.push_back(text); }

    SaveAnswer askSave(const std::string&) override { return SaveAnswer::Cancel; }
    std::optional<std::string> chooseOpenFile() override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const std::string&) override { return std::nullopt; }

    const std::vector<std::string>& warnings() const { return m_warnings; }

  private:
    std::vector<std::string> m_warnings;
};

}  // namespace varnel::cli
