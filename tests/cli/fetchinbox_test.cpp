// varnel-cli fetch against inboxes that try to slip it the wrong mail or hide the right one: a
// raw IMAP server (tests/support/hostileimapserver.py) answering from an inbox the test writes.
// Each case gives what the tool prints, its exit status and the game file's bytes afterwards.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostileimaptestserver.h"
#include "mail/gameblock.h"
#include "scratchfolder.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using varnel::GameBlockContent;
using varnel::MailMove;
using varnel::clitesting::fileBytes;
using varnel::clitesting::putBytes;
using varnel::clitesting::RunResult;
using varnel::clitesting::runTool;
using varnel::testing::HostileImapServer;
using varnel::testing::ImapTestMail;
using varnel::testing::ImapTestMailbox;

// Both sender and opponent: mails carry this address in From, and SetUp gives it to the game with
// --to, so each mail built below counts as one from the opponent.
const std::string Ann = "ann@example.org";

// Turns two squares into cell numbers counted from a8 as 0, along each rank and then down to h1 as
// 63. For "e2" that is (8 - 2) * 8 + 4 = 52, for "e4" 36. Nothing is checked, so a square must be
// a letter a to h followed by a digit 1 to 8.
MailMove mailMove(const std::string& from, const std::string& to) {
    const auto cell = [](const std::string& square) {
        return (8 - (square[1] - '0')) * 8 + (square[0] - 'a');
    };
    return {cell(from), cell(to), 0};
}

// Must stay the same moves that SetUp plays into club.vrn: a mail's block holds the whole game so
// far, so a reply is these two moves and one more.
const std::vector<MailMove> OpenKingsPawns = {mailMove("e2", "e4"), mailMove("e7", "e5")};

// Works on a copy, so the shared opening stays as it is and two mails can continue it differently,
// one with b1-c3 and one with g1-f3.
std::vector<MailMove> after(const std::vector<MailMove>& moves, const MailMove& next) {
    std::vector<MailMove> out = moves;
    out.push_back(next);
    return out;
}

// A whole message from Ann; a game block of `moves` titled `blockTitle` when there are moves.
std::string mailFromAnn(const std::string& subject, const std::string& date,
                        const std::vector<MailMove>& moves, const std::string& blockTitle,
                        const std::string& messageId) {
    std::string text = "From: " + Ann + "\r\nTo: bob@example.net\r\nSubject: " + subject +
                       "\r\nDate: " + date + "\r\n";
    // An empty `messageId` leaves the header out altogether, which gives a mail that can't be
    // recognised by its Message-ID later.
    if (!messageId.empty()) {
        text += "Message-ID: " + messageId + "\r\n";
    }
    // The first line break here makes the empty line that ends the headers; what follows is the
    // body.
    text += "\r\nYour move.\r\n";
    // Without moves the mail is plain talk about the game: it has the right sender and subject but
    // no game block, and `blockTitle` goes unused.
    if (!moves.empty()) {
        GameBlockContent block;
        block.title = blockTitle;
        block.answerTo = Ann;
        block.moves = moves;
        text += "\r\n" + varnel::gameBlockText(block);
    }
    return text;
}

std::string dayOf(int day) {
    return "Mon, " + std::to_string(day) + " Jan 2024 10:00:00 +0000";
}

// Bob's home: his settings, naming the test server as his inbox, and his game "Club game",
// 1. e4 e5, against Ann.
class FetchInboxTest : public ::testing::Test {
  protected:
    // Builds the game with the tool itself, so the files compared later are ones it wrote. A
    // failed ASSERT here ends SetUp, and GoogleTest then skips the test body.
    void SetUp() override {
        fs::create_directories(m_folder.path() / "work");
        fs::create_directories(m_folder.path() / "home");
        ASSERT_EQ(run({"new", "club.vrn", "--title", "Club game"}).status, 0);
        ASSERT_EQ(
            run({"options", "club.vrn", "--method", "smtp", "--to", Ann, "--data", "on"}).status,
            0);
        ASSERT_EQ(run({"move", "club.vrn", "e2", "e4"}).status, 0);
        ASSERT_EQ(run({"move", "club.vrn", "e7", "e5"}).status, 0);
        // Taken after 1. e4 e5 and before the third move; tests that run several rows write these
        // bytes back to start each from the same position.
        m_before = game();
        // The game as a fetch of 2. Nc3 must leave it.
        putBytes(work() / "expected.vrn", m_before);
        // Played in a copy under another name, so club.vrn still waits for White's second move.
        ASSERT_EQ(run({"move", "expected.vrn", "b1", "c3"}).status, 0);
        // Tests compare the fetched game with these bytes, so a fetched move must leave exactly
        // the file that the same move made by hand leaves.
        m_withNc3 = fileBytes(work() / "expected.vrn");
    }

    fs::path work() const { return m_folder.path() / "work"; }
    fs::path ini() const { return m_folder.path() / "config" / "varnel" / "varnel.ini"; }
    std::string game() const { return fileBytes(work() / "club.vrn"); }

    // Replaces the whole settings file, and with it what an earlier fetch remembered there. The
    // server must already be running, as its port is written in. No txtLogin is set, so fetch runs
    // here without --password-stdin. `more` goes in unchanged after the last [mail] line and has
    // to bring its own section header if it isn't meant for [mail].
    void useServer(const HostileImapServer& server, const std::string& more = "") const {
        putBytes(ini(),
                 "[mail]\ntxtUserAddress=bob@example.net\ntxtServer=127.0.0.1\n"
                 "optImapSecurity= 2\ntxtConnectTimeout=5\ntxtSendTimeout=20\n"
                 "txtImapPort=" +
                     std::to_string(server.port()) + "\n" + more);
    }

    // Writes stdin.txt on each call, even for empty input, so no run reads what was meant for an
    // earlier one.
    RunResult run(const std::vector<std::string>& args, const std::string& input = {}) const {
        const fs::path inputFile = m_folder.path() / "stdin.txt";
        putBytes(inputFile, input);
        return runTool({work(), m_folder.path() / "config", m_folder.path() / "home", inputFile, 0},
                       args);
    }

    varnel::testing::ScratchFolder m_folder;
    std::string m_before;
    std::string m_withNc3;
};

// Every move mailed here is legal in Bob's position, so the moves alone can't tell the games
// apart. The rows show that both the subject and the title in the block have to match: the second
// row has only the subject right, the third only the block.
TEST_F(FetchInboxTest, AnotherGamesMailIsPassedOverHoweverWellItFits) {
    const std::string reply =
        mailFromAnn("Re: Club game", dayOf(1), after(OpenKingsPawns, mailMove("b1", "c3")),
                    "Club game", "<reply@example.org>");
    struct Row {
        const char* name;
        std::vector<ImapTestMail> mails;
        bool applied;
    };
    const Row rows[] = {
        {"a newer mail of a game whose title holds this one's",
         {{5, reply},
          {6, mailFromAnn("Club game 2", dayOf(2), after(OpenKingsPawns, mailMove("g1", "f3")),
                          "Club game 2", "<other@example.org>")}},
         true},
        {"a newer mail under this game's subject with another game's block",
         {{5, reply},
          {6, mailFromAnn("Re: Club game", dayOf(2), after(OpenKingsPawns, mailMove("g1", "f3")),
                          "Blitz", "<blitz@example.org>")}},
         true},
        {"a subject that only begins with the title",
         {{6, mailFromAnn("Re: Club game, the other one", dayOf(2),
                          after(OpenKingsPawns, mailMove("g1", "f3")), "Club game",
                          "<similar@example.org>")}},
         false},
        {"only the other game's mail",
         {{6, mailFromAnn("Club game 2", dayOf(2), after(OpenKingsPawns, mailMove("g1", "f3")),
                          "Club game 2", "<other@example.org>")}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share UIDs and the reply's Message-ID. If the game or the settings of the first row
        // stayed, the second would find its reply already played or already fetched.
        putBytes(work() / "club.vrn", m_before);
        std::error_code ec;
        fs::remove(ini(), ec);
        ImapTestMailbox inbox;
        inbox.mails = row.mails;
        // The empty first argument overrides no answer, so the server replies from `inbox`;
        // AnAnswerTooLongInEveryPartSaysSo passes a scripted one instead.
        HostileImapServer server({}, m_folder.path(), inbox);
        useServer(server);
        const RunResult r = run({"fetch", "club.vrn"});
        if (row.applied) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "received: b1-c3\n");
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(game(), m_withNc3);
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            // rfind with position 0 matches only at the start of the text. The rest is left open
            // because a count of the mails looked at may follow.
            EXPECT_EQ(r.out.rfind("No reply yet.", 0), 0u) << r.out;
            EXPECT_EQ(game(), m_before);
        }
    }
}

// The same check by the other way in: the mail is read from a file, with no server or settings
// involved. Its move b1-c3 would fit, so the refusal rests on the title "Blitz".
TEST_F(FetchInboxTest, ReceiveRefusesAnotherGamesMailNamingBothTitles) {
    putBytes(work() / "blitz.eml",
             mailFromAnn("Re: Club game", dayOf(1), after(OpenKingsPawns, mailMove("b1", "c3")),
                         "Blitz", "<blitz@example.org>"));
    const RunResult r = run({"receive", "club.vrn", "blitz.eml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "refused: The game data in the mail is of the game \"Blitz\", and this game is "
              "\"Club game\": it is no reply in this game. Nothing was changed.\n");
    EXPECT_EQ(game(), m_before);
}

TEST_F(FetchInboxTest, NewerMailsThatDoNotContinueTheGameHideNoReply) {
    const std::string reply =
        mailFromAnn("Re: Club game", dayOf(1), after(OpenKingsPawns, mailMove("b1", "c3")),
                    "Club game", "<reply@example.org>");
    // Gives `count` mails with UIDs from `first` upwards, each with its own Message-ID and no game
    // block: chatter(10, 26) has UIDs 10 to 35.
    const auto chatter = [](std::uint32_t first, std::uint32_t count) {
        std::vector<ImapTestMail> mails;
        for (std::uint32_t uid = first; uid < first + count; ++uid) {
            mails.push_back({uid, mailFromAnn("Re: Club game", dayOf(2), {}, "",
                                              "<chat" + std::to_string(uid) + "@example.org>")});
        }
        return mails;
    };
    struct Row {
        const char* name;
        std::vector<ImapTestMail> mails;
        bool applied;
        std::string out;
    };
    std::vector<ImapTestMail> hidden = chatter(10, 60);
    // Last in the list, but the oldest mail both by UID (5 against 10 to 69) and by date, so a
    // search from the newest end passes all sixty others before reaching it.
    hidden.push_back({5, reply});
    const Row rows[] = {
        {"sixty newer mails about the game without a move", hidden, true, "received: b1-c3\n"},
        {"twenty-six such mails and no reply", chatter(10, 26), false,
         "No reply yet. 26 mails of the opponent about this game were looked at, and none of "
         "them continues it.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putBytes(work() / "club.vrn", m_before);
        ImapTestMailbox inbox;
        inbox.mails = row.mails;
        // The settings need no separate removal here, because useServer writes them anew for each
        // row.
        HostileImapServer server({}, m_folder.path(), inbox);
        useServer(server);
        const RunResult r = run({"fetch", "club.vrn"});
        EXPECT_EQ(r.status, row.applied ? 0 : 1) << r.err;
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(game(), row.applied ? m_withNc3 : m_before);
    }
}

TEST_F(FetchInboxTest, AnInboxOfTensOfThousandsOfMatchesIsSearchedInParts) {
    // 30,000 mails of seven-digit UIDs from Ann about the game: a SEARCH answer of 240 KB,
    // more than libcurl takes of one command's answer; the reply is the newest.
    ImapTestMailbox inbox;
    // The filler takes UIDs 1,000,000 to 1,029,999, and the reply follows directly as 1,030,000.
    inbox.fillerFirst = 1'000'000;
    inbox.fillerCount = 30'000;
    inbox.fillerBytes = mailFromAnn("Re: Club game", dayOf(1), {}, "", "");
    inbox.mails = {{1'030'000, mailFromAnn("Re: Club game", dayOf(2),
                                           after(OpenKingsPawns, mailMove("b1", "c3")), "Club game",
                                           "<reply@example.org>")}};
    HostileImapServer server({}, m_folder.path(), inbox);
    useServer(server);
    const RunResult r = run({"fetch", "club.vrn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "received: b1-c3\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(game(), m_withNc3);
    // Every search asked for far fewer mails than the whole answer holds.
    std::size_t searches = 0;
    // The comparison adds 1 for each line holding the command. Two or more show that the inbox was
    // searched in parts.
    for (const std::string& line : server.commandLines()) {
        searches += line.find("UID SEARCH") != std::string::npos;
    }
    EXPECT_GE(searches, 2u);
}

TEST_F(FetchInboxTest, AnAnswerTooLongInEveryPartSaysSo) {
    std::string uids;
    // Builds the list once, as the body of a single untagged SEARCH line.
    for (std::uint32_t uid = 1'000'000; uid < 1'025'000; ++uid) {
        uids += " " + std::to_string(uid);
    }
    // The server tells an inbox of 25,000 mails and answers every search with all of them.
    ImapTestMailbox inbox;
    inbox.fillerCount = 25'000;
    inbox.fillerBytes = mailFromAnn("Re: Club game", dayOf(1), {}, "", "");
    // This answer is the same whatever range is asked for, so smaller searches never make it
    // shorter. The tool has to give up with an error and not go on dividing.
    HostileImapServer server({{"search", "* SEARCH" + uids + "\r\n{tag} OK done\r\n"}},
                             m_folder.path(), inbox);
    useServer(server);
    const RunResult r = run({"fetch", "club.vrn"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Only the text up to the opening parenthesis is compared; the detail inside it is left open.
    EXPECT_EQ(r.err.rfind("The inbox could not be read: the server's answer when asked to search "
                          "the inbox was too long: the IMAP library takes at most about 300 KB "
                          "of lines in answer to one command (",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(game(), m_before);
}

// IMAP UIDs hold only while the mailbox keeps its UIDVALIDITY; once that changes, a remembered UID
// says nothing about which mail it was. The reply must then be known by something else, and the
// two rows cover having a Message-ID and having none.
TEST_F(FetchInboxTest, ARenumberedInboxBringsNoReplyInTwice) {
    struct Row {
        const char* name;
        std::string messageId;
    };
    const Row rows[] = {
        {"a reply with a Message-ID", "<reply@example.org>"},
        {"a reply without one, known by its game", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putBytes(work() / "club.vrn", m_before);
        std::error_code ec;
        fs::remove(ini(), ec);
        const std::string reply =
            mailFromAnn("Re: Club game", dayOf(1), after(OpenKingsPawns, mailMove("b1", "c3")),
                        "Club game", row.messageId);
        ImapTestMailbox inbox;
        inbox.uidValidity = 77;
        inbox.mails = {{5, reply}};
        HostileImapServer server({}, m_folder.path(), inbox);
        useServer(server);
        RunResult r = run({"fetch", "club.vrn"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(game(), m_withNc3);
        // With the move gone the reply fits the game again, so only the memory of the earlier
        // fetch can keep it out.
        ASSERT_EQ(run({"takeback", "club.vrn"}).status, 0);
        EXPECT_EQ(game(), m_before);
        // The same inbox: the UID is known.
        r = run({"fetch", "club.vrn"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "No reply yet.\n");
        // Renumbered, the reply under another UID: its name is known.
        inbox.uidValidity = 78;
        inbox.mails = {{9, reply}};
        // Changes the inbox of the running server. The port stays the same, so the settings file
        // and what it remembers can stay too; calling useServer again would wipe that memory and
        // defeat the test.
        server.setMailbox(inbox);
        r = run({"fetch", "club.vrn"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "No reply yet.\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(game(), m_before);
    }
}

// Remembering the reply comes before adding it. Otherwise a failed write to the settings would
// leave the move in the game with nothing to stop it from being fetched again after a takeback.
TEST_F(FetchInboxTest, AReplyThatCannotBeRememberedIsNotApplied) {
    const std::string reply =
        mailFromAnn("Re: Club game", dayOf(1), after(OpenKingsPawns, mailMove("b1", "c3")),
                    "Club game", "<reply@example.org>");
    ImapTestMailbox inbox;
    inbox.mails = {{5, reply}};
    struct Row {
        const char* name;
        // More of the settings file, and the most a file the tool writes may have.
        std::string padding;
        rlim_t fileSizeLimit;
        bool readOnlyFolder;
        std::string why;
    };
    // In the first row the file starts just under the limit: the [mail] part has 133 bytes with a
    // five-digit port, the [notes] part 14 besides the x's, so it ends 53 bytes short of 4 MiB and
    // can still be read, but has no room for the record. In the second, the 64 KiB file can't be
    // rewritten under a 16 KiB limit.
    const Row rows[] = {
        {"a settings file that would grow past 4 MiB",
         "[notes]\nlong=" + std::string(4 * 1024 * 1024 - 200, 'x') + "\n", 0, false,
         "would grow larger than 4 MB"},
        {"a disk with no room for the settings file",
         "[notes]\nlong=" + std::string(64 * 1024, 'x') + "\n", 16 * 1024, false, ""},
        {"a settings folder that cannot be written", "", 0, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.readOnlyFolder && geteuid() == 0) {
            // Permissions do not bind the superuser; the rows above fail the write all the
            // same.
            continue;
        }
        putBytes(work() / "club.vrn", m_before);
        HostileImapServer server({}, m_folder.path(), inbox);
        useServer(server, row.padding);
        // Read after useServer, so that it includes the padding, and before the fetch tries to
        // write.
        const std::string settingsBefore = fileBytes(ini());
        const fs::path folder = ini().parent_path();
        if (row.readOnlyFolder) {
            // Without write permission on the folder no file can be created in it or renamed into
            // it, while the settings can still be read.
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        // Calls runTool directly because run() has no way to pass a file size limit. The stdin.txt
        // used is the empty one left by the last run() in SetUp.
        const RunResult r = runTool({work(), m_folder.path() / "config", m_folder.path() / "home",
                                     m_folder.path() / "stdin.txt", row.fileSizeLimit},
                                    {"fetch", "club.vrn"});
        // Gives the owner full access again, without which files in the folder could not be
        // deleted.
        fs::permissions(folder, fs::perms::owner_all);
        // A reply that was found but can't be recorded ends with 2, unlike the 1 of a fetch that
        // finds no reply.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("varnel-cli fetch: The reply was not added: it could not be "
                              "remembered as fetched in the settings (",
                              0),
                  0u)
            << r.err;
        // An empty `why` is found in any text, so this line tests only the first row; the others
        // leave the system's reason open.
        EXPECT_NE(r.err.find(row.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Nothing was changed.\n"), std::string::npos) << r.err;
        EXPECT_EQ(game(), m_before);
        EXPECT_EQ(fileBytes(ini()), settingsBefore);
        // Nor was it flagged read.
        for (const std::string& line : server.commandLines()) {
            // STORE is the IMAP command that sets flags. A mail flagged read here would look dealt
            // with although its move was never added.
            EXPECT_EQ(line.find("STORE"), std::string::npos) << line;
        }
    }
}

}  // namespace
