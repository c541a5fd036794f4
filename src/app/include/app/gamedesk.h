// The open game and the desk: what the program and varnel-cli do once a game file is written,
// so that every game the player saves is on the desk with what its file now holds.
#pragma once

#include <cstdint>
#include <string>

#include "desk/desk.h"
#include "record/game.h"

namespace varnel {

// The path as the desk keeps it: absolute and without "." and ".." steps (symbolic links are
// kept as named). "" for an empty path.
std::string deskPathOf(const std::string& path);

// Puts the game, just saved at path under title, on the desk, or refreshes its row, from the
// game in memory: no file is read but for its stamp. now is the moment its moves changed if
// they did. Throws DeskError; the game and its file are never touched.
DeskGame putOnDesk(Desk& desk, const Game& game, const std::string& title, const std::string& path,
                   std::int64_t now);

}  // namespace varnel
