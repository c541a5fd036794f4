// Open Mail and Paste Mail below the windows: a mail made by Mail Send's own body, read back by
// another game, and everything that must refuse it without changing the game.
#include "app/mailreceive.h"
#include <cctype>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gamemoves.h"
#include "app/mailsend.h"
#include "core/moveinput.h"
#include "mail/gameblock.h"
#include "mail/mailmessage.h"
#include "mail/receivedmail.h"
#include "recordfixture.h"
#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::TempSettings;
using mailtesting::writeBytes;
using testing::Drag;
using testing::TestGame;

// The question and the messages, answered and recorded by the test.
class ScriptedReceiveUi : public MailReceiveUi {
  public:
    // Holds what was shown in order, with the kind of window as the start of each text. Tests
    // compare the whole list, so an extra question or a missing message fails them as well as a
    // wrong wording.
    std::vector<std::string> calls;
    // Yes unless a test says otherwise, so a mail with several new half-moves is applied without
    // further setup. A test of a refusal by the player sets it to false before the mail is
    // received.
    bool answer = true;

    bool confirm(const std::string& question) override {
        calls.push_back("confirm: " + question);
        return answer;
    }
    void showInformation(const std::string& text) override {
        calls.push_back("information: " + text);
    }
    void showWarning(const std::string& text) override { calls.push_back("warning: " + text); }
};

// One player's side: a game on the board with its title box, the settings of its home.
struct Player {
    TestGame t;
    // A short name for the game inside t, not a second game. It is bound while the Player is
    // built, so t has to stay declared above it.
    Game& game = t.game;
    SettingsFile settings;
    ScriptedReceiveUi ui;
    std::string title;

    explicit Player(const std::string& iniPath) : settings(iniPath) {}

    // The body Mail Send builds with the move list, the picture and the game block.
    std::string mail(const std::string& note, const std::string& address, bool data = true) {
        // These flags are set on the game itself and stay set afterwards. A test that compares a
        // player's options must therefore take its copy after the last call of mail() for that
        // player.
        game.MailOptions.IncludeMoveList = true;
        game.MailOptions.IncludeBoard = true;
        // With data false the block of game data is left out and the move list is the one place
        // the moves stand in, which is how the tests reach the reading of plain text.
        game.MailOptions.IncludeData = data;
        return mailBody(game, note, {t.game.title, address});
    }

    ReceiveResult receive(const std::string& bytes,
                          std::optional<Orientation> orientation = std::nullopt) {
        // Built anew for each call, with askAboutOtherTitle left at its default. A test that wants
        // the question about another title makes its own context and calls receiveMail itself.
        ReceiveContext context{game, t.files, settings, orientation};
        return receiveMail(context, ui, bytes);
    }
};

// Everything a refusal must leave as it was.
struct Snapshot {
    std::vector<std::string> moveTexts;
    std::vector<MailMove> moves;
    // The pieces as they stand on the board, kept beside the moves so that a board changed without
    // its history, or the other way round, is noticed.
    std::string letters;
    Orientation orientation;
    // Tells a refusal that marks the game as changed. It can do so just where the test has cleared
    // the mark first, because playing moves sets it.
    bool dirty;
    std::string title;
    MailOptions options;
    bool optionsSet;

    // Copies values out of the player and keeps no reference, so a snapshot stays as it was while
    // the game goes on.
    explicit Snapshot(Player& p)
        : moves(mailMovesOf(p.game)),
          letters(p.t.letters()),
          orientation(p.game.board.position().orientation),
          dirty(p.game.board.dirty()),
          title(p.t.game.title),
          options(p.game.MailOptions),
          optionsSet(p.game.MailOptionsSet) {
        for (const MoveRecord& r : p.game.history.records()) {
            // The bar keeps the two halves apart: without it \"e2-e4\" as the first half and the
            // same text as the second half would give equal strings.
            moveTexts.push_back(r.Half[0].MoveText.str() + "|" + r.Half[1].MoveText.str());
        }
    }
    // Compares member by member, so a field added above takes part without a change here, provided
    // its type has an == of its own.
    bool operator==(const Snapshot&) const = default;
};

// Two players at two homes, who share nothing but the text of the mails. GoogleTest builds a new
// fixture for every test, so no half-move or setting is carried from one test to the next.
class MailReceiveTest : public ::testing::Test {
  protected:
    // Must stay above the players: their paths are made from its folder, and members are built in
    // the order declared and destroyed in the reverse order, so the folder outlives both.
    TempSettings temp;
    Player ann{(temp.folder / "ann.ini").string()};
    Player bob{(temp.folder / "bob.ini").string()};

    // Runs after the members are built, so bob's SettingsFile already has its path when the file
    // is written here.
    void SetUp() override {
        // Bob's game gets no title here. Whatever title he ends up with in a test that sets none
        // has come out of a mail.
        ann.t.game.title = "Club game";
        // Bob keeps the move list and the game data in his defaults; a program and a file too,
        // which no mail may bring into a game.
        writeBytes(temp.folder / "bob.ini",
                   "[default]\noptMail= 2\ntxtFile=out.txt\nchkLaunch= 1\ntxtApp=mailer\n"
                   "chkMoveList= 1\nchkCharBoard= 0\nchkData= 1\n");
    }
};

TEST_F(MailReceiveTest, TwoGamesPlayThroughMailsAlone) {
    // Ann opens; Bob's new game is made from her mail, with him (Black, to move) at the bottom.
    ann.t.playAll({{"e2", "e4"}});
    // No orientation is asked for, so the new game chooses it: after one half-move Black is to
    // move, and the board is expected turned to Black's side.
    ReceiveResult r = bob.receive(ann.mail("Your move.", "ann@example.org"));
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << r.message;
    EXPECT_TRUE(r.newGame);
    EXPECT_EQ(r.added, std::vector<std::string>{"e2-e4"});
    // The whole list is compared, which also shows that a single new half-move is applied without
    // a question. Three of them are asked about in the tests below.
    EXPECT_EQ(bob.ui.calls,
              std::vector<std::string>{"information: A new game was made from the mail with 1 "
                                       "half-move: e2-e4."});
    EXPECT_TRUE(bob.game.board.position().orientation.isFlipped());
    EXPECT_EQ(bob.t.files.title, "Club game");
    EXPECT_EQ(bob.game.title, "Club game");
    EXPECT_TRUE(bob.game.board.dirty());
    // A game made from a mail belongs to no file yet, and since it is also marked as changed,
    // there is something to save.
    EXPECT_TRUE(bob.game.GamePath.empty());
    EXPECT_TRUE(bob.game.MailOptionsSet);
    // Starts from the defaults and sets just what may arrive. The method and the Include flags are
    // those of bob.ini, even where Ann's mail was made with others (she sends the picture, Bob's
    // stays off), and the recipient is the address in her mail. The output file and the program of
    // bob.ini must not come through, so those fields are left untouched here.
    MailOptions expected;
    expected.SendMethod = MailMethod::Smtp;
    expected.Recipient = "ann@example.org";
    expected.IncludeMoveList = true;
    expected.IncludeBoard = false;
    expected.IncludeData = true;
    EXPECT_EQ(bob.game.MailOptions, expected);

    // Then they answer each other, every move carried by the mail alone.
    const std::vector<Drag> game = {{"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "b5"},
                                    {"a7", "a6"}, {"b5", "a4"}, {"g8", "f6"}, {"e1", "g1"},
                                    {"f8", "e7"}, {"f1", "e1"}, {"b7", "b5"}};
    // White's first half-move was played above, so the list starts with Black's answer and Bob
    // begins.
    bool bobMoves = true;
    for (const Drag& d : game) {
        Player& mover = bobMoves ? bob : ann;
        Player& other = bobMoves ? ann : bob;
        mover.t.playAll({d});
        other.ui.calls.clear();
        // The mail carries the game from its first half-move, not just the latest one. The
        // receiver has to match what he already has and add the rest, which is one half-move in
        // each round.
        r = other.receive(mover.mail("", bobMoves ? "bob@example.org" : "ann@example.org"));
        // Stops the test at the first mail that is not taken, since every later round would fail
        // merely because the two games had parted.
        ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << d.from << d.to << ": " << r.message;
        EXPECT_FALSE(r.newGame);
        // Castling is named by the king's squares alone: e1-g1 comes back as e1-g1, and the rook
        // has to follow by itself on the receiver's board.
        EXPECT_EQ(r.added, std::vector<std::string>{d.from + "-" + d.to});
        // The moves are compared in a form that does not depend on how a board is turned: Bob's is
        // flipped and Ann's is not.
        EXPECT_EQ(mailMovesOf(other.game), mailMovesOf(mover.game));
        bobMoves = !bobMoves;
    }
    // The texts are equal too, because both players' lists name squares from White's side,
    // whichever way the board lies.
    EXPECT_EQ(ann.game.history.lines(), bob.game.history.lines());
    Position turnedBack;
    // Bob's squares are stored as he sees them, from Black's side. They are turned round once
    // before the letters are compared with Ann's, or equal positions would look different.
    turnedBack.squares = turnedSquares(bob.game.board.position().squares);
    EXPECT_EQ(ann.t.letters(), testing::lettersOf(turnedBack));
    EXPECT_TRUE(ann.game.board.position().orientation.isNormal());
    EXPECT_TRUE(bob.game.board.position().orientation.isFlipped());
    EXPECT_EQ(ann.game.title, "Club game");
    // The rook of the castling stands where it should in both.
    EXPECT_EQ(ann.t.list.lines.back(), " 6. f1-e1, \tb7-b5");
}

// Covers a mail whose moves stand in the printed list alone. The moves must come out the same as
// from a block, while title and address, which the list does not hold, stay empty.
TEST_F(MailReceiveTest, WithoutTheBlockTheMoveListIsRead) {
    ann.t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}});
    const ReceiveResult r = bob.receive(ann.mail("No data.", "ann@example.org", false));
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << r.message;
    EXPECT_EQ(mailMovesOf(bob.game), mailMovesOf(ann.game));
    EXPECT_TRUE(bob.game.board.position().orientation.isFlipped());
    // Without the block there is no title nor address in the text: Subject and From give them,
    // and here there are none.
    EXPECT_EQ(bob.t.files.title, "");
    // No address was found, so the options do not count as set. The next test has the same kind of
    // body but a From header, and there they do.
    EXPECT_FALSE(bob.game.MailOptionsSet);
    EXPECT_EQ(bob.game.MailOptions.Recipient, "");
    // Three new half-moves: asked first.
    ASSERT_EQ(bob.ui.calls.size(), 2u);
    // The question comes before anything is made. Its end differs with the case: \"Make a new game
    // of them?\" here, \"Add them to the game?\" where a game is already under way.
    EXPECT_EQ(bob.ui.calls[0],
              "confirm: The mail holds 3 half-moves that this game does not have yet: e2-e4, "
              "e7-e5, g1-f3. Make a new game of them?");
}

TEST_F(MailReceiveTest, AMessageGivesTitleAndAddressWithoutTheBlock) {
    ann.t.playAll({{"e2", "e4"}});
    MailMessageParts parts;
    parts.fromName = "Ann";
    parts.fromAddress = "ann@example.org";
    parts.to = "bob@example.org";
    // The reply and forward prefixes and the quotation marks have to go: from this subject the
    // title \"Club game\" is expected.
    parts.subject = "Re: Fwd: Club \"game\"";
    // Neither title nor address is in this text, so the two checks on them below can be met from
    // the headers alone.
    parts.body = ann.mail("", "", false);
    parts.date = "Tue, 01 Jul 2025 09:05:03 +0200";
    parts.messageId = "<1@example.org>";
    const ReceiveResult r = bob.receive(buildMailMessage(parts));
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << r.message;
    EXPECT_EQ(bob.t.files.title, "Club game");
    EXPECT_EQ(bob.game.MailOptions.Recipient, "ann@example.org");
    EXPECT_TRUE(bob.game.MailOptionsSet);
}

TEST_F(MailReceiveTest, PromotionsTravelWithTheBlockAndAreToldWithoutIt) {
    // White takes its way to h8 and becomes a knight there.
    const std::vector<Drag> toPromotion = {{"h2", "h4"}, {"g7", "g5"}, {"h4", "g5"}, {"h7", "h6"},
                                           {"g5", "h6"}, {"f8", "g7"}, {"h6", "g7"}, {"e7", "e6"}};
    ann.t.playAll(toPromotion);
    // The answer must be waiting before the next half-move is played, because that is the one that
    // promotes.
    ann.t.board.promotionAnswers = {PieceKind::Knight};
    ann.t.playAll({{"g7", "h8"}});
    // Eight half-moves were played before, so the promotion is the ninth: White's half of move 5,
    // the last record. If it were not a knight, the rest of the test would prove nothing, hence
    // the ASSERT.
    ASSERT_EQ(ann.game.history.records().back().Half[0].Promotion, "N");

    ReceiveResult r = bob.receive(ann.mail("", "ann@example.org"));
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << r.message;
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(bob.game.history.records().back().Half[0].Promotion, "N");
    EXPECT_EQ(mailMovesOf(bob.game), mailMovesOf(ann.game));

    // A third player with an empty game is needed, since Bob has all nine half-moves by now and
    // the same game would bring him nothing new.
    Player carol{(temp.folder / "carol.ini").string()};
    r = carol.receive(ann.mail("", "ann@example.org", false));
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << r.message;
    // The list says g7-h8 and no piece, so a queen is taken although Ann chose a knight. The two
    // games really differ from here on, which is why a note is required and why their moves are
    // not compared.
    EXPECT_EQ(carol.game.history.records().back().Half[0].Promotion, "Q");
    EXPECT_EQ(r.notes, std::vector<std::string>{"The mail does not say which piece the pawn of "
                                                "g7-h8 became: it became a queen."});
    // The note must also reach the player: nine half-moves bring a question first, so the text
    // with the note is the last call.
    EXPECT_NE(carol.ui.calls.back().find("it became a queen"), std::string::npos);
}

// Each mail is judged first and then received, and both ways must give the same reason and leave
// the game alone. Bob stands after 1. e2-e4 e7-e5 throughout, as a refused mail cannot move him
// on.
TEST_F(MailReceiveTest, RefusalsChangeNothing) {
    ann.t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}});
    bob.t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    bob.game.GamePath = "bob.vrn";
    // Playing the moves marked the board as changed. With the mark cleared, a refusal that sets it
    // shows up in the snapshot.
    bob.game.board.setDirty(false);

    TestGame other;
    other.playAll({{"d2", "d4"}, {"d7", "d5"}, {"c2", "c4"}});
    Player otherPlayer{(temp.folder / "other.ini").string()};
    otherPlayer.t.playAll({{"d2", "d4"}, {"d7", "d5"}, {"c2", "c4"}});

    const std::string good = ann.mail("", "ann@example.org");
    std::string damaged = good;
    // The printed list writes g1-f3 with a hyphen, so \"g1f3\" is found in the block and the list
    // stays right. The new text has the same length and is a legal move as well, so nothing but
    // the checksum can tell. The mail must be refused all the same, not read from its list.
    damaged.replace(damaged.find("g1f3"), 4, "g1h3");
    GameBlockContent illegal;
    // Squares are counted row by row from a8 as 0, so e2 is 6 * 8 + 4 = 52 and e8 is 4. The first
    // two half-moves are Bob's own, so the mail continues his game and the third one is what the
    // move rules get to judge.
    illegal.moves = {{52, 36, 0}, {12, 28, 0}, {60, 4, 0}};  // e2-e4 e7-e5 e1-e8
    std::string tooLarge = good;
    // One byte over the limit, the smallest size that must be refused. The mail in front of the
    // spaces is a good one, so its size is the sole reason.
    tooLarge.resize(MaxMailBytes + 1, ' ');

    struct Row {
        const char* name;
        std::string mail;
        // The start of the expected message. The loop compares from the first character and leaves
        // what follows open, so a row may give just the part that matters to it.
        std::string says;
    };
    // In the last row Ann's mail goes on with g1-f3 and the final block with 57 to 42, which is
    // b1-c3. They part at the third half-move, hence \"at move 2, White\". The d2-d4 block and
    // list between them differ from Bob's game at its first half-move.
    const std::vector<Row> rows = {
        {"a mail of another game", otherPlayer.mail("", "x@example.org"),
         "The mail does not continue this game: at move 1, White the game has e2-e4 and the "
         "mail has d2-d4. Nothing was changed."},
        {"an older mail",
         [&] {
             // Called on the spot, so the row holds the finished text and this player is gone
             // again. Its single half-move is one that Bob already has.
             Player older{(temp.folder / "older.ini").string()};
             older.t.playAll({{"e2", "e4"}});
             return older.mail("", "ann@example.org");
         }(),
         "The mail holds no half-move that this game does not have already: it is an older "
         "mail, or your own. Nothing was changed."},
        {"one's own mail", bob.mail("", "bob@example.org"),
         "The mail holds no half-move that this game does not have already"},
        {"a damaged block", damaged, "The game data in the mail is damaged"},
        {"a cut block", good.substr(0, good.size() - 30), "The game data in the mail is cut short"},
        {"no game", "Dear Bob, I need a day to think.\r\n", "No game was found in the mail"},
        {"too large", tooLarge, "The mail is larger than 10 MB"},
        {"a half-move the rules refuse", gameBlockText(illegal),
         "The move rules refuse the mail's half-move at move 2, White, e1-e8. Nothing was "
         "changed."},
        // Both go on from this game's half-moves, in two ways (a block of another game beside
        // them would not count: it does not continue this game).
        {"two games in one mail",
         ann.mail("", "") + "\r\n> " + otherPlayer.mail("", "").substr(0, 40) +
             "\r\n 1. d2-d4, \td7-d5\r\n 2. c2-c4, \r\n" +
             gameBlockText(GameBlockContent{"", "", {{51, 35, 0}, {11, 27, 0}, {50, 34, 0}}}) +
             gameBlockText(GameBlockContent{"", "", {{52, 36, 0}, {12, 28, 0}, {57, 42, 0}}}),
         "The mail holds two different games: at move 2, White"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bob.ui.calls.clear();
        // Taken in each round and after the table was built, because bob.mail() in one of the rows
        // has set flags in his options.
        const Snapshot before(bob);
        // Judged first, as a fetch judges the mails of an inbox: no question, no message.
        ReceiveContext context{bob.game, bob.t.files, bob.settings, std::nullopt};
        const MailJudgement judged = judgeMail(context, readReceivedMail(row.mail));
        EXPECT_FALSE(judged.takes);
        EXPECT_TRUE(bob.ui.calls.empty());
        EXPECT_TRUE(Snapshot(bob) == before);
        const ReceiveResult r = bob.receive(row.mail);
        // A fetch shows the judgement's text and Open Mail the result's, so the two must not drift
        // apart.
        EXPECT_EQ(judged.refusal, r.message);
        EXPECT_EQ(r.outcome, ReceiveOutcome::Refused);
        // Exactly one window, the warning: a mail that will be refused must not bring up a
        // question first.
        ASSERT_EQ(bob.ui.calls.size(), 1u);
        // rfind with position 0 can match at the start alone, so this asks whether the text begins
        // with the expected words.
        EXPECT_EQ(bob.ui.calls[0].rfind("warning: " + row.says, 0), 0u) << bob.ui.calls[0];
        EXPECT_EQ(r.message.rfind(row.says, 0), 0u);
        EXPECT_TRUE(r.added.empty());
        EXPECT_TRUE(Snapshot(bob) == before);
    }
}

// Which block of game data refuses a mail, where it stands and what is wrong with it; and the
// note about one passed over.
TEST_F(MailReceiveTest, TheMessageNamesTheDamagedBlockAndHow) {
    ann.t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}});
    bob.t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    bob.game.GamePath = "bob.vrn";
    const std::string good = ann.mail("", "ann@example.org");
    std::string damaged = good;
    damaged.replace(damaged.find("g1f3"), 4, "g1h3");
    // From the opening line of the block to the end of the mail, so the rows can put the bare
    // block wherever they want it.
    const std::string block = good.substr(good.find(GameBlockBegin));
    // Ends before the line that starts with S, so the checksum and the closing line are both gone
    // while the moves are still there.
    const std::string cut = block.substr(0, block.find("\r\nS"));
    // Quotes a text as a reply does: the mark goes before the first line and after every line
    // feed. A text that ends in a line feed therefore leaves one more mark at its end.
    auto quoted = [](const std::string& text) {
        std::string out = "> ";
        for (const char c : text) {
            out += c;
            if (c == '\n') {
                out += "> ";
            }
        }
        return out;
    };
    // The smallest mail with another mail attached: a text part, then a message/rfc822 part with
    // headers of its own. The empty lines matter, since each ends a set of headers; without them
    // the text would be read as headers.
    auto withAttached = [](const std::string& text, const std::string& attached) {
        return "From: ann@example.org\r\nSubject: Club game\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
               "Content-Type: text/plain\r\n\r\n" +
               text +
               "\r\n--b\r\nContent-Type: message/rfc822\r\n\r\n"
               "From: ann@example.org\r\nSubject: Club game\r\n\r\n" +
               attached + "\r\n--b--\r\n";
    };
    struct Row {
        const char* name;
        std::string mail;
        std::string says;
    };
    // The two rows with typed lines quote Bob's own mail below, which holds nothing new. The
    // answer must still name the line that could not be read, not say that the mail is an older
    // one.
    const std::vector<Row> rows = {
        {"the one block", damaged,
         "The game data in the mail is damaged: its checksum does not match what it holds, so it "
         "was changed on its way. Ask the other player to send the mail again. Nothing was "
         "changed."},
        {"a cut block above an older quoted one",
         cut + "\r\n" + quoted(bob.mail("", "bob@example.org")),
         "The game data in the mail (the first of its 2 blocks of game data) is cut short: its end "
         "is missing. Ask the other player to send the mail again. Nothing was changed."},
        {"in an attached mail", withAttached("See the attached mail.", damaged),
         "The game data in the mail (in an attached mail) is damaged: its checksum does not match "
         "what it holds"},
        {"capitals where Varnel writes small letters",
         block.substr(0, block.find("\r\nS") + 3) +
             [&] {
                 std::string rest = block.substr(block.find("\r\nS") + 3);
                 // Covers the 16 characters after the S. toupper leaves the digits 0 to 9 as they
                 // are, so the row needs a checksum with at least one letter in it, which has to
                 // be kept in mind when the moves above are changed.
                 for (std::size_t k = 0; k < 16; ++k) {
                     // The cast is needed because toupper is undefined for a negative char other
                     // than EOF.
                     rest[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[k])));
                 }
                 return rest;
             }(),
         "The game data in the mail is damaged: its hexadecimal digits are written in capitals, "
         "which Varnel never writes, so a program on its way changed them."},
        {"unreadable letters",
         block.substr(0, block.find("V1")) + block.substr(block.find("V1") + 2),
         "The game data in the mail is damaged: its letters and digits do not make Varnel's game "
         "data"},
        {"a newer version",
         std::string(GameBlockBegin) + "\r\nV2\r\nM e2e4\r\n" + GameBlockEnd + "\r\n",
         "The game data in the mail was written by a newer version of Varnel, which this one "
         "cannot read. Nothing was changed."},
        {"a typed line that does not read", "2. Nf5\r\n" + quoted(bob.mail("", "")),
         "The line \"2. Nf5\" of the mail could not be read as moves of this game: 2. Nf5 is not "
         "a legal move here. Nothing was changed."},
        {"a typed line beyond the game", "3. Nf5\r\n" + quoted(bob.mail("", "")),
         "The line \"3. Nf5\" of the mail could not be read as moves of this game: it starts at "
         "move 3, White, but the game has only 2 half-moves. Nothing was changed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bob.ui.calls.clear();
        const ReceiveResult r = bob.receive(row.mail);
        EXPECT_EQ(r.outcome, ReceiveOutcome::Refused);
        EXPECT_EQ(r.message.rfind(row.says, 0), 0u) << r.message;
    }

    // The whole new block above the damaged older one in the quote: read, and the older named.
    const ReceiveResult taken = bob.receive(good + "\r\n" + quoted(cut));
    // Relies on the refusals above having left Bob after e7-e5; just then is g1-f3 the one
    // half-move to add.
    ASSERT_EQ(taken.outcome, ReceiveOutcome::Added) << taken.message;
    EXPECT_EQ(taken.added, std::vector<std::string>{"g1-f3"});
    // A damaged block does not refuse the mail when a whole one continues the game, but it is not
    // passed over in silence: the note names it by its place among the blocks and by its fault.
    EXPECT_EQ(taken.notes, std::vector<std::string>{
                               "Passed over: game data in the mail (the second of its 2 blocks of "
                               "game data, in a quoted part) is cut short: its end is missing; the "
                               "whole game data that continues the game was read."});
    EXPECT_NE(taken.message.find(taken.notes[0]), std::string::npos);
}

// judgeMail is handed no ui, so it cannot ask. The test checks that it also leaves the game as it
// was and still tells how much a mail would bring.
TEST_F(MailReceiveTest, AMailIsJudgedWithoutAskingOrChangingAnything) {
    ann.t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}});
    bob.t.playAll({{"e2", "e4"}});
    bob.game.GamePath = "bob.vrn";
    const Snapshot before(bob);
    ReceiveContext context{bob.game, bob.t.files, bob.settings, std::nullopt};
    const MailJudgement judged =
        judgeMail(context, readReceivedMail(ann.mail("", "ann@example.org")));
    EXPECT_TRUE(judged.takes);
    EXPECT_FALSE(judged.newGame);
    // A count here, not the list of texts that a ReceiveResult has: Ann's three half-moves less
    // the one Bob has played.
    EXPECT_EQ(judged.added, 2u);
    EXPECT_EQ(judged.refusal, "");
    EXPECT_TRUE(bob.ui.calls.empty());
    EXPECT_TRUE(Snapshot(bob) == before);

    // A new game would be made from the mail.
    Player fresh{(temp.folder / "fresh.ini").string()};
    ReceiveContext freshContext{fresh.game, fresh.t.files, fresh.settings, std::nullopt};
    const MailJudgement whole =
        judgeMail(freshContext, readReceivedMail(ann.mail("", "ann@example.org")));
    EXPECT_TRUE(whole.takes);
    EXPECT_TRUE(whole.newGame);
    EXPECT_EQ(whole.added, 3u);
}

TEST_F(MailReceiveTest, SeveralNewHalfMovesAreAskedAbout) {
    ann.t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}});
    bob.t.playAll({{"e2", "e4"}});
    // Cleared so that both outcomes can be seen: a declined mail must leave the mark off, an
    // accepted one must set it.
    bob.game.board.setDirty(false);
    const std::string mail = ann.mail("", "ann@example.org");

    bob.ui.answer = false;
    const Snapshot before(bob);
    ReceiveResult r = bob.receive(mail);
    // Declined is kept apart from Refused: the mail was good, and the player said no.
    EXPECT_EQ(r.outcome, ReceiveOutcome::Declined);
    EXPECT_EQ(bob.ui.calls,
              std::vector<std::string>{"confirm: The mail holds 3 half-moves that this game does "
                                       "not have yet: e7-e5, g1-f3, b8-c6. Add them to the game?"});
    EXPECT_TRUE(Snapshot(bob) == before);

    bob.ui.answer = true;
    bob.ui.calls.clear();
    // The very same mail again. Having said no once must not stop it from being taken later.
    r = bob.receive(mail);
    EXPECT_EQ(r.outcome, ReceiveOutcome::Added);
    EXPECT_EQ(r.added, (std::vector<std::string>{"e7-e5", "g1-f3", "b8-c6"}));
    ASSERT_EQ(bob.ui.calls.size(), 2u);
    EXPECT_EQ(bob.ui.calls[1], "information: Added from the mail: e7-e5, g1-f3, b8-c6.");
    EXPECT_EQ(mailMovesOf(bob.game), mailMovesOf(ann.game));
    EXPECT_TRUE(bob.game.board.dirty());
    EXPECT_TRUE(bob.game.board.position().orientation.isNormal());
    // Bob's first line held e2-e4 alone. The mail's e7-e5 has to complete that line, not begin one
    // of its own, so there are two lines in the end.
    EXPECT_EQ(bob.t.list.lines,
              (std::vector<std::string>{" 1. e2-e4, \te7-e5", " 2. g1-f3, \tb8-c6"}));
}

TEST_F(MailReceiveTest, TheOpenGameKeepsItsOwnTitleOrientationAndOptions) {
    // Bob turned his board, renamed his copy and confirmed his options; Ann's mail, applied
    // once he said that it is this game's all the same, changes none of them.
    bob.t.turn();
    // Differs from the \"Club game\" of Ann's mail on purpose, so the question about another title
    // is bound to come.
    bob.t.game.title = "Bob's copy";
    bob.game.MailOptions.SendMethod = MailMethod::Clipboard;
    bob.game.MailOptions.OutputFile = "mine.txt";
    bob.game.MailOptionsSet = true;
    bob.game.GamePath = "bob.vrn";
    // A copy, made once the options are complete, so the later comparison does not look at the
    // object that the mail might have changed.
    const MailOptions bobsOptions = bob.game.MailOptions;
    ann.t.playAll({{"e2", "e4"}});
    ReceiveContext context{bob.game, bob.t.files, bob.settings, std::nullopt};
    // Without this a block of another title is refused outright. With it the player decides, and
    // the scripted answer is yes.
    context.askAboutOtherTitle = true;
    const ReceiveResult r = receiveMail(context, bob.ui, ann.mail("", "ann@example.org"));
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << r.message;
    ASSERT_FALSE(bob.ui.calls.empty());
    EXPECT_EQ(bob.ui.calls[0],
              "confirm: The game data in the mail is of the game \"Club game\", and this game is "
              "\"Bob's copy\", so it may be another game's mail. Apply its half-moves to this "
              "game anyway?");
    // Bob has no half-move yet, as in the first test, but here the game has a path, a title and
    // options of its own, and it must be continued instead of being made anew.
    EXPECT_FALSE(r.newGame);
    EXPECT_EQ(bob.game.title, "Bob's copy");
    EXPECT_TRUE(bob.game.board.position().orientation.isFlipped());
    EXPECT_EQ(bob.game.MailOptions, bobsOptions);
    // Recorded as e2-e4, as White names it, although the move was carried out on a turned board.
    EXPECT_EQ(bob.game.history.records()[1].Half[0].MoveText, "e2-e4");
    // On his turned board White's pawn stands on the square that is e4 seen from Black.
    EXPECT_TRUE(bob.game.board.position()[*cellOfSquareName("e4", Orientation::flipped())].is(
        Side::White, PieceKind::Pawn));
}

// A mail may arrive while the player is dragging a piece. The position must be whole before the
// new half-moves are applied to it.
TEST_F(MailReceiveTest, APieceInTheHandGoesBackFirst) {
    ann.t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    bob.t.playAll({{"e2", "e4"}});
    glbMouseDown(bob.game.board, cellOfSquareName("d7", Orientation::normal())->index());
    // Makes sure the pawn was really lifted; otherwise the checks after the mail would pass
    // without testing anything.
    ASSERT_TRUE(bob.game.board.hold());
    const ReceiveResult r = bob.receive(ann.mail("", ""));
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added) << r.message;
    EXPECT_FALSE(bob.game.board.hold());
    // Ann's pawn stands on d7, so equal letters mean that Bob's went back there and was not lost
    // or dropped elsewhere.
    EXPECT_EQ(bob.t.letters(), ann.t.letters());
}

TEST_F(MailReceiveTest, ANewGameTakesTheOrientationAskedFor) {
    ann.t.playAll({{"e2", "e4"}});
    // The same mail without this argument turns the board to Black, as the first test shows, so a
    // normal board here is due to the wish alone.
    const ReceiveResult r = bob.receive(ann.mail("", ""), Orientation::normal());
    ASSERT_EQ(r.outcome, ReceiveOutcome::Added);
    EXPECT_TRUE(bob.game.board.position().orientation.isNormal());
    EXPECT_EQ(bob.t.letters(), ann.t.letters());
    // The address given to mail() was empty, so there is no recipient to keep and the options do
    // not count as set, block or no block.
    EXPECT_FALSE(bob.game.MailOptionsSet);
}

TEST_F(MailReceiveTest, AnotherGamesBlockIsNoReplyHoweverWellItsMovesFit) {
    // Bob's "Club game" is 1. e4; Ann plays the same opening in "Club game 2" and "Blitz".
    bob.t.game.title = "Club game";
    bob.t.playAll({{"e2", "e4"}});
    bob.game.GamePath = "bob.vrn";
    bob.game.board.setDirty(false);
    // Plays the same two half-moves whatever the title, so every mail fits Bob's board and brings
    // just e7-e5. What differs between the rows is the title, and one half-move raises no question
    // about their number.
    const auto mailOf = [&](const std::string& title) {
        Player other{(temp.folder / "other.ini").string()};
        other.t.game.title = title;
        other.t.playAll({{"e2", "e4"}, {"e7", "e5"}});
        return other.mail("", "ann@example.org");
    };
    struct Row {
        const char* name;
        std::string title;
        // The window asks; its answer.
        bool asked;
        bool answer;
        ReceiveOutcome outcome;
        std::vector<std::string> calls;
    };
    // The beginning that the refusal and the question have in common; the rows add the two
    // endings.
    const std::string otherGame =
        "The game data in the mail is of the game \"Club game 2\", and this game is \"Club "
        "game\"";
    // The row that is taken has to stay last: it adds e7-e5 to Bob's game, and a mail after it
    // would be refused for holding nothing new. The others show that titles must be equal to the
    // letter: neither a longer title that begins alike nor another case will do.
    const Row rows[] = {
        {"a title that holds the game's",
         "Club game 2",
         false,
         false,
         ReceiveOutcome::Refused,
         {"warning: " + otherGame + ": it is no reply in this game. Nothing was changed."}},
        {"another title",
         "Blitz",
         false,
         false,
         ReceiveOutcome::Refused,
         {"warning: The game data in the mail is of the game \"Blitz\", and this game is \"Club "
          "game\": it is no reply in this game. Nothing was changed."}},
        {"the same title in another case",
         "club game",
         false,
         false,
         ReceiveOutcome::Refused,
         {"warning: The game data in the mail is of the game \"club game\", and this game is "
          "\"Club game\": it is no reply in this game. Nothing was changed."}},
        {"the window asks, and No keeps the game",
         "Club game 2",
         true,
         false,
         ReceiveOutcome::Declined,
         {"confirm: " + otherGame +
          ", so it may be another game's mail. Apply its half-moves to this game anyway?"}},
        {"the title as the game file keeps it: marks of direction and escapes gone",
         "Club\xE2\x80\xAE game\x1B]0;owned\x07\x1B[2J",
         false,
         false,
         ReceiveOutcome::Added,
         {"information: Added from the mail: e7-e5."}},
    };
    // An untitled game has no title to compare, nor has a mail without the block.
    bob.t.game.title = "";
    ReceiveContext untitled{bob.game, bob.t.files, bob.settings, std::nullopt};
    // Judged and not received, so Bob still lacks e7-e5 when the rows begin.
    EXPECT_TRUE(judgeMail(untitled, readReceivedMail(mailOf("Blitz"))).takes);
    bob.t.game.title = "Club game";
    Player plain{(temp.folder / "plain.ini").string()};
    plain.t.game.title = "Blitz";
    plain.t.playAll({{"e2", "e4"}, {"e7", "e5"}});
    ReceiveContext titled{bob.game, bob.t.files, bob.settings, std::nullopt};
    // This game is called \"Blitz\", but without the block its mail does not say so, and no
    // mismatch can be found.
    EXPECT_TRUE(judgeMail(titled, readReceivedMail(plain.mail("", "", false))).takes);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bob.ui.calls.clear();
        bob.ui.answer = row.answer;
        const Snapshot before(bob);
        const std::string mail = mailOf(row.title);
        ReceiveContext context{bob.game, bob.t.files, bob.settings, std::nullopt};
        // A fetch judges without asking, whoever would be asked.
        EXPECT_EQ(judgeMail(context, readReceivedMail(mail)).takes,
                  row.outcome == ReceiveOutcome::Added);
        // Set after the judging, so the judgement above is made without it: a mail that the window
        // would ask about does not count as taken there.
        context.askAboutOtherTitle = row.asked;
        const ReceiveResult r = receiveMail(context, bob.ui, mail);
        EXPECT_EQ(r.outcome, row.outcome);
        EXPECT_EQ(bob.ui.calls, row.calls);
        // Checks both directions at once: refused and declined mails leave the snapshot equal, and
        // the accepted one must make it differ.
        EXPECT_EQ(Snapshot(bob) == before, row.outcome != ReceiveOutcome::Added);
        // The last row's mail is taken, and the game keeps its title.
        EXPECT_EQ(bob.game.title, "Club game");
    }
}

TEST(ReceivedTitle, IsWhatTheGameFileKeepsAndNothingThatMovesTheTerminal) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string title;
    };
    // Tab, CR and LF become a space each and are not trimmed at the end, while quotation marks,
    // marks of direction and escape sequences vanish without one. A control that breaks off a
    // sequence counts as itself, hence \"a b\". Some literals are split because a hexadecimal
    // escape would otherwise swallow a following letter such as b or c as one more digit.
    const Row rows[] = {
        {"plain", "Club game", "Club game"},
        {"quotes and controls", "Club \"game\"\tone\r\n", "Club game one  "},
        {"marks of direction",
         "\xE2\x80\xAE"
         "emag\xE2\x80\xAC \xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
         "emag x"},
        {"a colour", "\x1B[1;31mred\x1B[0m", "red"},
        {"a window title set, ended by BEL and by ST",
         "a\x1B]0;owned\x07"
         "b\x1B]2;x\x1B\\"
         "c",
         "abc"},
        {"a CSI of C1 and another C1 control",
         "a\xC2\x9B"
         "2Jb\xC2\x85"
         "c",
         "abc"},
        {"an escape of its own",
         "a\x1B(Bb\x1B"
         "c",
         "ab"},
        {"an escape cut off at the end", "ab\x1B[3", "ab"},
        {"a CSI broken off by a control",
         "a\x1B[3\x01"
         "b",
         "a b"},
        {"Windows-1252", "Caf\xE9", "Caf\xC3\xA9"},
        {"other scripts stay", "\xD7\xA9\xD7\x97\xD7\x9E\xD7\x98",
         "\xD7\xA9\xD7\x97\xD7\x9E\xD7\x98"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(receivedTitle(row.bytes), row.title);
    }
    // Several prefixes in a row are removed, together with the spaces after them; the next line
    // shows that capitals and small letters make no difference.
    EXPECT_EQ(subjectTitle("Re: AW: Fwd:  Club game"), "Club game");
    EXPECT_EQ(subjectTitle("RE: fw: Club game 2"), "Club game 2");
    // The length is limited to 1024 bytes: 2000 letters come back as the first 1024, without an
    // error.
    EXPECT_EQ(receivedTitle(std::string(2000, 'a')).size(), 1024u);
}

TEST(ReadMailFile, ReadsAtMostOneByteMoreThanAMail) {
    TempSettings temp;
    std::string error;
    // Without a file there is no value, and error holds a sentence that can be shown as it stands,
    // with the path and the system's reason.
    EXPECT_FALSE(readMailFile((temp.folder / "none.eml").string(), error));
    EXPECT_EQ(error, "The mail file \"" + (temp.folder / "none.eml").string() +
                         "\" could not be read: No such file or directory.");
    // A folder exists but cannot be read as a mail, so it has to fail like a missing file and not
    // come back as an empty mail.
    EXPECT_FALSE(readMailFile(temp.folder.string(), error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos);

    writeBytes(temp.folder / "mail.eml", "Your move.\r\n");
    EXPECT_EQ(readMailFile((temp.folder / "mail.eml").string(), error), "Your move.\r\n");
    // Well beyond the limit, so that stopping one byte past it can be told from reading to the
    // end.
    writeBytes(temp.folder / "large.eml", std::string(MaxMailBytes + 70000, 'x'));
    const auto large = readMailFile((temp.folder / "large.eml").string(), error);
    // Stops here if there is no value, because the next lines dereference it.
    ASSERT_TRUE(large);
    // The one extra byte is what tells a mail over the limit from one exactly at it, without
    // reading the rest of a huge file. Cutting at the limit itself would make a truncated mail
    // look like a complete one.
    EXPECT_EQ(large->size(), MaxMailBytes + 1);
    EXPECT_TRUE(readReceivedMail(*large).tooLarge);
}

}  // namespace
}  // namespace varnel
