// What the game file and the File commands need of the main window.
#pragma once

#include <optional>
#include <string>

namespace varnel {

enum class SaveAnswer { Yes, No, Cancel };

class GameFileView {
public:
    virtual ~GameFileView() = default;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    virtual std::string titleText() const = 0;
    virtual void setTitleText(const std::string& text) = 0;
    // A warning box titled "Varnel" with an exclamation icon and OK.
    virtual void showWarning(const std::string& text) = 0;
};

class FileCommandsView : public GameFileView {
public:
    // The save question: question icon, Yes, No, Cancel, title "Varnel".
    virtual SaveAnswer askSave(const std::string& question) = 0;
    // The open dialog ("Varnel (*.vrn)", "All (*.*)", default extension "vrn"). The chosen
    // folder becomes the working folder; the result is the file's name without the folder.
    virtual std::optional<std::string> chooseOpenFile() = 0;
    // The save dialog with an initial file name; a name without extension gets ".vrn".
    virtual std::optional<std::string> chooseSaveFile(const std::string& initialName) = 0;
};

}  // namespace varnel
