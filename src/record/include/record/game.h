// A game as it exists without any window: its board, its moves, its title, its file and its
// mail options. The running program has one; the tool makes one per run; tests make their own.
// The windows show it and are told when it changes; none holds anything of it.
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
    // The title: the subject of its mails and the Event of its PGN. The title box shows it, and
    // what is typed there is written here at once.
    std::string title;
    // The game's file, an absolute path; "" without a file. Set through setPath only.
    std::string GamePath;
    varnel::MailOptions MailOptions;
    bool MailOptionsSet = false;
    // Kept by ReplayGame for TakeBack.
    ReplayTrail trail;

    // Makes path the game's file: absolute against the working folder of this moment, so that
    // nothing later depends on where the process stands. "" leaves the game without a file.
    void setPath(const std::string& path);
    // The game changed since it was last saved or opened (the board keeps the flag, since a
    // replay's trail restores it with the position).
    bool changed() const { return board.dirty(); }
    void setChanged(bool changed) { board.setDirty(changed); }
};

}  // namespace varnel
