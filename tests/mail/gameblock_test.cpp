// The game block: its written form, the mail programs' handling it survives, and the damage it
// tells apart from a good block.
#include "mail/gameblock.h"
#include <cctype>

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "mail/mailmessage.h"

namespace varnel {
namespace {

// Squares as the block names them, in the normal orientation.
int sq(const char* name) {
    // The result is dereferenced without a check, so name has to be a square of the board in lower
    // case, such as "e2".
    return cellOfSquareName(name, Orientation::normal())->index();
}

// A promotion of 0 means none; otherwise it is the capital letter of the piece, as in mv("a7",
// "a8", 'Q').
MailMove mv(const char* from, const char* to, char promotion = 0) {
    return {sq(from), sq(to), promotion};
}

// The tests below copy this game and change single fields, and some search its written text for
// pieces such as "e7e5", "436c" or "A616e6e". A change to the title, the address or the moves here
// therefore means changing those literals and the pinned checksum too.
GameBlockContent clubGame() {
    GameBlockContent c;
    c.title = "Club game";
    c.answerTo = "ann@example.org";
    c.moves = {mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"), mv("b8", "c6")};
    return c;
}

// A long game: knights out and back, 120 half-moves.
GameBlockContent longGame() {
    // Each round of four half-moves brings both knights home again, so it can be repeated for as
    // long as wanted. Written at five characters a move, 120 half-moves take about 600 characters,
    // far more than one line of 76, so the moves have to run over several lines.
    GameBlockContent c = clubGame();
    c.moves.clear();
    for (int i = 0; i < 30; ++i) {
        c.moves.push_back(mv("g1", "f3"));
        c.moves.push_back(mv("g8", "f6"));
        c.moves.push_back(mv("f3", "g1"));
        c.moves.push_back(mv("f6", "g8"));
    }
    return c;
}

// Splits at CR LF only. A lone line feed stays inside its line, where the check for printable
// characters finds it. Text after the last CR LF is not returned, but the check at the end then
// fails, as start stops short of the size.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "the text does not end with CR LF";
    return lines;
}

std::string sha256Prefix(const std::string& text) {
    // The length is given, so the sum does not depend on a terminating NUL. GLib returns a new
    // string of 64 lower-case hex digits that the caller frees, hence the copy before g_free; the
    // block carries only the first 16 of them.
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, text.c_str(),
                                                  static_cast<gssize>(text.size()));
    std::string out(digest);
    g_free(digest);
    return out.substr(0, 16);
}

// A block around content written by hand, with the checksum it should have.
std::string handMadeBlock(const std::string& content) {
    // The sum is taken over content exactly as given, while the format leaves blanks and line
    // breaks out of it. Content therefore has to come without either, or the block would be
    // damaged in a way the test did not mean. The markers and the letter S are not part of the
    // sum.
    return std::string(GameBlockBegin) + "\r\n" + content + "\r\nS" + sha256Prefix(content) +
           "\r\n" + GameBlockEnd + "\r\n";
}

// EXPECT_EQ lets the test run on after a failure, so an empty result is answered with a default
// reading; front() of an empty vector would be undefined.
GameBlockReading onlyBlock(const std::string& text) {
    const std::vector<GameBlockReading> blocks = findGameBlocks(text);
    EXPECT_EQ(blocks.size(), 1u);
    return blocks.empty() ? GameBlockReading{} : blocks.front();
}

TEST(GameBlock, WrittenFormIsPinned) {
    // The checksum was computed apart from the program: SHA-256 of the content line by line,
    // blanks left out.
    const std::string expected =
        "VARNEL-GAME-BEGIN\r\n"
        "V1\r\n"
        "T436c75622067616d65\r\n"
        "A616e6e406578616d706c652e6f7267\r\n"
        "M e2e4 e7e5 g1f3 b8c6\r\n"
        "S" +
        sha256Prefix("V1T436c75622067616d65A616e6e406578616d706c652e6f7267Me2e4e7e5g1f3b8c6") +
        "\r\n"
        "VARNEL-GAME-END\r\n";
    // The title and the address are written as the hex digits of their bytes, "Cl" as 436c, while
    // the moves stay legible.
    EXPECT_EQ(gameBlockText(clubGame()), expected);
    // The expectation above takes its sum from the same helper as the hand-made blocks. Comparing
    // the helper with a fixed value keeps a mistake in it from going unnoticed.
    EXPECT_EQ(sha256Prefix("V1T436c75622067616d65A616e6e406578616d706c652e6f7267Me2e4e7e5g1f3b8c6"),
              "21dc6bdc55ec6f32");
}

TEST(GameBlock, ReadsBackWhatItWrites) {
    struct Row {
        const char* name;
        GameBlockContent content;
    };
    GameBlockContent noMoves = clubGame();
    noMoves.moves.clear();
    // The title, the address and the moves are all empty, and the block must still read as a good
    // one, not as damaged.
    GameBlockContent nothing;
    GameBlockContent promotions = clubGame();
    // None of these could be the first move of a game. The block carries squares and letters, and
    // reading it back does not ask whether the moves can be played.
    promotions.moves = {mv("a7", "a8", 'Q'), mv("b2", "b1", 'R'), mv("c7", "c8", 'B'),
                        mv("d2", "d1", 'N')};
    GameBlockContent spare = clubGame();
    // The SpareCell has no square name for sq to look up, so the second move is put together from
    // SpareIndex directly.
    spare.moves = {mv("c1", "h6"), MailMove{sq("f8"), SpareIndex, 0}};
    GameBlockContent foreign = clubGame();
    foreign.title = "Partie \xc3\xa0 deux \xe2\x80\x94 \"Koenig\" & co <test>";
    foreign.answerTo = "j\xc3\xbcrgen@beispiel.de";
    GameBlockContent longTitle = clubGame();
    // The last letter takes two bytes, so the title has 302 bytes and 604 hex digits, which need
    // at least eight lines of 76.
    longTitle.title = std::string(300, 'x') + "\xc3\xa9";
    const std::vector<Row> rows = {
        {"a game of four half-moves", clubGame()},
        {"a game without moves", noMoves},
        {"nothing at all", nothing},
        {"promotions to each of the four pieces", promotions},
        {"a move onto the SpareCell", spare},
        {"a title and address outside ASCII", foreign},
        {"a title that takes several lines", longTitle},
        {"a long game", longGame()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GameBlockReading reading = onlyBlock(gameBlockText(row.content));
        EXPECT_EQ(reading.state, GameBlockState::Read);
        EXPECT_EQ(reading.version, 1);
        EXPECT_EQ(reading.content, row.content);
    }
}

TEST(GameBlock, IsBuiltToSurviveMailPrograms) {
    // The title holds what the checks below forbid: bytes outside ASCII, the word From and a full
    // stop. Written as hex digits, none of it shows in the text.
    GameBlockContent foreign = longGame();
    foreign.title = std::string(200, 'a') + "\xc3\xa9\xe2\x82\xac From here .";
    for (const GameBlockContent& content : {clubGame(), longGame(), foreign}) {
        const std::string text = gameBlockText(content);
        for (const std::string& line : linesOf(text)) {
            SCOPED_TRACE(line);
            // 76 characters is the longest line quoted-printable allows; a longer one would be
            // broken with a soft line break.
            EXPECT_LE(line.size(), 76u);
            EXPECT_FALSE(line.empty());
            // rfind with position 0 looks at the start of the line only. Mail stores of the mbox
            // kind put a ">" before a line that begins with "From ".
            EXPECT_NE(line.rfind("From", 0), 0u);
            // SMTP doubles a full stop at the start of a line in transit, and a receiver that
            // fails to undo it would change the text.
            EXPECT_NE(line.front(), '.');
            EXPECT_NE(line.front(), ' ');
            EXPECT_NE(line.front(), '-');
            // Blanks at the end of a line are often stripped on the way, and in flowed text they
            // join the line to the next.
            EXPECT_NE(line.back(), ' ');
            for (const char c : line) {
                // Plain char may be signed, and the byte c3 would then be reported as -61 instead
                // of 195.
                const auto u = static_cast<unsigned char>(c);
                EXPECT_TRUE(u >= 32 && u < 127) << "not printable ASCII: " << int(u);
                // "=" begins an escape in quoted-printable, and ">" at the start of a line is
                // taken for a quotation mark.
                EXPECT_NE(c, '=');
                EXPECT_NE(c, '>');
            }
        }
        // Quoted-printable leaves it exactly as it is.
        EXPECT_EQ(quotedPrintable(text), text);
    }
}

// What a mail program may do to the text on its way.
std::string eachLine(const std::string& text, const std::function<std::string(std::string)>& f) {
    // f gets the line without its ending and the result ends in a bare line feed, so even an f
    // that returns its argument turns CR LF into LF. A last line without an ending gains one; an
    // empty text stays empty.
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // The CR has to go before f runs, or blanks added at the end of the line would come after
        // it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out += f(line) + "\n";
        start = end + 1;
    }
    return out;
}

// Words re-flowed into lines of at most width characters.
std::string rewrapped(const std::string& text, std::size_t width) {
    std::string out;
    std::string line;
    std::string word;
    // Moves the finished word into the line, first closing the line if the word no longer fits.
    // With no word pending it does nothing, so CR LF or a run of blanks counts as one gap.
    auto put = [&] {
        if (word.empty()) {
            return;
        }
        // The 1 is the blank that would join the two. At width 20, "M e2e4 e7e5 g1f3" has 16
        // characters and "b8c6" would make 21, so it starts a new line. A word longer than the
        // width is not broken but gets a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n') {
            put();
        } else {
            word += c;
        }
    }
    // A text that does not end in a blank or a line break still has its last word pending here.
    put();
    return out + line + "\n";
}

TEST(GameBlock, SurvivesWhatMailProgramsDo) {
    struct Row {
        const char* name;
        std::function<std::string(const std::string&)> transit;
    };
    const std::vector<Row> rows = {
        {"line feeds instead of CR LF",
         [](const std::string& t) { return eachLine(t, [](std::string l) { return l; }); }},
        {"bare carriage returns",
         [](const std::string& t) {
             // Only the line feeds go, so each CR is left as the sole line break.
             std::string out = t;
             out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
             return out;
         }},
        {"quoted with \"> \"",
         [](const std::string& t) { return eachLine(t, [](std::string l) { return "> " + l; }); }},
        {"quoted twice without blanks",
         [](const std::string& t) { return eachLine(t, [](std::string l) { return ">>" + l; }); }},
        {"quoted three times with blanks",
         [](const std::string& t) {
             return eachLine(t, [](std::string l) { return "> > > " + l; });
         }},
        {"trailing blanks added and indented",
         [](const std::string& t) {
             return eachLine(t, [](std::string l) { return "   " + l + "  \t "; });
         }},
        {"re-wrapped to 20 columns", [](const std::string& t) { return rewrapped(t, 20); }},
        {"every line joined into one (a display that drops line breaks)",
         [](const std::string& t) { return rewrapped(t, 100000); }},
        {"re-wrapped and then quoted",
         [](const std::string& t) {
             return eachLine(rewrapped(t, 40), [](std::string l) { return "> " + l; });
         }},
        {"a line broken in the middle of a word (at a hyphen)",
         [](const std::string& t) {
             std::string out = t;
             // The begin marker itself is broken after its hyphen, so the reader cannot look for
             // it as one unbroken string.
             out.replace(out.find("GAME-BEGIN"), 10, "GAME-\r\nBEGIN");
             // Four characters on from the M lies the middle of the first move, so "e2e4" becomes
             // "e2", a line break and "e4".
             const std::size_t moves = out.find("M ") + 4;
             out.insert(moves, "\r\n");
             return out;
         }},
        {"no-break and zero-width spaces from a display",
         [](const std::string& t) {
             std::string out;
             for (const char c : t) {
                 // Works on single bytes, which does no harm since the written block is plain
                 // ASCII. The zero-width space goes in after each 4, and so lands inside hex
                 // digits and moves; the byte order mark goes in front of the whole text.
                 out += c == ' ' ? std::string("\xc2\xa0") : std::string(1, c);
                 if (c == '4') {
                     out += "\xe2\x80\x8b";
                 }
             }
             return "\xef\xbb\xbf" + out;
         }},
        {"text around it",
         [](const std::string& t) {
             return "Your move.\r\n\r\n" + t + "-- \r\nAnn\r\nSent from my phone\r\n";
         }},
    };
    for (const GameBlockContent& content : {clubGame(), longGame()}) {
        const std::string text = gameBlockText(content);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            const GameBlockReading reading = onlyBlock(row.transit(text));
            EXPECT_EQ(reading.state, GameBlockState::Read);
            EXPECT_EQ(reading.content, content);
        }
    }
}

TEST(GameBlock, TellsADamagedOrCutBlock) {
    const std::string good = gameBlockText(clubGame());
    // Changes the first match only and leaves the checksum as it was. The text sought has to occur
    // in the block: EXPECT_NE only reports a miss, and replace would then throw.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string out = good;
        const std::size_t at = out.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        out.replace(at, from.size(), to);
        return out;
    };
    auto withoutLine = [&good](const std::string& start) {
        std::string out = good;
        // The search includes the line break before the line, so a letter inside another line does
        // not match; the 2 steps over that break. The line goes together with its own CR LF,
        // leaving no empty line behind.
        const std::size_t at = out.find("\r\n" + start) + 2;
        out.erase(at, out.find("\r\n", at) + 2 - at);
        return out;
    };
    struct Row {
        const char* name;
        std::string text;
        GameBlockState state;
    };
    // In the first rows the block keeps its form, and the checksum is what gives the change away.
    // Without an end marker a block is Cut, not Damaged. A later version is told by its number
    // alone: the V7 block has no checksum line at all and is still NewerFormat.
    const std::vector<Row> rows = {
        {"a move changed", replaced("e7e5", "e7e6"), GameBlockState::Damaged},
        {"two moves swapped", replaced("e2e4 e7e5", "e7e5 e2e4"), GameBlockState::Damaged},
        {"a move left out", replaced(" g1f3", ""), GameBlockState::Damaged},
        {"a character of the title changed", replaced("436c", "436d"), GameBlockState::Damaged},
        {"the address changed", replaced("A616e6e", "A626f62"), GameBlockState::Damaged},
        {"a promotion letter added", replaced("b8c6", "b8c6Q"), GameBlockState::Damaged},
        {"the checksum changed", replaced("\r\nS", "\r\nS0"), GameBlockState::Damaged},
        {"the moves line lost", withoutLine("M "), GameBlockState::Damaged},
        {"the checksum line lost", withoutLine("S"), GameBlockState::Damaged},
        {"the version line lost", withoutLine("V1"), GameBlockState::Damaged},
        {"cut before its end", good.substr(0, good.find("\r\nS")), GameBlockState::Cut},
        {"cut after the begin marker", std::string(GameBlockBegin) + "\r\n", GameBlockState::Cut},
        {"a stranger's text inside", replaced("M e2e4", "M e2e4 (a fine move)"),
         GameBlockState::Damaged},
        {"a version of its own for the moves", handMadeBlock("V1T41A41Me2e4zz"),
         GameBlockState::Damaged},
        {"a title field twice", handMadeBlock("V1T41T42A41M"), GameBlockState::Damaged},
        {"no moves field", handMadeBlock("V1T41A41"), GameBlockState::Damaged},
        {"a version 0", handMadeBlock("V0T41A41M"), GameBlockState::Damaged},
        {"a later version", handMadeBlock("V2T41A41Me2e4"), GameBlockState::NewerFormat},
        {"a later version that sums otherwise",
         std::string(GameBlockBegin) + "\r\nV7 anything at all\r\n" + GameBlockEnd,
         GameBlockState::NewerFormat},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GameBlockReading reading = onlyBlock(row.text);
        EXPECT_EQ(reading.state, row.state);
        // A block that was not read in full hands over no moves, not even those before the damage.
        EXPECT_TRUE(reading.content.moves.empty());
    }
}

TEST(GameBlock, ADamagedBlockSaysWhatIsWrongWithIt) {
    // Blocks whose checksum was summed over what they hold, so that only the fault named is
    // wrong with them; and one whose sum matches only in another case.
    const std::string content = "V1T436c75A41Me2e4";
    struct Row {
        const char* name;
        std::string text;
        GameBlockDamage damage;
    };
    // In "T436A41" the capital A begins the address and is no hex digit, so the title is left with
    // three digits and is odd. "V1T436Me2e4" lacks an address as well, yet the odd title is what
    // gets reported. The changed move is put in after the sum was taken, and "Me2" has a good sum
    // but only half a move.
    const std::vector<Row> rows = {
        {"capitals in the title", handMadeBlock("V1T436C75A41Me2e4"), GameBlockDamage::CapitalHex},
        {"capitals in the checksum",
         std::string(GameBlockBegin) + "\r\n" + content + "\r\nS" +
             [&] {
                 // Only letters have another case, so the row needs a sum with at least one letter
                 // from a to f. If content is changed, its first 16 digits should be looked at
                 // again.
                 std::string sum = sha256Prefix(content);
                 for (char& c : sum) {
                     c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 }
                 return sum;
             }() +
             "\r\n" + GameBlockEnd + "\r\n",
         GameBlockDamage::CapitalHex},
        {"an odd title before the address", handMadeBlock("V1T436A41Me2e4"),
         GameBlockDamage::OddHex},
        {"an odd title before the moves", handMadeBlock("V1T436Me2e4"), GameBlockDamage::OddHex},
        {"an odd address", handMadeBlock("V1T41A616Me2e4"), GameBlockDamage::OddHex},
        {"a changed move",
         handMadeBlock("V1T41A41Me2e4")
             .replace(handMadeBlock("V1T41A41Me2e4").find("e2e4"), 4, "e2e5"),
         GameBlockDamage::Checksum},
        {"letters that make no field", handMadeBlock("V1T41A41Me2"), GameBlockDamage::Unreadable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GameBlockReading reading = onlyBlock(row.text);
        EXPECT_EQ(reading.state, GameBlockState::Damaged);
        EXPECT_EQ(reading.damage, row.damage);
    }
}

TEST(GameBlock, FieldsOfALaterVersionAreSkipped) {
    // A field the reader does not know, an output file or a program say, is covered by the
    // checksum and read past; nothing of it reaches the content.
    const std::string text = handMadeBlock("V1T41A61406bOout2etxtPrm20rf20LaunchxMe2e4e7e5Wff");
    const GameBlockReading reading = onlyBlock(text);
    // Stops the test here on a failure, as the content says nothing unless the block was read.
    ASSERT_EQ(reading.state, GameBlockState::Read);
    EXPECT_EQ(reading.content.title, "A");
    // The address field is 61406b, the bytes of "a@k"; it ends at the capital O, where the first
    // unknown field begins.
    EXPECT_EQ(reading.content.answerTo, "a@k");
    // The vector stands in parentheses because the preprocessor does not see braces as a group and
    // would split the macro's arguments at the comma between the moves.
    EXPECT_EQ(reading.content.moves, (std::vector<MailMove>{mv("e2", "e4"), mv("e7", "e5")}));
}

TEST(GameBlock, FindsEveryBlockAndNothingAfterAnEnd) {
    GameBlockContent older = clubGame();
    // Keeps the first two half-moves, e2e4 and e7e5, so that the two blocks of the text can be
    // told apart.
    older.moves.erase(older.moves.begin() + 2, older.moves.end());
    // The second end marker has no begin before it and must not yield a block of its own. The
    // older game comes quoted, as in a reply, and the blocks are expected in the order of the
    // text.
    const std::string text = "Here is my move.\r\n" + gameBlockText(clubGame()) +
                             "VARNEL-GAME-END and more after it\r\n\r\nOn Monday Ann wrote:\r\n" +
                             eachLine(gameBlockText(older), [](std::string l) { return "> " + l; });
    const std::vector<GameBlockReading> blocks = findGameBlocks(text);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].state, GameBlockState::Read);
    EXPECT_EQ(blocks[0].content, clubGame());
    EXPECT_EQ(blocks[1].state, GameBlockState::Read);
    EXPECT_EQ(blocks[1].content, older);

    // A block cut short before the next one begins: the cut one is told, the next one read.
    const std::string good = gameBlockText(clubGame());
    // Half of the 136 characters ends inside the address line, so the next begin marker follows
    // straight after a hex digit, in the middle of a line, and still has to be found.
    const std::vector<GameBlockReading> cutThenGood =
        findGameBlocks(good.substr(0, good.size() / 2) + good);
    ASSERT_EQ(cutThenGood.size(), 2u);
    EXPECT_EQ(cutThenGood[0].state, GameBlockState::Cut);
    EXPECT_EQ(cutThenGood[1].state, GameBlockState::Read);

    // Many begin markers and no end: one cut block, found in one pass over the text.
    std::string manyBegins;
    // 400000 lines of 18 characters make 7.2 million. A reader that searched to the end of the
    // text again from each marker would take far too long, though no time limit is set here. Begin
    // markers with nothing between them count as one block, unlike the cut block above, which had
    // content.
    for (int i = 0; i < 400000; ++i) {
        manyBegins += std::string(GameBlockBegin) + "\n";
    }
    const std::vector<GameBlockReading> cut = findGameBlocks(manyBegins);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].state, GameBlockState::Cut);

    // Moves written out in a message are no block: without a begin marker the result is empty, not
    // a Cut or Damaged reading.
    EXPECT_TRUE(findGameBlocks("No game here.\r\n 1. e2-e4, \te7-e5\r\n").empty());
    EXPECT_TRUE(findGameBlocks("").empty());
}

}  // namespace
}  // namespace varnel
