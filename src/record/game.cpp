#include "record/game.h"

#include <filesystem>
#include <system_error>

namespace varnel {

Game::Game(ErrorSink& errors) : board(errors), history(errors) {
    board.setRecorder(&history);
}

void Game::setPath(const std::string& path) {
    if (path.empty()) {
        GamePath.clear();
        return;
    }
    // Not normalised: "link/.." is for the file system to resolve, not for the text.
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    GamePath = ec ? path : whole.string();
}

}  // namespace varnel
