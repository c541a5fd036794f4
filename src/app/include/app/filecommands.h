// New, Open, Save, Save as and the close of the program, with the save question, the caption
// and the Save command's state.
#pragma once

#include <string>

#include "app/filecommandsview.h"
#include "record/game.h"

namespace varnel {

class GameReadAhead;

class FileCommands {
  public:
    FileCommands(Game& game, FileCommandsView& view);

    void New();
    void Open();
    // Opens the file at path as Open does once its dialog has chosen it (`varnel FILE`). A path
    // that does not exist, is a folder or cannot be read is told in a plain warning that says
    // which, and the game stays as it was. A game read ahead from that path is taken when it
    // gives the same.
    void openPath(const std::string& path, GameReadAhead* ahead = nullptr);
    void Save();
    void SaveAs();
    // The close of the main window: returns false when the user cancelled and the window stays.
    bool close();
    // The question New and Open ask before the game is replaced, for other commands that
    // replace it: false when the user cancelled.
    bool saveFirst();

    // A key press in the title box that gives character ch (Backspace and Enter included):
    // marks the game changed and returns false for a double quote, which must be discarded.
    bool titleKeyPressed(char32_t ch);
    // The title box's text was edited to text (typed, pasted, dropped): the game's title now,
    // and a change of the game.
    void titleEdited(const std::string& text);
    // Text arriving in the title box by other means (a paste) without its double quotes.
    static std::string withoutDoubleQuotes(const std::string& text);

  private:
    // Asks when the game has changed; false when the command must stop (Cancel).
    bool saveQuestion(const std::string& question);

    Game& m_game;
    FileCommandsView& m_view;
};

}  // namespace varnel
