// The one open game: board, history, file name and mail options. The running program has one;
// tests make their own.
#pragma once

#include <cstdint>
#include <string>

#include "core/boardview.h"
#include "core/gamecore.h"
#include "record/mailoptions.h"
#include "record/movehistory.h"
#include "record/movelistview.h"

namespace varnel {

struct Game {
    Game(BoardView& view, MoveListView& list);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameCore core;
    MoveHistory history;
    std::string GamePath;  // the file's name as handed to SaveGame/LoadGame; "" without a file
    varnel::MailOptions MailOptions;
    std::int16_t MailOptionsSet = FalseValue;
};

}  // namespace varnel
