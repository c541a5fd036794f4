/*
 * Carries games between the program and PGN text in both directions. On the way out, the history
 * is read as chess and written with tags drawn from the title, the mail account and the recipient.
 * On the way in, a file is listed as short summaries numbered from 1, and such a number picks the
 * one game to import. The imported records then replace the open game's history and are replayed.
 */
#include "app/gamepgn.h"

#include "core/textencoding.h"
#include "record/chessreading.h"
#include "record/filesource.h"
#include "record/pgnreader.h"
#include "record/replay.h"

namespace varnel {

namespace {

constexpr std::size_t SummaryText = 80;

std::string known(const std::string& text) {
    return text.empty() ? std::string("?") : text;
}

std::string shortened(const std::string* text) {
    if (text == nullptr) {
        return {};
    }
    if (text->size() <= SummaryText) {
        return *text;
    }
    // The limit counts bytes, so the cut can split a character: a two-byte one starting at offset
    // 79 would lose its second half, and that remnant is dropped.
    return std::string(withoutCutSequence(std::string_view(*text).substr(0, SummaryText)));
}

}  // namespace

PgnTags pgnTagsOf(const Game& game, const std::string& title, const MailAccount& account) {
    PgnTags tags;
    tags.event = known(title);
    if (!game.history.begunOn().empty()) {
        tags.date = game.history.begunOn();
    }
    const std::string player = known(account.UserName);
    const std::string opponent = known(game.MailOptions.Recipient);
    // The mail account's user has White on a normal board and Black on a flipped one.
    const bool flipped = game.board.position().orientation.isFlipped();
    tags.white = flipped ? opponent : player;
    tags.black = flipped ? player : opponent;
    return tags;
}

std::string gamePgn(const Game& game, const std::string& title, const MailAccount& account) {
    const ChessReading reading =
        readAsChess(game.history.records(), game.board.position().orientation);
    return pgnText(pgnTagsOf(game, title, account), reading);
}

PgnFileListing listPgnGames(const std::string& path, std::size_t limit) {
    PgnFileListing listing;
    FileByteSource source(path);
    if (!source.ok()) {
        listing.error = source.error();
        return listing;
    }
    PgnReader reader(source);
    PgnGame game;
    while (reader.next(game, false)) {
        // Tested only after another game was read, so a file of exactly limit games does not claim
        // more; with limit 2, a third game sets it.
        if (listing.games.size() == limit) {
            listing.more = true;
            break;
        }
        PgnGameSummary s;
        s.number = listing.games.size() + 1;
        s.white = shortened(game.tag("White"));
        s.black = shortened(game.tag("Black"));
        s.event = shortened(game.tag("Event"));
        s.date = shortened(game.tag("Date"));
        s.result = game.result.empty() ? shortened(game.tag("Result")) : game.result;
        s.halfMoves = game.moveCount;
        listing.games.push_back(std::move(s));
    }
    if (!source.error().empty()) {
        listing.error = source.error();
    }
    return listing;
}

PgnFileImport importPgnFile(const std::string& path, std::size_t number, Orientation orientation) {
    PgnFileImport out;
    FileByteSource source(path);
    if (!source.ok()) {
        out.error = source.error();
        return out;
    }
    PgnReader reader(source);
    PgnGame game;
    std::size_t count = 0;
    // The games before the one asked for are read past without their moves.
    while (count < number && reader.next(game, count + 1 == number)) {
        ++count;
    }
    // A read error goes first, because a reading broken off early would make the count below too
    // low.
    if (!source.error().empty()) {
        out.error = source.error();
        return out;
    }
    if (number == 0 || count < number) {
        out.error = count == 0
                        ? std::string("the file holds no PGN game")
                        : "the file holds " + std::to_string(count) +
                              (count == 1 ? " game" : " games") + ", not " + std::to_string(number);
        return out;
    }
    out.game = importPgnGame(game, orientation);
    return out;
}

void takeImportedGame(Game& game, FileCommandsView& view, const PgnImport& imported,
                      Orientation orientation) {
    game.history.replace(imported.records);
    // The replay needs the new records and the orientation in place first.
    game.board.setOrientation(orientation);
    ReplayGame(game);
    game.history.setBegunOn(imported.date);
    game.setPath({});
    game.MailOptionsSet = false;
    game.title = imported.title;
    view.setCaption("Varnel");
    view.setTitleText(game.title);
    view.setSaveEnabled(false);
    // The imported game has no file of its own yet, so it counts as unsaved and New or Open will
    // ask first.
    game.board.setDirty(true);
}

}  // namespace varnel
