// A FileCommandsView for tests: its answers to the save question and its file-dialog choices
// are scripted in advance, and it records every call in order, as text.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/filecommandsview.h"

namespace varnel::testing {

class ScriptedFileView : public FileCommandsView {
  public:
    // Every call as one line: "setCaption Varnel (a.vrn)", "setSaveEnabled 1", "setTitle x",
    // "warning Data file is not valid.", "askSave Do you wish to save first?", "chooseOpenFile",
    // "chooseSaveFile <initial name>".
    std::vector<std::string> calls;
    std::string caption = "Varnel";
    bool saveEnabled = false;
    std::string title;
    std::vector<std::string> warnings;
    bool busy = false;
    // The game files the commands told of as read or written, in order.
    std::vector<std::string> usedFiles;

    // Taken one per call, front first. When a script runs out, the question is answered
    // Cancel and a dialog is cancelled, and unscripted() tells so.
    std::deque<SaveAnswer> saveAnswers;
    std::deque<std::optional<std::string>> openChoices;
    std::deque<std::optional<std::string>> saveChoices;

    // The calls that found their script empty.
    const std::vector<std::string>& unscripted() const { return m_unscripted; }
    // The calls whose text starts with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    void setCaption(const std::string& text) override;
    void setSaveEnabled(bool enabled) override;
    void setTitleText(const std::string& text) override;
    void showWarning(const std::string& text) override;
    void setBusy(bool on) override { busy = on; }
    SaveAnswer askSave(const std::string& question) override;
    std::optional<std::string> chooseOpenFile() override;
    std::optional<std::string> chooseSaveFile(const std::string& initialName) override;
    void gameFileUsed(const std::string& path) override { usedFiles.push_back(path); }

  private:
    std::vector<std::string> m_unscripted;
};

}  // namespace varnel::testing
