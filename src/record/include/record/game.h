// The one open game: its board, its moves, its file's name and its mail options. The running
// program has one; tests make their own.
#pragma once

#include <string>

#include "core/errorlog.h"
#include "core/gameboard.h"
#include "record/mailoptions.h"
#include "record/movehistory.h"
#include "record/replaytrail.h"

namespace varnel {

struct Game {
    // A game whose board reports to errors and hands its moves to the history.
    explicit Game(ErrorSink& errors);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameBoard board;
    MoveHistory history;
    std::string GamePath;  // the file's name as handed to SaveGame/LoadGame; "" without a file
    varnel::MailOptions MailOptions;
    bool MailOptionsSet = false;
    // Kept by ReplayGame for TakeBack.
    ReplayTrail trail;
};

}  // namespace varnel
