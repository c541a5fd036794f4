/*
 * Joins a board to the history that records its moves.
 */
#include "record/game.h"

namespace varnel {

Game::Game(ErrorSink& errors) : board(errors), history(errors) {
    board.setRecorder(&history);
}

}  // namespace varnel
