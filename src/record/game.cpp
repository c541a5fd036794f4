#include "record/game.h"

namespace varnel {

Game::Game(BoardView& view, MoveListView& list) : core(view), history(core, list) {
    core.recorder = &history;
}

}  // namespace varnel
