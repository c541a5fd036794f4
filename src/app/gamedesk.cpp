/*
 * Summarizes a game and enters it on the desk under its file's absolute, normalized path, along
 * with the file's stamp and the given time.
 */
#include "app/gamedesk.h"

#include <filesystem>
#include <system_error>

#include "desk/desklisting.h"
#include "desk/gamesummary.h"

namespace varnel {

std::string deskPathOf(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // Should making it absolute fail, the path as given is still normalized, so "a/../b" becomes
    // "b".
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

DeskGame putOnDesk(Desk& desk, const Game& game, const std::string& title, const std::string& path,
                   std::int64_t now) {
    const std::string file = deskPathOf(path);
    const GameSummary summary =
        summarizeGame(game.history.records(), game.board.position().orientation, title,
                      game.MailOptions.Recipient);
    return desk.join(file, summary, fileStampOf(file).value_or(DeskFileStamp{}), now);
}

}  // namespace varnel
