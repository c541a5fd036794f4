// What the File commands need of the main window beyond what the game file needs.
#pragma once

#include <optional>
#include <string>

#include "record/gamefileview.h"

namespace varnel {

enum class SaveAnswer { Yes, No, Cancel };

class FileCommandsView : public GameFileView {
  public:
    // The save question: question icon, Yes, No, Cancel, title "Varnel".
    virtual SaveAnswer askSave(const std::string& question) = 0;
    // The open dialog ("Varnel (*.vrn)", "All (*.*)", default extension "vrn"): the chosen
    // file's path.
    virtual std::optional<std::string> chooseOpenFile() = 0;
    // The save dialog with an initial file name; a name without extension gets ".vrn".
    virtual std::optional<std::string> chooseSaveFile(const std::string& initialName) = 0;
    // A game file was read or written by one of the File commands: path as the game now names
    // it (GamePath, absolute). For the list of recent games; nothing by default.
    virtual void gameFileUsed(const std::string& path) { (void)path; }
    // The open game was written to its file by Save or Save As (also the save a question
    // asked for); nothing by default.
    virtual void gameSaved() {}
    // Another game is about to take the open one's place (New, Open, a file named at start),
    // whatever became of the open one; nothing by default.
    virtual void gameReplaced() {}
};

}  // namespace varnel
