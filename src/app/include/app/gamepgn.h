// What Export PGN, Copy PGN, Import PGN and the tool's pgn and import commands share: the PGN of
// a game, the list of a PGN file's games, and the import of one of them into the open game.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/filecommandsview.h"
#include "mail/mailaccount.h"
#include "record/game.h"
#include "record/pgnimport.h"
#include "record/pgnwriter.h"

namespace varnel {

// The tags of a game: Event the title ("?" without one), Date the day the game was begun when
// known, White and Black the player (the account's name) and the opponent (the game's
// recipient), "?" where one is not known. The player plays the side at the bottom of the board:
// White in the normal orientation, Black when it is flipped.
PgnTags pgnTagsOf(const Game& game, const std::string& title, const MailAccount& account);

// The whole PGN text of the game.
std::string gamePgn(const Game& game, const std::string& title, const MailAccount& account);

// One game of a PGN file as a list shows it. Texts are cut to a line's length.
struct PgnGameSummary {
    std::size_t number = 0;  // counted from 1
    std::string white;
    std::string black;
    std::string event;
    std::string date;
    std::string result;
    std::size_t halfMoves = 0;
};

struct PgnFileListing {
    // Why the file cannot be read; empty when it can.
    std::string error;
    std::vector<PgnGameSummary> games;
    // The file holds more games than the list keeps.
    bool more = false;
};

// The games of the file at path, at most limit of them.
PgnFileListing listPgnGames(const std::string& path, std::size_t limit);

struct PgnFileImport {
    // Why the file cannot be read, or holds no game of that number; empty when it can.
    std::string error;
    // The import of the game; its problem says why it was refused.
    PgnImport game;
};

// Reads game number (counted from 1) of the file at path and plays it in the orientation.
PgnFileImport importPgnFile(const std::string& path, std::size_t number, Orientation orientation);

// The open game becomes the imported one, laid out in the orientation: its history, replayed;
// its title; no file, no confirmed mail options, and changed (it is saved nowhere yet).
void takeImportedGame(Game& game, FileCommandsView& view, const PgnImport& imported,
                      Orientation orientation);

}  // namespace varnel
