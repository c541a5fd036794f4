// The game file named at start, read and replayed on one thread and read as chess on another,
// which takes the records from the first as they are read, while the window is being made, so that
// the window then takes the game ready made instead of spending as long again on it. The game read
// ahead is taken only where that provably gives what opening the file then gives: the same file in
// the same state under the same name, a game as New left it, and a load that told the user nothing
// (a warning or a report would come at another moment than the user would see it otherwise). A file
// that is no game file is told from what was read, without reading it again. Anything else opens
// the file as usual.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "record/chessreading.h"
#include "record/game.h"
#include "record/gamefileview.h"

namespace varnel {

class GameReadAhead {
  public:
    // Starts reading the file at path, as the command line names it, at once; where no thread
    // can be started, nothing is read ahead and loadInto never answers.
    explicit GameReadAhead(std::string path);
    // Stops a reading still under way and waits for its threads.
    ~GameReadAhead();
    GameReadAhead(const GameReadAhead&) = delete;
    GameReadAhead& operator=(const GameReadAhead&) = delete;

    const std::string& path() const { return m_path; }
    // Waits for the reading to end.
    void wait();

    // Opens the file as LoadGame(game, view, name) would, from what was read ahead, and returns
    // what LoadGame would: true with the game read, false for a file that is no game file
    // (told as LoadGame tells it, the game left as it was). Nothing, having changed nothing,
    // when what was read ahead cannot be shown to give the same; the caller then loads the
    // file. Waits for the reading to end. Answers at most once.
    std::optional<bool> loadInto(Game& game, GameFileView& view, const std::string& name);
    // loadInto answered, and gave the game.
    bool answered() const { return m_answered; }
    bool gaveTheGame() const { return m_gave; }
    // After loadInto gave the game: its history read as chess, to go on with; nothing when that
    // reading could not be shown to be of the same records.
    std::unique_ptr<ChessReader> takeChessReader();

  private:
    struct Work;
    // Tells the window and the user what the load read ahead told, in order.
    static void replayCalls(Work& work, Game& game, GameFileView& view);

    std::string m_path;
    std::unique_ptr<Work> m_work;
    std::thread m_thread;
    std::thread m_chessThread;
    bool m_answered = false;
    bool m_gave = false;
};

}  // namespace varnel
