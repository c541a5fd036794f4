// Two homes playing a whole game through mails alone with the built varnel-cli: each moves,
// sends, and receives the other's mail, never typing a move of the opponent. Carried by a real
// SMTP server that keeps every mail, by the output file, and by replies a mail program wrote;
// then the mails that must be refused, each leaving the game file byte for byte.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "needs.h"
#include "smtptestserver.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using varnel::clitesting::fileBytes;
using varnel::clitesting::putBytes;
using varnel::clitesting::RunResult;
using varnel::clitesting::runTool;
using varnel::testing::SmtpServerOptions;
using varnel::testing::SmtpTestServer;

const fs::path DataDir = VARNEL_TEST_DATA_DIR;

// One half-move as the tool takes it on the command line: two squares and, for a pawn reaching the
// last rank, the piece it becomes. The tool answers with the squares joined by a dash, so from
// "e2" and to "e4" are told as "e2-e4".
struct Ply {
    std::string from;
    std::string to;
    std::string promote;  // Q, R, B, N, or empty
};

// Splits the text at spaces and cuts each word by position: "g7h8N" becomes g7, h8 and N, while
// "e2e4" leaves promote empty, since substr(4) on a word of exactly four letters gives an empty
// string. A word shorter than four letters would make that substr throw. Where a game is written
// as several literals, each but the last must end in a space, or two half-moves would run together
// into one word.
std::vector<Ply> pliesOf(const std::string& text) {
    std::vector<Ply> plies;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        // The last word has no space behind it; find then gives npos, and the minimum turns that
        // into the end of the text.
        const std::size_t end = std::min(text.find(' ', i), text.size());
        // Nothing is left between i and end when the text closes with spaces, so no empty
        // half-move is added.
        if (end > i) {
            const std::string word = text.substr(i, end - i);  // e2e4 or g7h8N
            plies.push_back({word.substr(0, 2), word.substr(2, 2), word.substr(4)});
        }
        i = end;
    }
    return plies;
}

// Eighty half-moves: a Spanish game with both castlings, exchanges and a queen that ends it.
const std::vector<Ply> LongGame = pliesOf(
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 "
    "b3c2 c7c5 d2d4 d8c7 b1d2 c5d4 c3d4 a5c6 d2b3 a6a5 c1e3 a5a4 b3d2 c8d7 a1c1 c7b7 d2f1 e5d4 "
    "f3d4 c6d4 e3d4 f8e8 f1e3 e7f8 c2d3 b5b4 d1d2 h7h6 e3f5 d7f5 e4f5 e8e1 c1e1 a8e8 e1e8 f6e8 "
    "d2e3 e8f6 d4f6 g7f6 d3e4 b7b6 e4d5 b6c5 e3e4 c5c1 g1h2 c1f4 g2g3 f4f2 h2h1 f2f1 e4e8 g8g7 "
    "e8f8 g7f8 d5f7 f8f7 a2a3 b4a3 b2a3 f1f3");

// Under-promotions of both colours and an en passant on the way.
const std::vector<Ply> PromotionGame = pliesOf(
    "h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 e7e6 g7h8N d7d5 h8g6 d5d4 e2e4 d4e3 a2a3 e3f2 b2b3 "
    "f2g1R c2c3");

// How a mail gets from one home to the other. Smtp reads back what the test server stored,
// OutputFile hands over the very file the sender's tool wrote, and QuotedReply wraps that file in
// a reply that quotes the mail before it. The tool itself knows no difference between the last
// two: both use its file method.
enum class Carrier { Smtp, OutputFile, QuotedReply };

// Keeps two separate homes under one temporary folder and passes mails between them. playByMail
// plays a list of half-moves, with expectSent carrying each mail, and expectSameGame then compares
// what the two sides hold. With the file carriers m_lastMail tells where the mail to be received
// lies; with SMTP it is the newest one in the mailbox folder.
class TwoHomesTest : public ::testing::Test {
  protected:
    // A player's own folders. Since work, config and home differ for each player, a half-move can
    // reach the other side only through a mail.
    struct Home {
        std::string name;
        std::string address;
        fs::path work;
        fs::path config;
        fs::path home;
        // Commands are given only the file name of this path, because the tool is run inside the
        // work folder.
        fs::path game() const { return work / (name + ".vrn"); }
        fs::path ini() const { return config / "varnel" / "varnel.ini"; }
    };

    void SetUp() override {
        // mkdtemp overwrites the six X letters in place, so the pattern has to be a string that
        // can be written to. m_root is set only after it succeeded.
        std::string pattern = (fs::temp_directory_path() / "varnel-receive-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        // Ann and Bob are built with empty paths; they get their real ones here, so no command may
        // run before this loop.
        for (Home* h : {&ann, &bob}) {
            h->work = m_root / h->name / "work";
            h->config = m_root / h->name / "config";
            h->home = m_root / h->name / "home";
            fs::create_directories(h->work);
            fs::create_directories(h->home);
        }
        fs::create_directories(mailbox());
    }

    void TearDown() override {
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not turn a passed test into a failed one.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path mailbox() const { return m_root / "mailbox"; }

    RunResult run(const Home& h, const std::vector<std::string>& args,
                  const std::string& input = {}) {
        // Both homes share this one input file, and it is written anew for each run. An empty
        // input therefore gives the tool an empty standard input and not what an earlier run left
        // there.
        const fs::path inputFile = m_root / "stdin.txt";
        putBytes(inputFile, input);
        return runTool({h.work, h.config, h.home, inputFile, 0}, args);
    }

    // The account of a home and its defaults for a game made from a mail.
    void writeSettings(const Home& h, const std::optional<SmtpTestServer>& server, bool data) {
        std::string ini = "[mail]\ntxtUserName=" + h.name + "\ntxtUserAddress=" + h.address + "\n";
        // Without a server the [mail] section holds just the name and the address, which is enough
        // for the file method. With one, the port is the one the server really got, and
        // optSecurity 2 means no encryption.
        if (server) {
            ini += "txtServer=127.0.0.1\ntxtDomain=example.org\ntxtPort=" + server->portText() +
                   "\noptSecurity= 2\ntxtConnectTimeout=5\ntxtSendTimeout=20\n";
        }
        // These defaults matter for Bob, whose game is made by receiving: its mail parts come from
        // here. Ann's game is made with "new" and gets its parts set by the options command.
        ini += "[default]\nchkMoveList= 1\nchkCharBoard= 1\nchkData=" +
               std::string(data ? " 1" : " 0") + "\n";
        putBytes(h.ini(), ini);
    }

    // The newest mail the server kept.
    fs::path newestMail() const {
        fs::path newest;
        for (const auto& entry : fs::directory_iterator(mailbox())) {
            if (entry.path().extension() == ".eml" && entry.path() > newest) {
                newest = entry.path();
            }
        }
        return newest;
    }

    // The path is relative to the sender's work folder and h is the one who gets the mail: Ann's
    // mails to Bob land in ann/to-bob-from-me.txt under the root, beside her work folder.
    std::string mailFileOf(const Home& h) const { return "../to-" + h.name + "-from-me.txt"; }

    // Sends the mover's game and, for the file carriers, leaves the path of the mail to be
    // received in m_lastMail. ply counts from 0, the trace from 1. A failed ASSERT here ends only
    // this function, so the caller has to look at HasFatalFailure itself.
    void expectSent(const Home& from, const Home& to, Carrier carrier, std::size_t ply) {
        SCOPED_TRACE(from.name + " sends half-move " + std::to_string(ply + 1));
        const RunResult sent = run(from, {"send", from.game().filename().string()});
        ASSERT_EQ(sent.status, 0) << sent.out << sent.err;
        if (carrier == Carrier::Smtp) {
            EXPECT_EQ(sent.out, "Mail Sent Successfully\n");
            return;
        }
        // Only SMTP reports success on standard output; the file method stays silent.
        EXPECT_EQ(sent.out, "");
        // At ply 0 there is no earlier mail to answer, so the first mail travels as the plain
        // output file even with this carrier.
        if (carrier == Carrier::QuotedReply && ply > 0) {
            // The mail program answers the mail it got last, quoting it below the new text.
            const fs::path reply = m_root / ("reply-" + std::to_string(ply) + ".eml");
            // The script gets the previous mail and the text the tool has just written, and builds
            // the reply from both. Its path is joined to the data folder by the compiler, so the
            // macro has to be a string literal.
            ASSERT_EQ(varnel::testing::runQuietly(
                          {"/usr/bin/python3", VARNEL_TEST_DATA_DIR "/../support/mailreply.py",
                           "--previous", m_lastMail.string(), "--varnel-file",
                           (from.work / mailFileOf(to)).string(), "--out", reply.string(), "--from",
                           from.address, "--to", to.address}),
                      0);
            // The reply becomes the mail the next one quotes, so the quotation grows one level
            // deeper with each half-move.
            m_lastMail = reply;
        } else {
            m_lastMail = from.work / mailFileOf(to);
        }
    }

    // Plays the half-moves by mail: White (Ann) and Black (Bob) in turn, each receiving the
    // other's mail before moving.
    void playByMail(Carrier carrier, const std::vector<Ply>& plies, bool data) {
        // The server exists only for the SMTP carrier and runs until this function returns. The
        // mails it stored stay in the mailbox folder, so tests can still read them afterwards.
        std::optional<SmtpTestServer> server;
        if (carrier == Carrier::Smtp) {
            SmtpServerOptions options;
            options.storeFolder = mailbox().string();
            server.emplace(options, m_root);
        }
        writeSettings(ann, server, data);
        writeSettings(bob, server, data);
        // Only Ann creates a game. Bob's file must not exist yet, as his first receive is meant to
        // make it.
        ASSERT_EQ(run(ann, {"new", "ann.vrn", "--title", "Club game"}).status, 0);
        const std::string dataWord = data ? "on" : "off";
        // Sets the mail parts and the way of sending for one side. An ASSERT inside a lambda
        // leaves only the lambda, not the function around it.
        auto setOptions = [&](const Home& h, const Home& to) {
            std::vector<std::string> args = {"options",    h.game().filename().string(),
                                             "--movelist", "on",
                                             "--board",    "on",
                                             "--data",     dataWord};
            if (carrier == Carrier::Smtp) {
                args.insert(args.end(), {"--method", "smtp", "--to", to.address});
            } else {
                args.insert(args.end(), {"--method", "file", "--output", mailFileOf(to)});
            }
            const RunResult r = run(h, args);
            ASSERT_EQ(r.status, 0) << r.err;
        };
        setOptions(ann, bob);

        for (std::size_t i = 0; i < plies.size(); ++i) {
            // Even indexes are White's half-moves, so Ann moves at 0, 2, 4 and Bob at 1, 3, 5.
            const Home& mover = i % 2 == 0 ? ann : bob;
            const Home& other = i % 2 == 0 ? bob : ann;
            const Ply& p = plies[i];
            SCOPED_TRACE("half-move " + std::to_string(i + 1) + " " + p.from + p.to + p.promote);
            // The games are the move rules' own, not chess's: held to them alone.
            std::vector<std::string> move = {"move", mover.game().filename().string(), p.from, p.to,
                                             "--any"};
            if (!p.promote.empty()) {
                move.insert(move.end(), {"--promote", p.promote});
            }
            const RunResult moved = run(mover, move);
            // The tool confirms the squares only; a promotion piece does not appear in this line,
            // so g7h8N is still answered with "accepted: g7-h8".
            ASSERT_EQ(moved.out, "accepted: " + p.from + "-" + p.to + "\n") << moved.err;
            expectSent(mover, other, carrier, i);
            // A fatal failure in expectSent returned from that function alone. Going on would
            // receive a stale mail and bury the real cause under later failures.
            if (HasFatalFailure()) {
                return;
            }
            const fs::path mail = carrier == Carrier::Smtp ? newestMail() : m_lastMail;
            // This has to be asked before the receive, which creates the file. It is true just
            // once, when Bob gets the first mail.
            const bool first = !fs::exists(other.game());
            const RunResult got =
                run(other, {"receive", other.game().filename().string(), mail.string()});
            ASSERT_EQ(got.status, 0) << got.out << got.err;
            // The mail carries the whole game so far, yet exactly one half-move may be reported:
            // the one the receiver does not have.
            EXPECT_EQ(got.out, "received: " + p.from + "-" + p.to + "\n");
            EXPECT_EQ(got.err, "");
            if (first) {
                // Bob's game was made from Ann's first mail; it mails back as his own
                // defaults say, to the address her mail gave, or into his file.
                EXPECT_NE(fileBytes(bob.game()).find("\"" + ann.address + "\""), std::string::npos);
                // Bob's defaults name no output file, so a file carrier needs his options set
                // before he sends at i = 1. With SMTP his game is left just as the receive made
                // it, which proves that it can answer without any setting typed by him.
                if (carrier != Carrier::Smtp) {
                    setOptions(bob, ann);
                }
            }
        }
        if (server) {
            // One message for each half-move: a mail sent twice or lost would change the count.
            EXPECT_EQ(server->events("message").size(), plies.size());
        }
    }

    // The move list and picture of a game, as the tool shows them (always from White's side).
    std::string shown(const Home& h) {
        const RunResult r = run(h, {"show", h.game().filename().string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // The orientation line of a game file.
    static std::string orientationOf(const std::string& file) {
        std::size_t at = 0;
        for (int line = 0; line < 2; ++line) {
            at = file.find("\r\n", at) + 2;
        }
        return file.substr(at, file.find("\r\n", at) - at);
    }

    void expectSameGame(std::size_t halfMoves) {
        const std::string annShows = shown(ann);
        EXPECT_EQ(annShows, shown(bob));
        // Rounds up, as White's half-move opens a new number: 80 half-moves end at move 40, and 19
        // end at move 10 with White's half alone. The list must show that number and not the next
        // one.
        const std::size_t lastNumber = (halfMoves + 1) / 2;
        EXPECT_NE(annShows.find(" " + std::to_string(lastNumber) + ". "), std::string::npos);
        EXPECT_EQ(annShows.find(" " + std::to_string(lastNumber + 1) + ". "), std::string::npos);
        // The game Ann created is seen from White's side, and the one made from her mail is turned
        // for Black.
        EXPECT_EQ(orientationOf(fileBytes(ann.game())), "0");
        EXPECT_EQ(orientationOf(fileBytes(bob.game())), "1");
        // Bob never typed the title, so it can only have come to him with the mails.
        EXPECT_NE(fileBytes(bob.game()).find("\"Club game\""), std::string::npos);
    }

    fs::path m_root;
    // Set by expectSent for the file carriers only. It is both the mail to receive now and the one
    // the next reply quotes.
    fs::path m_lastMail;
    Home ann{"ann", "ann@example.org", {}, {}, {}};
    Home bob{"bob", "bob@example.org", {}, {}, {}};
};

TEST_F(TwoHomesTest, AWholeGameBySmtp) {
    REQUIRE_SMTP_SERVER();
    playByMail(Carrier::Smtp, LongGame, true);
    expectSameGame(LongGame.size());
    // Half-moves 79 and 80 are b2a3 and f1f3, so they stand together as move 40. The expected text
    // goes straight from them to the heading of the picture, so the list must end there with one
    // blank line before the board.
    EXPECT_EQ(shown(ann).substr(shown(ann).find(" 40. ")),
              " 40. b2-a3, \tf1-f3\r\n\r\n" + shown(ann).substr(shown(ann).find("     a b")));
}

TEST_F(TwoHomesTest, ByTheOutputFile) {
    // The first 24 half-moves, up to Black's twelfth move, keep the run short. No server is needed
    // here.
    const std::vector<Ply> plies(LongGame.begin(), LongGame.begin() + 24);
    playByMail(Carrier::OutputFile, plies, true);
    expectSameGame(plies.size());
}

TEST_F(TwoHomesTest, WithTheMoveListAlone) {
    REQUIRE_SMTP_SERVER();
    const std::vector<Ply> plies(LongGame.begin(), LongGame.begin() + 30);
    // With data off, the receiver has to work out the new half-move from the move list alone.
    playByMail(Carrier::Smtp, plies, false);
    expectSameGame(plies.size());
    // Makes sure the test proved what it claims: had the last mail held the data block, the list
    // might never have been used.
    EXPECT_EQ(fileBytes(newestMail()).find("VARNEL-GAME"), std::string::npos);
}

TEST_F(TwoHomesTest, UnderPromotionsTravelWithTheBlock) {
    REQUIRE_SMTP_SERVER();
    playByMail(Carrier::Smtp, PromotionGame, true);
    expectSameGame(PromotionGame.size());
    // Each side's promotion is looked up in the other side's file, where nobody typed it. The
    // record names the pawn, the piece it took, the piece it became and the squares, with capitals
    // for White: on g7-h8 White's pawn takes a rook and becomes a knight. On f2-g1 Black's pawn
    // takes a knight and becomes a rook.
    EXPECT_NE(fileBytes(bob.game()).find("\"P\",\"r\",\"N\",\"g7-h8\""), std::string::npos);
    EXPECT_NE(fileBytes(ann.game()).find("\"p\",\"N\",\"r\",\"f2-g1\""), std::string::npos);
}

TEST_F(TwoHomesTest, RepliesAMailProgramQuotedAndEncoded) {
    const std::vector<Ply> plies(LongGame.begin(), LongGame.begin() + 12);
    playByMail(Carrier::QuotedReply, plies, true);
    expectSameGame(plies.size());
    // The last reply is quoted-printable with LF line ends and quotes all the older mails.
    const std::string last = fileBytes(m_lastMail);
    EXPECT_NE(last.find("Content-Transfer-Encoding: quoted-printable\n"), std::string::npos);
    // The tool writes CRLF, so a mail without any carriage return shows that the text really was
    // changed on its way and was still understood.
    EXPECT_EQ(last.find('\r'), std::string::npos);
    // Twelve half-moves make eleven replies, each quoting the one before. Old game blocks thus
    // stand quoted below the new one, and the receives above had to take the right one.
    EXPECT_NE(last.find("> > > > VARNEL-GAME-BEGIN"), std::string::npos);
    EXPECT_NE(last.find("=09"), std::string::npos);  // the move list's tab at a line end
}

class ReceiveCommandTest : public TwoHomesTest {
  protected:
    // Ann's game of three half-moves and its mail, in the output file; Bob's copy of the first
    // two, saved.
    void SetUp() override {
        // The folders have to exist first, since everything below writes into them.
        TwoHomesTest::SetUp();
        writeSettings(ann, std::nullopt, true);
        writeSettings(bob, std::nullopt, true);
        ASSERT_EQ(run(ann, {"new", "ann.vrn", "--title", "Club game"}).status, 0);
        ASSERT_EQ(run(ann, {"options", "ann.vrn", "--method", "file", "--output", "../mail.txt",
                            "--data", "on", "--movelist", "on"})
                      .status,
                  0);
        ASSERT_EQ(run(ann, {"move", "ann.vrn", "e2", "e4"}).status, 0);
        ASSERT_EQ(run(ann, {"send", "ann.vrn"}).status, 0);
        // Read at once, because the later send writes its mail over the same file.
        m_first = fileBytes(m_root / "ann" / "mail.txt");
        ASSERT_EQ(run(bob, {"receive", "bob.vrn", "../../ann/mail.txt"}).status, 0);
        ASSERT_EQ(run(bob, {"move", "bob.vrn", "e7", "e5"}).status, 0);
        // Ann types Bob's reply herself here, so no mail of his is needed to bring both games to
        // the same position.
        ASSERT_EQ(run(ann, {"move", "ann.vrn", "e7", "e5"}).status, 0);
        ASSERT_EQ(run(ann, {"move", "ann.vrn", "g1", "f3"}).status, 0);
        ASSERT_EQ(run(ann, {"send", "ann.vrn"}).status, 0);
        m_third = fileBytes(m_root / "ann" / "mail.txt");
    }

    std::string m_first;
    std::string m_third;
};

TEST_F(ReceiveCommandTest, RefusalsLeaveTheFileByteForByte) {
    std::string damaged = m_third;
    // The move list writes the move as g1-f3 with a dash, so this search finds the one in the data
    // block. A knight may go to h3 just as well, so only the checksum can tell that the block was
    // changed.
    damaged.replace(damaged.find("g1f3"), 4, "g1h3");
    std::string large = m_third;
    // One byte over the limit of 10 MB. The padding follows a mail that is good in itself, so its
    // size is the only reason to refuse it.
    large.resize(10 * 1024 * 1024 + 1, ' ');
    ASSERT_EQ(run(bob, {"options", "bob.vrn", "--method", "file", "--output", "../own-mail.txt",
                        "--data", "on"})
                  .status,
              0);
    // Bob's own mail holds the same two half-moves as his game, so receiving it can add nothing.
    ASSERT_EQ(run(bob, {"send", "bob.vrn"}).status, 0);
    const std::string own = fileBytes(m_root / "bob" / "own-mail.txt");

    struct Row {
        const char* name;
        std::string mail;
        std::string says;
    };
    const std::vector<Row> rows = {
        {"a mail of another game", "\" 1. d2-d4, \td7-d5\r\n\"\r\n",
         "refused: The mail does not continue this game: at move 1, White the game has e2-e4 "
         "and the mail has d2-d4. Nothing was changed.\n"},
        {"an older mail", m_first,
         "refused: The mail holds no half-move that this game does not have already: it is an "
         "older mail, or your own. Nothing was changed.\n"},
        {"one's own mail", own,
         "refused: The mail holds no half-move that this game does not have already: it is an "
         "older mail, or your own. Nothing was changed.\n"},
        {"a damaged block", damaged,
         "refused: The game data in the mail is damaged: its checksum does not match what it "
         "holds, so it was changed on its way. Ask the other player to send the mail again. "
         "Nothing was changed.\n"},
        {"no game", "Dear Bob,\r\nI need a day to think.\r\n",
         "refused: No game was found in the mail: it holds neither the game data of Varnel nor "
         "a move list. Nothing was changed.\n"},
        {"too large", large,
         "refused: The mail is larger than 10 MB, and Varnel reads no mail that large. Nothing "
         "was changed.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Read inside the loop, after the options and the send above, so the comparison covers the
        // receive alone.
        const std::string before = fileBytes(bob.game());
        putBytes(m_root / "incoming.eml", row.mail);
        const RunResult r = run(bob, {"receive", "bob.vrn", (m_root / "incoming.eml").string()});
        // A refused mail gives status 1 and is explained on standard output, with the error stream
        // empty. Bad arguments or unreadable files give 2 and speak on the error stream, as
        // BadInput expects.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, row.says);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(fileBytes(bob.game()), before);
    }
}

TEST_F(ReceiveCommandTest, ReadsStandardInputAndTellsEachHalfMove) {
    const RunResult r = run(bob, {"receive", "bob.vrn", "-"}, m_third);
    EXPECT_EQ(r.status, 0) << r.err;
    // The mail has three half-moves, but the two Bob already has are not told again.
    EXPECT_EQ(r.out, "received: g1-f3\n");
    const RunResult again = run(bob, {"receive", "bob.vrn", "-"}, m_third);
    // The same mail is now refused as holding nothing new, which shows that the first receive
    // saved the game.
    EXPECT_EQ(again.status, 1);
}

TEST_F(ReceiveCommandTest, ANewFileTakesTheOrientationAskedFor) {
    // Carol has no game and no settings file, so the tool can use only what the mail and the
    // command line give it.
    const Home carol{"carol", "carol@example.org", m_root / "carol", m_root / "carol-config",
                     m_root / "carol-home"};
    fs::create_directories(carol.work);
    fs::create_directories(carol.home);
    RunResult r =
        run(carol, {"receive", "carol.vrn", (m_root / "ann" / "mail.txt").string(), "--normal"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "received: e2-e4\nreceived: e7-e5\nreceived: g1-f3\n");
    // A game made from this mail is turned for Black unless told otherwise, as Bob's is; --normal
    // overrides that.
    EXPECT_EQ(orientationOf(fileBytes(carol.game())), "0");
    // Made without the user's defaults (carol has no settings): no parts, and the address.
    EXPECT_NE(fileBytes(carol.game()).find("0,\"ann@example.org\",\"\",0,\"\",0,0,0"),
              std::string::npos);

    // A refused mail makes no file.
    putBytes(m_root / "nothing.txt", "no game\n");
    r = run(carol, {"receive", "new.vrn", (m_root / "nothing.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(carol.work / "new.vrn"));
}

TEST_F(ReceiveCommandTest, BadInput) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string errHas;
    };
    const std::vector<Row> rows = {
        {"no mail named", {"receive", "bob.vrn"}, "usage: varnel-cli receive"},
        {"a mail file that does not exist",
         {"receive", "bob.vrn", "none.eml"},
         "The mail file \"none.eml\" could not be read: No such file or directory."},
        {"both orientations", {"receive", "x.vrn", "-", "--flipped", "--normal"}, "cannot both"},
        {"an orientation for a game that exists",
         {"receive", "bob.vrn", "../../ann/mail.txt", "--flipped"},
         "bob.vrn exists already"},
        {"a game file that is none", {"receive", "junk.vrn", "../../ann/mail.txt"}, "junk.vrn"},
    };
    // The file exists but is no game, so receive may neither read it as one nor treat the name as
    // free for a new game.
    putBytes(bob.work / "junk.vrn", "nothing of a game\r\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Bob's game is checked even for the rows that name another file.
        const std::string before = fileBytes(bob.game());
        const RunResult r = run(bob, row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(row.errHas), std::string::npos) << r.err;
        EXPECT_EQ(fileBytes(bob.game()), before);
    }
}

TEST_F(ReceiveCommandTest, OptionsAreSetAsTheWindowSetsThem) {
    // Bob's game came from a mail: to Ann by SMTP, with his defaults' parts.
    RunResult r = run(bob, {"options", "bob.vrn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "options: smtp, to \"ann@example.org\", output \"\", move list on, board on, "
              "data on\n");
    // Only the settings named here change: the move list and the data block stay on, as the
    // printed line shows.
    r = run(bob, {"options", "bob.vrn", "--method", "file", "--output", "../reply.txt", "--board",
                  "off", "--to", "ann@chess.example.org"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "options: file, to \"ann@chess.example.org\", output \"../reply.txt\", move "
              "list on, board off, data on\n");
    // The stored record in the same order: 2 for the file method, the address, the output file,
    // two fields the command does not print, then move list 1, board 0 and data 1.
    EXPECT_NE(
        fileBytes(bob.game()).find("2,\"ann@chess.example.org\",\"../reply.txt\",0,\"\",1,0,1"),
        std::string::npos);
    // The output file typed here counts as confirmed: send writes it without asking.
    r = run(bob, {"send", "bob.vrn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(m_root / "bob" / "reply.txt"));

    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string errHas;
    };
    // Address and output file are stored between double quotes on one line of the game file, so a
    // quote or line break inside them would break the record. The program to start cannot be set
    // from the command line at all.
    const std::vector<Row> rows = {
        {"an unknown method", {"options", "bob.vrn", "--method", "pigeon"}, "smtp, clipboard"},
        {"a box neither on nor off", {"options", "bob.vrn", "--data", "yes"}, "on or off"},
        {"a double quote", {"options", "bob.vrn", "--to", "a\"b@c"}, "double quote"},
        {"a line break", {"options", "bob.vrn", "--output", "a\nb"}, "one line"},
        {"a program to start", {"options", "bob.vrn", "--app", "mailer"}, "unknown option"},
        {"no game file", {"options", "none.vrn"}, "none.vrn"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = fileBytes(bob.game());
        r = run(bob, row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(row.errHas), std::string::npos) << r.err;
        EXPECT_EQ(fileBytes(bob.game()), before);
    }
}

}  // namespace
