/*
 * Runs PgnReader over text held in memory and checks the games it yields: tags, main-line moves,
 * move count, result, starting line and problem. The helper gamesOf calls next() until it returns
 * false and collects the games, with the text handed out in blocks of a chosen size. Several tests
 * repeat one text with blocks of a single byte, so a token or byte order mark split between blocks
 * has to read the same as a whole one. Other tests cover files cut short, habits of other programs
 * and input beyond the reader's limits.
 */
#include "record/pgnreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/textencoding.h"
#include "scratchfolder.h"
#include "stringsource.h"

namespace varnel {
namespace {

using testing::StringSource;

// One PgnGame is reused for all calls, so whatever next() did not clear would show up in the
// following game. The default block of 1 MiB holds nearly every text here in one piece.
std::vector<PgnGame> gamesOf(const std::string& text, std::size_t chunk = 1 << 20,
                             bool keepMoves = true) {
    StringSource source(text, chunk);
    PgnReader reader(source);
    std::vector<PgnGame> games;
    PgnGame game;
    while (reader.next(game, keepMoves)) {
        games.push_back(game);
    }
    return games;
}

using Moves = std::vector<std::string>;

// What a main line looks like in the files of other programs, and the moves read from it.
struct MainLineRow {
    const char* name;
    const char* text;
    Moves moves;
    const char* result;
};

TEST(PgnReader, readsTheMainLineOnly) {
    // Braces do not nest: "{a {b" ends at the first closing brace. Variations do nest, and a
    // bracket inside a comment closes none of them. A semicolon comment runs to the end of its
    // line, so the "2. Nf3" behind it is not a move.
    const MainLineRow rows[] = {
        {"plain", "1. e4 e5 2. Nf3 1-0", {"e4", "e5", "Nf3"}, "1-0"},
        {"numbers stuck to the moves", "1.e4 e5 2.Nf3 Nc6 *", {"e4", "e5", "Nf3", "Nc6"}, "*"},
        {"Black's number", "1. e4 {first} 1... e5 0-1", {"e4", "e5"}, "0-1"},
        {"comments, also over lines",
         "1. e4 {a {b\nc} e5 ; to the line's end 2. Nf3\n2. d4 *",
         {"e4", "e5", "d4"},
         "*"},
        {"variations, nested, with comments holding brackets",
         "1. e4 (1. d4 d5 (1... Nf6 {)}) 2. c4) e5 (1... c5) 2. Nf3 1/2-1/2",
         {"e4", "e5", "Nf3"},
         "1/2-1/2"},
        {"numeric annotation glyphs and marks",
         "1. e4! $1 e5?! $6 2. Nf3!! ?? 1-0",
         {"e4!", "e5?!", "Nf3!!"},
         "1-0"},
        {"clock annotations in comments",
         "1. e4 {[%clk 0:09:58]} e5 {[%clk 0:09:57] [%eval 0.2]} *",
         {"e4", "e5"},
         "*"},
        {"an escaped line",
         "1. e4\n% a line for some other program 2. d4\ne5 *",
         {"e4", "e5"},
         "*"},
        {"CR LF line ends", "1. e4\r\ne5\r\n2. Nf3 *\r\n", {"e4", "e5", "Nf3"}, "*"},
        {"the en-passant mark standing alone",
         "1. e4 a6 2. e5 d5 3. exd6 e.p. *",
         {"e4", "a6", "e5", "d5", "exd6"},
         "*"},
        {"a result inside a variation is none", "1. e4 (1. d4 1-0) e5 0-1", {"e4", "e5"}, "0-1"},
    };
    for (const MainLineRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Blocks of one byte split every token, blocks of seven split them at shifting places, and
        // the large block splits none.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
            const std::vector<PgnGame> games = gamesOf(row.text, chunk);
            // The lines below index games[0], so a wrong count has to end the test here.
            ASSERT_EQ(games.size(), 1u);
            EXPECT_EQ(games[0].moves, row.moves);
            EXPECT_EQ(games[0].moveCount, row.moves.size());
            EXPECT_EQ(games[0].result, row.result);
            EXPECT_EQ(games[0].problem, "");
        }
    }
}

TEST(PgnReader, tagsWithEscapesAndTheirEncodings) {
    // The encoding is judged for each value, not for the file: White's bytes C3 BC are valid UTF-8
    // and stay, while Black's lone FC is not, so it is read as Windows-1252 and becomes C3 BC,
    // although the file begins with a UTF-8 mark.
    const std::string text =
        "\xEF\xBB\xBF[Event \"Club \\\"open\\\" \\\\ 2024\"]\n"
        "[White \"M\xC3\xBCller\"]\n"
        "[Black \"M\xFCller\"]\n"
        "[Result \"*\"]\n\n*\n";
    const std::vector<PgnGame> games = gamesOf(text);
    ASSERT_EQ(games.size(), 1u);
    const PgnGame& g = games[0];
    ASSERT_EQ(g.tags.size(), 4u);
    EXPECT_EQ(g.tags[0].name, "Event");
    EXPECT_EQ(*g.tag("Event"), "Club \"open\" \\ 2024");
    EXPECT_EQ(*g.tag("White"), "M\xC3\xBCller");  // UTF-8 as written
    EXPECT_EQ(*g.tag("Black"), "M\xC3\xBCller");  // Windows-1252 made UTF-8
    // A tag that is not there gives a null pointer, so a caller has to test the pointer before
    // using it.
    EXPECT_EQ(g.tag("Site"), nullptr);
    EXPECT_EQ(g.line, 1);
    EXPECT_TRUE(g.moves.empty());
    EXPECT_EQ(g.result, "*");
}

TEST(PgnReader, aByteOrderMarkIsNoTextHoweverTheBytesCome) {
    // The file the fuzzer found: the mark's three bytes handed out one or two at a time.
    const std::string marked = testing::readBytes(
        std::string(VARNEL_TEST_DATA_DIR) + "/fuzz-pgnreader-byte-order-mark-in-small-blocks.pgn");
    // Guards the data file itself: without its mark the checks below would pass and prove nothing.
    ASSERT_EQ(marked.rfind("\xEF\xBB\xBF[Event", 0), 0u);
    // Sizes 1 and 2 split the three-byte mark, size 3 ends a block exactly behind it, and the last
    // keeps mark and text together.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
        SCOPED_TRACE("blocks of " + std::to_string(chunk));
        const std::vector<PgnGame> games = gamesOf(marked, chunk);
        ASSERT_EQ(games.size(), 1u);
        ASSERT_EQ(games[0].tags.size(), 1u);
        EXPECT_EQ(*games[0].tag("Event"), "Marked as UTF-8!");
        EXPECT_EQ(games[0].moves, (Moves{"e4", "e5", "Nf3"}));
        EXPECT_EQ(games[0].problem, "");
        // A mark alone, or cut short, is nothing to read or is read as text.
        EXPECT_TRUE(gamesOf("\xEF\xBB\xBF", chunk).empty());
        // Two of the three bytes are no mark, so they count as text and begin a game.
        EXPECT_EQ(gamesOf("\xEF\xBB", chunk).size(), 1u);
    }
}

TEST(PgnReader, gamesOneAfterTheOther) {
    const std::string text =
        "[Event \"One\"]\n\n1. e4 e5 1-0\n\n[Event \"Two\"]\n[Site \"?\"]\n\n1. d4 *\n"
        "\n\n[Event \"Three\"]\n\n0-1\n";
    // Without keepMoves the moves are still counted, but their texts are not stored.
    for (const bool keepMoves : {true, false}) {
        const std::vector<PgnGame> games = gamesOf(text, 1 << 20, keepMoves);
        ASSERT_EQ(games.size(), 3u);
        EXPECT_EQ(*games[0].tag("Event"), "One");
        EXPECT_EQ(*games[1].tag("Event"), "Two");
        EXPECT_EQ(*games[2].tag("Event"), "Three");
        EXPECT_EQ(games[0].moveCount, 2u);
        EXPECT_EQ(games[1].moveCount, 1u);
        EXPECT_EQ(games[2].moveCount, 0u);
        EXPECT_EQ(games[0].moves.size(), keepMoves ? 2u : 0u);
        EXPECT_EQ(games[1].line, 5);
        EXPECT_EQ(games[2].line, 11);
        // Tags and a result are enough for a game; no move is needed.
        EXPECT_EQ(games[2].result, "0-1");
    }
}

struct ProblemRow {
    const char* name;
    const char* text;
    // A game with a problem is still handed out and counted, so next() returns true for it.
    std::size_t games;
    const char* problem;  // of the last game
};

TEST(PgnReader, tellsWhatCannotBeReadInFull) {
    // A missing result is a problem only when the text stops in the middle of a line, as after "2.
    // Nf". A tag that follows the moves simply begins the next game, hence the empty problem in
    // that row.
    const ProblemRow rows[] = {
        {"cut short in the moves", "[Event \"x\"]\n\n1. e4 e5 2. Nf", 1,
         "the file ends before the game's result"},
        {"cut short in a comment", "1. e4 {a long", 1, "the file ends inside a comment"},
        {"cut short in a variation", "1. e4 (1. d4 d5", 1, "the file ends inside a variation"},
        {"cut short in a tag", "[Event \"Cl", 1, "the file ends inside a tag"},
        {"no result before the next game", "[Event \"One\"]\n1. e4 e5\n[Event \"Next\"]\n1. d4 *",
         2, ""},
        {"a tag that is not one", "[Event Club]\n1. e4 *", 1,
         "the tag on line 1 is not written as PGN has it"},
        {"a tag string over two lines", "[Event \"Club\ngame\"]\n1. e4 *", 1,
         "the tag on line 1 is not written as PGN has it"},
    };
    for (const ProblemRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<PgnGame> games = gamesOf(row.text);
        ASSERT_EQ(games.size(), row.games);
        EXPECT_EQ(games.back().problem, row.problem);
    }
    // The table looks at the last game only. The first of the two, ended by the next game's tag,
    // must keep its moves and get "*" as its result.
    const std::vector<PgnGame> two =
        gamesOf("[Event \"One\"]\n1. e4 e5\n[Event \"Next\"]\n1. d4 *");
    EXPECT_EQ(two[0].result, "*");
    EXPECT_EQ(two[0].moves, (Moves{"e4", "e5"}));
    EXPECT_EQ(two[1].moves, Moves{"d4"});
}

struct OtherReadersRow {
    const char* name;
    std::string text;
    std::vector<std::string> events;  // of the games read, in order
    Moves lastMoves;
    const char* lastResult;
};

// What other PGN readers take from a file, this one takes too: the games are counted as theirs
// are, so that game N is everyone's game N.
TEST(PgnReader, readsTheGamesOtherReadersRead) {
    // A last line with its line end is taken as whole, so a game without a result gets "*" and no
    // problem. Ctrl+Z ends the text in the same way, and the tag behind it is not read. Comments
    // or plain text before the first tag make no game of their own, and dots without a move are
    // passed over.
    const OtherReadersRow rows[] = {
        {"no result before the next game's tags",
         "[Event \"A\"]\n\n1. e4 e5\n\n[Event \"B\"]\n\n1. d4 d5\n",
         {"A", "B"},
         {"d4", "d5"},
         "*"},
        {"no result at the end of a whole last line",
         "[Event \"A\"]\n\n1. e4 e5 2. Nf3\r\n",
         {"A"},
         {"e4", "e5", "Nf3"},
         "*"},
        {"a heading comment before the first game",
         "{ Openings for training }\n\n[Event \"A\"]\n\n1. e4 *\n[Event \"B\"]\n\n1. d4 *\n",
         {"A", "B"},
         {"d4"},
         "*"},
        {"heading text and a line comment before the first game",
         "Made by the club's program\n; version 3\n[Event \"A\"]\n\n1. c4 1-0\n",
         {"A"},
         {"c4"},
         "1-0"},
        {"a comment after the last game",
         "[Event \"A\"]\n\n1. e4 0-1\n\n{ the end }\n",
         {"A"},
         {"e4"},
         "0-1"},
        {"Ctrl+Z after the last game",
         "[Event \"A\"]\n\n1. e4 e5 1/2-1/2\r\n\x1A",
         {"A"},
         {"e4", "e5"},
         "1/2-1/2"},
        {"Ctrl+Z ends a game without its result",
         "[Event \"A\"]\n\n1. e4 e5\x1A[Event \"B\"]\n",
         {"A"},
         {"e4", "e5"},
         "*"},
        {"dots for a half-move left out",
         "[Event \"A\"]\n\n1. e4 ... 1... e5 2. Nf3 {a note} ... Nc6 *\n",
         {"A"},
         {"e4", "e5", "Nf3", "Nc6"},
         "*"},
    };
    for (const OtherReadersRow& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{1} << 20}) {
            const std::vector<PgnGame> games = gamesOf(row.text, chunk);
            ASSERT_EQ(games.size(), row.events.size());
            for (std::size_t k = 0; k < games.size(); ++k) {
                // The tag is dereferenced on the next line, so a missing one must stop the test
                // here.
                ASSERT_NE(games[k].tag("Event"), nullptr);
                EXPECT_EQ(*games[k].tag("Event"), row.events[k]);
                EXPECT_EQ(games[k].problem, "");
            }
            EXPECT_EQ(games.back().moves, row.lastMoves);
            EXPECT_EQ(games.back().result, row.lastResult);
        }
    }
}

TEST(PgnReader, aGameAfterAHeadingBeginsOnItsTagLine) {
    const std::vector<PgnGame> games =
        gamesOf("{ heading\nover two lines }\n\n[Event \"A\"]\n1. e4 *");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].line, 4);
}

// Neither a mark, an escaped line nor a finished comment begins a game, and nothing behind Ctrl+Z
// is looked at, not even a complete game.
TEST(PgnReader, nothingButSpaceIsNoGame) {
    EXPECT_TRUE(gamesOf("").empty());
    EXPECT_TRUE(gamesOf(" \r\n\n\t").empty());
    EXPECT_TRUE(gamesOf("\xEF\xBB\xBF\n% only an escaped line\n").empty());
    EXPECT_TRUE(gamesOf("{ only a comment }\n").empty());
    EXPECT_TRUE(gamesOf("\x1A").empty());
    EXPECT_TRUE(gamesOf("\r\n\x1A[Event \"after the end\"]\n1. e4 *").empty());
}

TEST(PgnReader, keepsBoundedAmountsOfAnyInput) {
    // A tag value of a megabyte, a comment of a megabyte, a "move" of a megabyte and more tags
    // than kept.
    std::string text = "[Event \"" + std::string(1 << 20, 'e') + "\"]\n";
    for (int k = 0; k < 300; ++k) {
        text += "[Tag" + std::to_string(k) + " \"v\"]\n";
    }
    text += "{" + std::string(1 << 20, 'c') + "} 1. " + std::string(1 << 20, 'N') + " *";
    // The text is over 3 MiB, so even with the default block size it arrives in several blocks.
    const std::vector<PgnGame> games = gamesOf(text);
    ASSERT_EQ(games.size(), 1u);
    // Input that is too long is cut, not refused: the value keeps its first MaxTagValue bytes, and
    // tags beyond MaxTags are dropped.
    EXPECT_EQ(games[0].tag("Event")->size(), PgnReader::MaxTagValue);
    EXPECT_EQ(games[0].tags.size(), PgnReader::MaxTags);
    ASSERT_EQ(games[0].moves.size(), 1u);
    EXPECT_EQ(games[0].moves[0].size(), PgnReader::MaxMoveText);
    // The result comes after all the oversized parts, so finding it shows that the reader read
    // past what it did not keep.
    EXPECT_EQ(games[0].result, "*");
}

TEST(PgnReader, aTagInWindows1252KeepsItsBoundInUtf8) {
    // Under three thousand bytes of Windows-1252 that take over 8 KiB in UTF-8, where most of
    // its characters take three bytes.
    const std::string text = testing::readBytes(
        std::string(VARNEL_TEST_DATA_DIR) + "/fuzz-pgnreader-windows-1252-tag-longer-in-utf8.pgn");
    // The raw value is below the bound and passes it only when converted, so the bound has to hold
    // for the UTF-8 text.
    ASSERT_LT(text.size(), PgnReader::MaxTagValue);
    const std::vector<PgnGame> games = gamesOf(text);
    ASSERT_EQ(games.size(), 1u);
    const std::string* value = games[0].tag("Annotator");
    ASSERT_NE(value, nullptr);
    EXPECT_LE(value->size(), PgnReader::MaxTagValue);
    // The cut falls between characters. One of three bytes that no longer fits leaves at most two
    // bytes unused, so the size is at least MaxTagValue - 2.
    EXPECT_GT(value->size(), PgnReader::MaxTagValue - 3);
    EXPECT_TRUE(isValidUtf8(*value));
    // What is kept is the beginning of the whole value.
    const std::size_t open = text.find("[Annotator \"") + 12;
    const std::string whole = windows1252ToUtf8(text.substr(open, text.find('"', open) - open));
    // Comparing only as many bytes as were kept tests that the value is a prefix of the whole.
    EXPECT_EQ(whole.compare(0, value->size(), *value), 0);
    EXPECT_EQ(games[0].moves, Moves{"d4"});
}

TEST(PgnReader, aGameLongerThanAGameFileHolds) {
    std::string text;
    // Each round adds four half-moves, so the text holds about twice as many as are kept.
    for (std::size_t k = 0; k < PgnReader::MaxHalfMoves / 2 + 1; ++k) {
        text += "Nf3 Nf6 Ng1 Ng8 ";
    }
    text += "*";
    const std::vector<PgnGame> games = gamesOf(text);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].moves.size(), PgnReader::MaxHalfMoves);
    // Half-moves past the limit are counted but not stored, so moveCount and moves.size() differ
    // here.
    EXPECT_GT(games[0].moveCount, PgnReader::MaxHalfMoves);
    EXPECT_EQ(games[0].problem, "the game has more than 32,767 moves, the most a game file holds");
}

}  // namespace
}  // namespace varnel
