// Fetch Reply below the windows, against a real inbox: Debian's Dovecot, fed through Debian's
// Postfix, both started by the test in a scratch folder. Anna plays against Bob; Bob's replies
// (and mails that only look like them) are handed to Postfix as whole messages, so that the test
// decides their subjects, senders and dates. Which mail is applied, which ones are left alone,
// and that no reply is ever applied twice.
//
// Postfix's master runs only as root: not as root these tests are skipped with that reason,
// except where CI is set, where that is a failure.
#include "app/fetchreply.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/gamemoves.h"
#include "app/handledmails.h"
#include "app/unsavedreplies.h"
#include "mail/gameblock.h"
#include "postfixtestserver.h"
#include "record/replay.h"
#include "recordfixture.h"
#include "scratchfolder.h"
#include "servernamed.h"

namespace varnel {
namespace {

using testing::Drag;
using testing::MailUser;
using testing::PostfixOptions;
using testing::PostfixTestServer;
using testing::TestCertificate;
using testing::TestGame;

using Clock = std::chrono::steady_clock;
using Calls = std::vector<std::string>;

// Anna's password holds a space and Bob's an apostrophe, so a login passes only if such characters
// reach the server unchanged.
const MailUser Anna{"anna", "s3cret pass", "anna@example.org"};
const MailUser Bob{"bob", "b0b's pass", "bob@example.net"};
const MailUser Carl{"carl", "carl pass", "carl@example.com"};

// Records what the command asks of the windows and answers as the test says.
class ScriptedFetchUi : public FetchReplyUi {
  public:
    // An empty optional stands for a user who gave no password; the fetch then ends as NotReady.
    std::optional<std::string> passwordAnswer = Anna.password;
    bool confirmAnswer = true;
    bool loginInClearAnswer = true;

    void showInformation(const std::string& text) override { record("information: " + text); }
    void showWarning(const std::string& text) override { record("warning: " + text); }
    void setBusyPointer(bool on) override { record(on ? "busy on" : "busy off"); }
    bool confirm(const std::string& question) override {
        record("confirm: " + question);
        return confirmAnswer;
    }
    std::optional<std::string> password(const MailAccount& account) override {
        record("password for " + account.Login + " on " + account.Server);
        return passwordAnswer;
    }
    bool allowLoginInClear(const MailAccount& account) override {
        record("login in clear for " + account.Login);
        return loginInClearAnswer;
    }
    MailResult runWithProgress(const std::function<MailResult(MailProgress&)>& task) override {
        record("progress window");
        struct Quiet : MailProgress {
            void step(MailStep) override {}
            bool cancelled() const override { return false; }
        } progress;
        MailResult result;
        std::thread worker([&] { result = task(progress); });
        worker.join();
        return result;
    }

    // Returns a copy made under the lock, so that a caller can walk through the list without
    // holding the mutex. messages() relies on this.
    Calls calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The messages shown, without the rest.
    Calls messages() const {
        Calls out;
        for (const std::string& call : calls()) {
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // Busy pointer, password, clear login and progress entries drop out.
            if (call.rfind("information: ", 0) == 0 || call.rfind("warning: ", 0) == 0 ||
                call.rfind("confirm: ", 0) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

  private:
    // Every entry goes through here. The lock keeps the list whole should a call come from the
    // thread that runWithProgress starts.
    void record(const std::string& call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    mutable std::mutex m_mutex;
    Calls m_calls;
};

// A half-move named by its squares, as a mail carries it.
MailMove mailMove(const std::string& from, const std::string& to) {
    // Cells count row by row from a8 = 0 to h1 = 63. For e2 that is (8 - 2) * 8 + 4 = 52, for e4
    // (8 - 4) * 8 + 4 = 36. The square must be a lower case letter and a digit, as nothing checks
    // the range.
    const auto cell = [](const std::string& square) {
        return (8 - (square[1] - '0')) * 8 + (square[0] - 'a');
    };
    return {cell(from), cell(to), 0};
}

// A whole message from `from`, its body a note and the game block of `moves`.
std::string reply(const MailUser& from, const std::string& subject, const std::string& date,
                  const std::vector<MailMove>& moves, const std::string& title = "Club game") {
    // Counts through the whole run of the program, so that two replies with the same sender,
    // subject and date still have different Message-IDs.
    static int count = 0;
    GameBlockContent block;
    block.title = title;
    block.answerTo = from.address;
    block.moves = moves;
    // The empty line after Message-ID ends the headers. The game block follows an ordinary
    // sentence, so the fetch has to find it inside the body.
    return "From: " + from.address + "\r\nTo: anna@example.org\r\nSubject: " + subject +
           "\r\nDate: " + date + "\r\nMessage-ID: <reply" + std::to_string(++count) +
           "@example.net>\r\n\r\nYour move.\r\n\r\n" + gameBlockText(block);
}

// Three dates in rising order. They go into the Date header and are independent of when a mail
// really arrives, which lets a test deliver an older mail last.
const std::string Monday = "Mon, 1 Jan 2024 10:00:00 +0000";
const std::string Tuesday = "Tue, 2 Jan 2024 10:00:00 +0000";
const std::string Wednesday = "Wed, 3 Jan 2024 10:00:00 +0000";

class FetchReplyTest : public ::testing::Test {
  public:
    void start() {
        m_certificate.emplace(m_folder.path());
        PostfixOptions options;
        options.mailboxes = {Anna.address};
        options.users = {Bob, Carl};
        m_server.emplace(options, *m_certificate, m_folder.path());
        m_account.UserAddress = Anna.address;
        m_account.Server = "localhost";
        m_account.Login = Anna.login;
        m_account.CAFile = m_certificate->certFile;
        m_account.ImapPort = PortNumber(std::to_string(m_server->imapPort()));
        m_account.ConnectTimeout = SecondsNumber("10");
        m_account.SendTimeout = SecondsNumber("30");
        // Anna's game against Bob: she has played e2-e4 and sent it.
        m_game.game.title = "Club game";
        m_game.game.MailOptions.Recipient = Bob.address;
        m_game.game.MailOptionsSet = true;
        m_game.game.GamePath = "club.vrn";
        m_game.playAll({{"e2", "e4"}});
    }

    // Hands the messages to Postfix for Anna, in this order, and waits until all arrived.
    void deliver(const std::vector<std::pair<MailUser, std::string>>& mails) {
        // The count before the first mail is the base for the waiting below, so deliver() also
        // works on an inbox that already holds mail.
        const std::size_t before = m_server->mailCount("anna");
        for (const auto& [from, text] : mails) {
            // An empty result means the mail was accepted; otherwise it holds the reason. A failed
            // ASSERT leaves only deliver(), and the calling test runs on.
            const auto refused = m_server->submit(from, Anna.address, text, *m_certificate);
            ASSERT_FALSE(refused) << *refused;
            // One after the other, so that their arrival is their order.
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (m_server->mailCount("anna") < before + 1 && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (m_server->mailCount("anna") < before + mails.size() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Asks for the exact number, so a surplus mail fails here as well as a missing one.
        ASSERT_EQ(m_server->mailCount("anna"), before + mails.size());
    }

    // Builds a new context for each fetch, so what one fetch leaves for the next lies in the game,
    // the settings and the inbox. The last entry is the place for UnsavedReplies; left empty, an
    // applied reply goes straight into the handled mails of the settings.
    FetchResult fetch() {
        FetchContext context{m_game.game, m_game.files, m_settings, m_account, {}, {}, {}, {}};
        return FetchReply(context, m_ui);
    }

    // Reads the game through mailMovesOf, the half-moves in the form a mail carries them, so the
    // expected texts compare directly with what was sent.
    std::vector<std::string> moveTexts() const {
        std::vector<std::string> texts;
        for (const MailMove& move : mailMovesOf(m_game.game)) {
            texts.push_back(mailMoveText(move));
        }
        return texts;
    }

    // Reads the Seen flag from the mail folder itself instead of asking the IMAP server.
    std::size_t seenCount() const {
        std::size_t seen = 0;
        std::error_code ec;
        for (const char* part : {"new", "cur"}) {
            for (const auto& entry :
                 std::filesystem::directory_iterator(m_server->maildir("anna") / part, ec)) {
                const std::string name = entry.path().filename().string();
                // In a Maildir the flags follow ":2," in the file name, so a name ending in ":2,S"
                // counts and one ending in ":2," does not. The search for S starts at that mark,
                // as the part before it may hold an S of its own. The bool adds 0 or 1.
                const std::size_t info = name.find(":2,");
                seen += info != std::string::npos && name.find('S', info) != std::string::npos;
            }
        }
        return seen;
    }

    // Declared first, so it is there when m_settings asks it for a path, and it is destroyed last,
    // after the server that runs in it.
    testing::ScratchFolder m_folder;
    std::optional<TestCertificate> m_certificate;
    std::optional<PostfixTestServer> m_server;
    MailAccount m_account;
    TestGame m_game;
    SettingsFile m_settings{m_folder.file("varnel.ini")};
    ScriptedFetchUi m_ui;
};

const MailMove E2E4 = mailMove("e2", "e4");
const MailMove E7E5 = mailMove("e7", "e5");

TEST_F(FetchReplyTest, TheReplyIsAppliedAsOpenMailAppliesItAndOnlyOnce) {
    REQUIRE_IMAP();
    start();
    // A reply carries the game from its start: Anna's e2-e4 is known already and only e7-e5 is
    // new. The "Re: " before the title must not keep the subject from matching.
    deliver({{Bob, reply(Bob, "Re: Club game", Monday, {E2E4, E7E5})}});

    const FetchResult first = fetch();
    EXPECT_EQ(first.outcome, FetchOutcome::Applied) << first.message;
    EXPECT_EQ(moveTexts(), (std::vector<std::string>{"e2-e4", "e7-e5"}));
    EXPECT_TRUE(m_game.game.board.dirty());
    // The whole order matters here. The password is asked for once although two tasks run, and the
    // second task starts only after the move was announced.
    EXPECT_EQ(m_ui.calls(),
              (Calls{"busy on", "password for anna on localhost", "progress window",
                     "information: Added from the mail: e7-e5.", "progress window", "busy off"}));
    EXPECT_EQ(seenCount(), 1u);
    const HandledMails handled =
        loadHandledMails(m_settings, inboxKey("anna", "localhost", m_server->imapPort()));
    EXPECT_EQ(handled.uids.size(), 1u);

    // A second fetch finds nothing new.
    m_ui.clear();
    const FetchResult second = fetch();
    EXPECT_EQ(second.outcome, FetchOutcome::NoReply);
    EXPECT_EQ(m_ui.messages(), Calls{"information: No reply yet."});

    // Taken back, the old reply would continue the game again; it was applied once.
    TakeBack(m_game.game);
    // The game must be back where the reply would fit once more; otherwise NoReply would prove
    // nothing about handled mails.
    ASSERT_EQ(moveTexts(), std::vector<std::string>{"e2-e4"});
    m_ui.clear();
    EXPECT_EQ(fetch().outcome, FetchOutcome::NoReply);
    EXPECT_EQ(moveTexts(), std::vector<std::string>{"e2-e4"});
    // Also for a fresh start of the program, from what the settings file keeps.
    SettingsFile reopened(m_folder.file("varnel.ini"));
    FetchContext context{m_game.game, m_game.files, reopened, m_account, {}, {}, {}, {}};
    EXPECT_EQ(FetchReply(context, m_ui).outcome, FetchOutcome::NoReply);
}

TEST_F(FetchReplyTest, MailsThatDoNotContinueTheGameAreLeftAlone) {
    REQUIRE_IMAP();
    start();
    struct Row {
        const char* name;
        MailUser from;
        std::string mail;
        // What the message says: the mails of the opponent about this game read so far (the
        // server's search finds neither Carl's mail nor the other game's).
        std::string says;
    };
    const auto lookedAt = [](int mails) {
        return "information: No reply yet. " + std::to_string(mails) +
               (mails == 1 ? " mail of the opponent about this game was looked at, and it does "
                             "not continue it."
                           : " mails of the opponent about this game were looked at, and none "
                             "of them continues it.");
    };
    const Row rows[] = {
        {"from someone else", Carl, reply(Carl, "Club game", Monday, {E2E4, E7E5}),
         "information: No reply yet."},
        {"about another game", Bob, reply(Bob, "Another game", Monday, {E2E4, E7E5}),
         "information: No reply yet."},
        {"a game that conflicts", Bob,
         reply(Bob, "Club game", Monday, {mailMove("d2", "d4"), mailMove("d7", "d5")}),
         lookedAt(1)},
        {"an older mail", Bob, reply(Bob, "Club game", Monday, {E2E4}), lookedAt(2)},
        {"no game in it", Bob,
         "From: bob@example.net\r\nSubject: Club game\r\nDate: " + Monday +
             "\r\n\r\nSee you at the club.\r\n",
         lookedAt(3)},
        {"a move the rules refuse", Bob,
         reply(Bob, "Club game", Monday, {E2E4, mailMove("e7", "e3")}), lookedAt(4)},
        {"a block of another game under this one's subject", Bob,
         reply(Bob, "Re: Club game", Monday, {E2E4, E7E5}, "Club game 2"), lookedAt(5)},
    };
    std::size_t mails = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deliver({{row.from, row.mail}});
        ++mails;
        m_ui.clear();
        const std::string letters = m_game.letters();
        const FetchResult result = fetch();
        EXPECT_EQ(result.outcome, FetchOutcome::NoReply) << result.message;
        EXPECT_EQ(m_ui.messages(), Calls{row.says});
        EXPECT_EQ(m_game.letters(), letters);
        EXPECT_EQ(moveTexts(), std::vector<std::string>{"e2-e4"});
        EXPECT_EQ(seenCount(), 0u);
        EXPECT_EQ(m_server->mailCount("anna"), mails);
    }
    EXPECT_EQ(loadHandledMails(m_settings, inboxKey("anna", "localhost", m_server->imapPort()))
                  .uidValidity,
              0u);
}

TEST_F(FetchReplyTest, AnOlderReplyArrivingAfterANewerOneIsNotApplied) {
    REQUIRE_IMAP();
    start();
    // Bob answered e7-e5 first, thought better of it and answered d7-d5; the first mail was
    // held up on its way and arrives last.
    deliver({{Bob, reply(Bob, "Club game", Tuesday, {E2E4, mailMove("d7", "d5")})},
             {Bob, reply(Bob, "Club game", Monday, {E2E4, E7E5})}});
    // Each of the two replies would fit the game after e2-e4. The one to win is d7-d5, dated
    // Tuesday, and not Monday's e7-e5, which was handed over last.
    const FetchResult result = fetch();
    EXPECT_EQ(result.outcome, FetchOutcome::Applied) << result.message;
    EXPECT_EQ(moveTexts(), (std::vector<std::string>{"e2-e4", "d7-d5"}));
    m_ui.clear();
    // Monday's mail is still in the inbox, but its e7-e5 now conflicts with the d7-d5 in the game.
    EXPECT_EQ(fetch().outcome, FetchOutcome::NoReply);
    EXPECT_EQ(moveTexts(), (std::vector<std::string>{"e2-e4", "d7-d5"}));
    EXPECT_EQ(seenCount(), 1u);
}

TEST_F(FetchReplyTest, SeveralHalfMovesAreAskedAboutAndANoKeepsTheReply) {
    REQUIRE_IMAP();
    start();
    // Bob's reply holds a move of Anna's she never made in this copy: two new half-moves.
    TakeBack(m_game.game);
    m_game.game.GamePath = "club.vrn";
    deliver({{Bob, reply(Bob, "Club game", Wednesday, {E2E4, E7E5})}});
    m_ui.confirmAnswer = false;
    // A single new half-move is added without a question, as in the first test; here there are
    // two. A no leaves the game and the Seen flag as they were, so the next fetch asks again.
    const FetchResult declined = fetch();
    EXPECT_EQ(declined.outcome, FetchOutcome::Declined);
    EXPECT_EQ(m_ui.messages(),
              Calls{"confirm: The mail holds 2 half-moves that this game does not have yet: "
                    "e2-e4, e7-e5. Add them to the game?"});
    EXPECT_EQ(moveTexts(), std::vector<std::string>{});
    EXPECT_EQ(seenCount(), 0u);

    m_ui.confirmAnswer = true;
    m_ui.clear();
    const FetchResult applied = fetch();
    EXPECT_EQ(applied.outcome, FetchOutcome::Applied);
    EXPECT_EQ(applied.received.added, (std::vector<std::string>{"e2-e4", "e7-e5"}));
    EXPECT_EQ(seenCount(), 1u);
}

TEST_F(FetchReplyTest, AReplyTheCallerCouldNotKeepStaysToBeFetched) {
    REQUIRE_IMAP();
    start();
    deliver({{Bob, reply(Bob, "Club game", Monday, {E2E4, E7E5})}});
    FetchContext context{m_game.game, m_game.files, m_settings, m_account, {}, {}, {}, {}};
    // Stands for a caller that could not store the reply. The outcome is still Applied and the
    // move is in the game, but the mail stays unseen and is not counted as handled.
    context.keep = [] { return false; };
    EXPECT_EQ(FetchReply(context, m_ui).outcome, FetchOutcome::Applied);
    EXPECT_EQ(seenCount(), 0u);
    // Without the take back the reply would hold nothing new. The next fetch() has no keep
    // function, so this time the mail is marked.
    TakeBack(m_game.game);
    m_ui.clear();
    EXPECT_EQ(fetch().outcome, FetchOutcome::Applied);
    EXPECT_EQ(seenCount(), 1u);
}

// The window keeps a reply it applied aside until the game is saved: it counts as handled for a
// take back meanwhile, is fetched again once the unsaved game gave way to another, and becomes
// a handled mail of the inbox with the save.
TEST_F(FetchReplyTest, AReplyKeptAsideUntilTheSaveIsHandledOnlyOnceSaved) {
    REQUIRE_IMAP();
    start();
    deliver({{Bob, reply(Bob, "Club game", Monday, {E2E4, E7E5})}});
    const std::string key = inboxKey("anna", "localhost", m_server->imapPort());
    UnsavedReplies unsaved;
    FetchContext context{m_game.game, m_game.files, m_settings, m_account, {}, {}, {}, &unsaved};

    EXPECT_EQ(FetchReply(context, m_ui).outcome, FetchOutcome::Applied);
    // The mail is marked as seen at once, while the settings hold nothing about it until the
    // commit.
    EXPECT_EQ(seenCount(), 1u);
    EXPECT_FALSE(unsaved.empty());
    EXPECT_EQ(loadHandledMails(m_settings, key).uidValidity, 0u);
    // With the move taken back the reply would fit again; what stops it now is the entry in
    // unsaved, as the settings are still empty.
    TakeBack(m_game.game);
    EXPECT_EQ(FetchReply(context, m_ui).outcome, FetchOutcome::NoReply);
    EXPECT_EQ(moveTexts(), std::vector<std::string>{"e2-e4"});

    // The game was left unsaved: the reply is there to be fetched again.
    unsaved.forget();
    // The mail has carried its Seen flag since the first fetch and is applied all the same, so
    // that flag does not decide whether a reply is taken.
    EXPECT_EQ(FetchReply(context, m_ui).outcome, FetchOutcome::Applied);
    EXPECT_EQ(moveTexts(), (std::vector<std::string>{"e2-e4", "e7-e5"}));

    // The commit moves the entry from unsaved to the settings. From here on the reply is refused
    // because of the stored uid.
    unsaved.commit(m_settings);
    EXPECT_TRUE(unsaved.empty());
    const HandledMails handled = loadHandledMails(m_settings, key);
    EXPECT_NE(handled.uidValidity, 0u);
    EXPECT_EQ(handled.uids.size(), 1u);
    TakeBack(m_game.game);
    EXPECT_EQ(FetchReply(context, m_ui).outcome, FetchOutcome::NoReply);
}

TEST_F(FetchReplyTest, NothingIsFetchedWithoutWhatAFetchNeeds) {
    REQUIRE_IMAP();
    start();
    struct Row {
        const char* name;
        std::function<void(FetchReplyTest&)> change;
        FetchOutcome outcome;
        Calls messages;
    };
    const Row rows[] = {
        {"no recipient",
         [](FetchReplyTest& t) { t.m_game.game.MailOptions.Recipient.clear(); },
         FetchOutcome::NotReady,
         {"warning: This game names no opponent to fetch a reply from: give the other player's "
          "address as the recipient in Mail Options."}},
        {"a port that is no number",
         [](FetchReplyTest& t) { t.m_account.ImapPort = PortNumber("99999"); },
         FetchOutcome::NotReady,
         {"warning: The incoming port \"99999\" of the mail setup is not a number from 1 to "
          "65535, so nothing was fetched."}},
        {"no password given",
         [](FetchReplyTest& t) { t.m_ui.passwordAnswer.reset(); },
         FetchOutcome::NotReady,
         {"warning: No password was given for the login \"anna\", so nothing was fetched."}},
        {"a wrong password",
         [](FetchReplyTest& t) { t.m_ui.passwordAnswer = "wrong"; },
         FetchOutcome::NotFetched,
         {"warning: The inbox could not be read: the server refused the login \"anna\". The "
          "server's reply: NO [AUTHENTICATIONFAILED] Authentication failed."}},
        {"a login without encryption declined",
         [](FetchReplyTest& t) {
             t.m_account.ImapSecurity = MailSecurity::None;
             t.m_ui.loginInClearAnswer = false;
         },
         FetchOutcome::NotReady,
         {"information: Nothing was fetched, since the password of the login would have "
          "crossed the network unencrypted."}},
        {"a login of its own for the inbox",
         [](FetchReplyTest& t) {
             t.m_account.ImapLogin = "bob";
             t.m_ui.passwordAnswer = Bob.password;
         },
         FetchOutcome::NoReply,
         {"information: No reply yet."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MailAccount account = m_account;
        const std::string recipient = m_game.game.MailOptions.Recipient;
        row.change(*this);
        m_ui.clear();
        const FetchResult result = fetch();
        EXPECT_EQ(result.outcome, row.outcome);
        std::vector<std::string> messages = row.messages;
        if (row.outcome == FetchOutcome::NotFetched) {
            // A failure of the session names the inbox's server and port.
            const MailAccount incoming = incomingAccount(m_account);
            for (std::string& m : messages) {
                m = testing::namingServer(m, incoming.Server, *imapPort(incoming),
                                          testing::ReadingByImap);
            }
        }
        EXPECT_EQ(m_ui.messages(), messages);
        const Calls calls = m_ui.calls();
        EXPECT_EQ(calls.front(), "busy on");
        EXPECT_EQ(calls.back(), "busy off");
        m_account = account;
        m_game.game.MailOptions.Recipient = recipient;
        m_ui.passwordAnswer = Anna.password;
        m_ui.loginInClearAnswer = true;
    }
}

}  // namespace
}  // namespace varnel
