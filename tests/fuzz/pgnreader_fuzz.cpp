// A PGN file from anyone: read game by game at once and block by block (the same games either
// way, and the same again when listed without their moves); every game within the reader's
// bounds; the file import of the program (listPgnGames, importPgnFile) the same as the reader;
// and every game the import takes, made the open game, exported as PGN as Export PGN writes it
// and imported again, gives the same game file and the same PGN.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/gamepgn.h"
#include "blocksource.h"
#include "core/textencoding.h"
#include "fuzzcheck.h"
#include "mail/mailaccount.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/gamefileformat.h"
#include "record/pgnimport.h"
#include "record/pgnreader.h"
#include "recordingviews.h"
#include "scratchfolder.h"
#include "scriptedfileview.h"

namespace {

using namespace varnel;
using varnel::fuzzing::BlockSource;
using varnel::fuzzing::check;

// The games of one input imported and exported; the rest are only read, which shows as much.
constexpr std::size_t MaxGamesImported = 8;
constexpr std::size_t MaxGamesListed = 1000;

std::vector<PgnGame> gamesOf(std::string_view bytes, std::size_t block, bool keepMoves) {
    BlockSource source(bytes, block);
    PgnReader reader(source);
    std::vector<PgnGame> games;
    PgnGame game;
    while (reader.next(game, keepMoves)) {
        games.push_back(game);
    }
    return games;
}

bool sameTags(const PgnGame& a, const PgnGame& b) {
    if (a.tags.size() != b.tags.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.tags.size(); ++i) {
        if (a.tags[i].name != b.tags[i].name || a.tags[i].value != b.tags[i].value) {
            return false;
        }
    }
    return true;
}

// The same game, the moves aside.
bool sameListing(const PgnGame& a, const PgnGame& b) {
    return sameTags(a, b) && a.moveCount == b.moveCount && a.result == b.result &&
           a.problem == b.problem && a.line == b.line;
}

bool isTagNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void checkBounds(const std::vector<PgnGame>& games) {
    long long line = 1;
    for (const PgnGame& game : games) {
        check(game.line >= line, "a game begins on the line of the one before or later");
        line = game.line;
        check(game.tags.size() <= PgnReader::MaxTags, "a game keeps at most MaxTags tags");
        for (const PgnTag& tag : game.tags) {
            check(!tag.name.empty() && tag.name.size() <= 255, "a tag's name is 1 to 255 long");
            for (const char c : tag.name) {
                check(isTagNameCharacter(c), "a tag's name holds letters, digits and _");
            }
            check(tag.value.size() <= PgnReader::MaxTagValue,
                  "a tag's value is at most MaxTagValue bytes");
            check(isValidUtf8(tag.value), "a tag's value is UTF-8");
        }
        check(game.moves.size() <= PgnReader::MaxHalfMoves, "a game keeps at most MaxHalfMoves");
        check(game.moveCount >= game.moves.size(), "every kept move is counted");
        for (const std::string& move : game.moves) {
            check(!move.empty() && move.size() <= PgnReader::MaxMoveText,
                  "a move's text is 1 to MaxMoveText long");
        }
        check(game.result.empty() || game.result == "1-0" || game.result == "0-1" ||
                  game.result == "1/2-1/2" || game.result == "*",
              "a result is one of PGN's four");
        check(!game.problem.empty() || !game.result.empty(), "a game read in full has its result");
    }
}

// The scratch folder of the whole run; the file of one input is written over.
const testing::ScratchFolder& folder() {
    static const testing::ScratchFolder scratch;
    return scratch;
}

bool sameImport(const PgnImport& a, const PgnImport& b) {
    if (a.problem != b.problem || a.title != b.title || a.date != b.date) {
        return false;
    }
    GameFileContent x;
    x.records = a.records;
    GameFileContent y;
    y.records = b.records;
    return gameFileText(x) == gameFileText(y);
}

// The PGN file import of the program over the same bytes, from a file on the disk.
void checkFileImport(std::string_view input, const std::vector<PgnGame>& games) {
    const std::string path = folder().file("input.pgn");
    testing::writeBytes(path, std::string(input));
    const PgnFileListing listing = listPgnGames(path, MaxGamesListed);
    check(listing.error.empty(), "a file on the disk reads");
    check(listing.games.size() == std::min(games.size(), MaxGamesListed) &&
              listing.more == (games.size() > MaxGamesListed),
          "the list holds every game of the file");
    for (std::size_t k = 0; k < listing.games.size(); ++k) {
        check(listing.games[k].number == k + 1 && listing.games[k].halfMoves == games[k].moveCount,
              "the list counts the games and their half-moves as the reader does");
    }
    const std::size_t imported = std::min(games.size(), MaxGamesImported);
    for (std::size_t k = 0; k < imported; ++k) {
        const PgnFileImport fromFile = importPgnFile(path, k + 1, Orientation::normal());
        check(fromFile.error.empty(), "a game the file holds is found");
        check(sameImport(fromFile.game, importPgnGame(games[k], Orientation::normal())),
              "the file import plays the game the reader reads");
    }
    const PgnFileImport beyond = importPgnFile(path, games.size() + 1, Orientation::normal());
    check(!beyond.error.empty(), "a game the file does not hold is not found");
}

// The game made the open one, as Import PGN makes it, with its game file and its PGN.
struct OpenGame {
    explicit OpenGame(const PgnImport& imported, Orientation orientation) : game(errors) {
        game.board.setView(&board);
        list.follow(game.history);
        takeImportedGame(game, files, imported, orientation);
        check(files.title == game.title, "the title box shows the game's title");
        fileText = gameFileText(gameFileContent(game));
        pgn = gamePgn(game, game.title, MailAccount{});
    }

    testing::RecordingErrors errors;
    testing::RecordingBoardView board;
    testing::RecordingList list;
    testing::ScriptedFileView files;
    Game game;
    std::string fileText;
    std::string pgn;
};

void checkRoundTrip(const PgnImport& imported, Orientation orientation) {
    check(imported.records.size() >= 1 &&
              imported.records.size() - 1 <= static_cast<std::size_t>(MaxRecordNumber),
          "an imported game fits in a game file");
    const OpenGame first(imported, orientation);
    check(first.errors.reports.empty(), "an imported game replays without a fault");

    const std::vector<PgnGame> exported = gamesOf(first.pgn, first.pgn.size() + 1, true);
    check(exported.size() == 1 && exported[0].problem.empty(),
          "the exported PGN reads back as one whole game");
    const PgnImport again = importPgnGame(exported[0], orientation);
    check(again.problem.empty(), "the exported game imports again");
    check(again.title == imported.title && again.date == imported.date,
          "the title and the date come back");
    const OpenGame second(again, orientation);
    check(second.fileText == first.fileText, "the game imported again has the same game file");
    check(second.pgn == first.pgn, "the game imported again exports to the same PGN");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::bytesOf(data, size);
    const std::vector<PgnGame> games = gamesOf(input, size + 1, true);
    checkBounds(games);

    const std::vector<PgnGame> pieces = gamesOf(input, 1 + size % 7, true);
    check(pieces.size() == games.size(), "the blocks do not change the number of games");
    for (std::size_t k = 0; k < games.size(); ++k) {
        check(sameListing(pieces[k], games[k]) && pieces[k].moves == games[k].moves,
              "the games do not depend on the blocks the bytes come in");
    }
    const std::vector<PgnGame> listed = gamesOf(input, 1 + size % 11, false);
    check(listed.size() == games.size(), "a listing finds every game");
    for (std::size_t k = 0; k < games.size(); ++k) {
        // Only a game too long to keep tells so when its moves are kept.
        check(listed[k].moves.empty() && (sameListing(listed[k], games[k]) ||
                                          games[k].moves.size() == PgnReader::MaxHalfMoves),
              "a game listed without its moves is the same game");
    }

    checkFileImport(input, games);

    for (std::size_t k = 0; k < std::min(games.size(), MaxGamesImported); ++k) {
        for (const Orientation orientation : {Orientation::normal(), Orientation::flipped()}) {
            const PgnImport imported = importPgnGame(games[k], orientation);
            if (imported.problem.empty()) {
                checkRoundTrip(imported, orientation);
            }
        }
    }
    return 0;
}
