// The memory of the mails Fetch Reply applied: one line per inbox in section "fetched", read
// back as written, never inventing a UID from a damaged line, and bounded.
#include "app/handledmails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::TempSettings;

// The key stands left of the equals sign in a settings line, so signs in the login that could end
// the key, look like a section or break the line are written as percent codes: "=" becomes %3D and
// a line feed %0A. The at sign is coded as well, which leaves the one before the server as the
// only plain one. The server is put in small letters, so two spellings of one host lead to the
// same line.
TEST(HandledMails, AnInboxIsKeyedByItsLoginServerAndPort) {
    struct Row {
        const char* name;
        std::string login;
        std::string server;
        int port;
        std::string key;
    };
    const Row rows[] = {
        {"plain", "anna", "imap.example.org", 993, "imap://anna@imap.example.org:993/INBOX"},
        {"a server name in capitals", "anna", "IMAP.Example.ORG", 143,
         "imap://anna@imap.example.org:143/INBOX"},
        {"a login that is an address", "anna@example.org", "mail.example.org", 993,
         "imap://anna%40example.org@mail.example.org:993/INBOX"},
        {"signs a key cannot hold", "a=b;[c]#", "x", 1, "imap://a%3Db%3B%5Bc%5D%23@x:1/INBOX"},
        {"a line break", "a\nb", "x", 1, "imap://a%0Ab@x:1/INBOX"},
        {"no login", "", "x", 993, "imap://@x:993/INBOX"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inboxKey(row.login, row.server, row.port), row.key);
    }
}

// The first word is the UIDVALIDITY and the words after it are UIDs, up to the first that is not
// one. What follows a bad word is dropped even if it is a number: "7 1 two 3" keeps 1 but not 3.
// 4294967296 is one more than 32 bits hold, so it ends the list instead of wrapping round to 0.
TEST(HandledMails, ALineReadsBackAsWrittenAndADamagedOneForgetsWhatItCannotRead) {
    struct Row {
        const char* name;
        const char* value;
        std::uint32_t uidValidity;
        std::vector<std::uint32_t> uids;
    };
    const Row rows[] = {
        {"three mails", "3857529045 12 15 19", 3857529045u, {12, 15, 19}},
        {"no mail yet", "7", 7, {}},
        {"blanks between", " 7  1   2 ", 7, {1, 2}},
        {"empty", "", 0, {}},
        {"no UIDVALIDITY", "x 1 2", 0, {}},
        {"a UIDVALIDITY of 0", "0 1 2", 0, {}},
        {"a word that is no UID", "7 1 two 3", 7, {1}},
        {"a UID too large", "7 1 4294967296", 7, {1}},
        {"names after the UIDs", "7 1 2 <a@example.org> #0123456789abcdef", 7, {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HandledMails mails = readHandledMails(row.value);
        EXPECT_EQ(mails.uidValidity, row.uidValidity);
        EXPECT_EQ(mails.uids, row.uids);
        // A uidValidity of 0 means that nothing is known of the inbox, so the way back through
        // handledMailsText is asked only of the other rows.
        if (mails.uidValidity != 0) {
            const HandledMails again = readHandledMails(handledMailsText(mails));
            EXPECT_EQ(again.uidValidity, mails.uidValidity);
            EXPECT_EQ(again.uids, mails.uids);
        }
    }
}

TEST(HandledMails, RememberingAddsToTheInboxesOwnLine) {
    TempSettings temp;
    temp.setIni("[mail]\ntxtServer=x\n");
    SettingsFile settings;
    const std::string anna = inboxKey("anna", "imap.example.org", 993);
    const std::string bob = inboxKey("bob", "imap.example.org", 993);
    rememberHandledMail(settings, anna, 77, 5);
    rememberHandledMail(settings, anna, 77, 9);
    // UID 5 comes a second time under the same UIDVALIDITY; the line below must still hold it once
    // and in its first place, as "77 5 9".
    rememberHandledMail(settings, anna, 77, 5);
    rememberHandledMail(settings, bob, 12, 3);
    EXPECT_EQ(temp.ini(),
              "[mail]\ntxtServer=x\n\n[fetched]\n"
              "imap://anna@imap.example.org:993/INBOX=77 5 9\n"
              "imap://bob@imap.example.org:993/INBOX=12 3\n");
    // Read through a new SettingsFile, so the values have to come from what was stored and not
    // from the object that stored them.
    const HandledMails read = loadHandledMails(SettingsFile(), anna);
    EXPECT_EQ(read.uidValidity, 77u);
    EXPECT_EQ(read.uids, (std::vector<std::uint32_t>{5, 9}));

    // A renumbered inbox starts afresh.
    rememberHandledMail(settings, anna, 78, 1);
    // UIDs 5 and 9 were counted under UIDVALIDITY 77. Under 78 the same numbers may belong to
    // other mails, so they must go when the new value comes in.
    EXPECT_EQ(loadHandledMails(SettingsFile(), anna).uids, std::vector<std::uint32_t>{1});
    EXPECT_EQ(loadHandledMails(SettingsFile(), anna).uidValidity, 78u);
    // An inbox without a line reads as uidValidity 0, the same as a line that cannot be read.
    EXPECT_EQ(loadHandledMails(SettingsFile(), inboxKey("carl", "x", 1)).uidValidity, 0u);
}

TEST(HandledMails, NamesOutlastARenumberedInbox) {
    TempSettings temp;
    SettingsFile settings;
    const std::string anna = inboxKey("anna", "x", 1);
    EXPECT_EQ(rememberHandledMail(settings, anna, 77, 5, "<r1@example.org>"), "");
    EXPECT_EQ(rememberHandledMail(settings, anna, 77, 6, "#0123456789abcdef"), "");
    // Names share the line with the UIDs and come after them. They begin with "<" or "#", so
    // reading the UIDs stops at the first name and takes no part of it for a number.
    EXPECT_EQ(temp.ini(),
              "[fetched]\nimap://anna@x:1/INBOX=77 5 6 <r1@example.org> #0123456789abcdef\n");
    EXPECT_EQ(rememberHandledMail(settings, anna, 78, 1, "<r2@example.org>"), "");
    const HandledMails read = loadHandledMails(SettingsFile(), anna);
    // The change from 77 to 78 drops UIDs 5 and 6 but keeps both names, since a name does not
    // depend on how the server numbers its mails. The new name goes to the end.
    EXPECT_EQ(read.uidValidity, 78u);
    EXPECT_EQ(read.uids, std::vector<std::uint32_t>{1});
    EXPECT_EQ(read.ids, (std::vector<std::string>{"<r1@example.org>", "#0123456789abcdef",
                                                  "<r2@example.org>"}));
}

TEST(HandledMails, AMailIsNamedByItsMessageIdOrByItsGame) {
    const std::string block = "\r\nVARNEL-GAME-BEGIN\r\nV1\r\nVARNEL-GAME-END\r\n";
    ReceivedMail game;
    game.game.kind = ReceivedGameKind::Game;
    game.game.title = "Club game";
    game.game.moves = {{52, 36, 0}, {12, 28, 0}};
    ReceivedMail other = game;
    other.game.moves.push_back({62, 45, 0});
    // Made from a mail without a Message-ID, this is the name that the rows below with a missing,
    // misplaced or malformed one must fall back to.
    const std::string digest = mailIdentity("Subject: x\r\n\r\n", game);
    struct Row {
        const char* name;
        std::string bytes;
        // A reference, so the mails named in the rows have to be declared before the table and
        // outlive it.
        const ReceivedMail& mail;
        std::string id;
    };
    const Row rows[] = {
        {"a Message-ID", "Subject: x\r\nMessage-ID: <a1@example.org>\r\n\r\nbody", game,
         "<a1@example.org>"},
        {"in another case, folded", "message-id:\r\n  <a1@example.org> \r\n\r\n", game,
         "<a1@example.org>"},
        {"only in the body", "Subject: x\r\n\r\nMessage-ID: <b@example.org>\r\n", game, digest},
        {"no angle brackets", "Message-ID: a1@example.org\r\n\r\n", game, digest},
        {"a blank inside", "Message-ID: <a 1@example.org>\r\n\r\n", game, digest},
        {"longer than 200 bytes", "Message-ID: <" + std::string(210, 'a') + "@x>\r\n\r\n", game,
         digest},
        {"the same game without a Message-ID", "Subject: y\r\n\r\nother text" + block, game,
         digest},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mailIdentity(row.bytes, row.mail), row.id);
    }
    // A "#" and 16 more characters. The "#" keeps it apart from a Message-ID, which begins with
    // "<".
    EXPECT_EQ(digest.size(), 17u);
    EXPECT_EQ(digest.front(), '#');
    // One more move gives another name, while the last row above kept the name under another
    // subject and body: the game decides, not the text around it.
    EXPECT_NE(mailIdentity("Subject: x\r\n\r\n", other), digest);
}

TEST(HandledMails, TheOldestAreForgottenBeyondTheLimit) {
    TempSettings temp;
    HandledMails many{5, {}, {}};
    // Ten UIDs more than the limit, written straight into the ini text because the line has to be
    // too long before the code under test sees it.
    for (std::uint32_t uid = 1; uid <= MaxHandledMails + 10; ++uid) {
        many.uids.push_back(uid);
    }
    const std::string key = inboxKey("anna", "x", 1);
    temp.setIni("[fetched]\n" + key + "=" + handledMailsText(many) + "\n");
    SettingsFile settings;
    // A line made longer by hand keeps its newest.
    EXPECT_EQ(loadHandledMails(settings, key).uids.front(), 11u);
    // Loading cut 1 to 10, so the list began at 11. This one more UID pushes out 11 as well, which
    // leaves 12 in front and 99999 at the end, with the size exactly at the limit.
    rememberHandledMail(settings, key, 5, 99999);
    const HandledMails kept = loadHandledMails(settings, key);
    ASSERT_EQ(kept.uids.size(), MaxHandledMails);
    EXPECT_EQ(kept.uids.front(), 12u);
    EXPECT_EQ(kept.uids.back(), 99999u);
}

}  // namespace
}  // namespace varnel
