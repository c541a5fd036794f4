// What the game file needs of the main window.
#pragma once

#include <string>

namespace varnel {

class GameFileView {
  public:
    virtual ~GameFileView() = default;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    // The game's title is now text (a game was opened, made or replaced): the title box shows it.
    // The box is never asked; what is typed there goes into the game at once.
    virtual void setTitleText(const std::string& text) = 0;
    // A warning box titled "Varnel" with an exclamation icon and OK.
    virtual void showWarning(const std::string& text) = 0;
    // The busy pointer while a game file is written or read.
    virtual void setBusy(bool busy) = 0;
};

}  // namespace varnel
