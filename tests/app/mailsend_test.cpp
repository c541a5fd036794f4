/*
 * Runs MailSend, mailBody and the mail file functions against a scripted set of windows and checks
 * three results: the outcome, the ordered list of calls, and the bytes that reached the clipboard,
 * the file or a local SMTP server. A MailSend test builds a MailGame, puts options into its game,
 * scripts the user's answers in a ScriptedMailUi and then sends. Options entered through the form
 * count as the user's own, while options assigned to the game count as received and are asked
 * about before their file or program is used. The constants MoveList and Picture hold the expected
 * text for the position that MailGame sets up. Relative output names are expected to land in the
 * temporary folder.
 */
#include "app/mailsend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/mailoptionsform.h"
#include "app/trustlist.h"
#include "core/types.h"
#include "filesizelimit.h"
#include "loopbackaccount.h"
#include "mail/gameblock.h"
#include "needs.h"
#include "record/gamefile.h"
#include "recordfixture.h"
#include "scriptedfileview.h"
#include "smtptestserver.h"
#include "tempsettings.h"

namespace varnel {

// Failure messages name the outcome.
void PrintTo(MailOutcome outcome, std::ostream* os) {
    // GoogleTest finds this overload by argument-dependent lookup, so it must stay in the
    // namespace of MailOutcome, outside the unnamed namespace below. There is no default case: a
    // compiler that warns about unhandled enumerators can then point at a new outcome, and a value
    // without a name falls through to the number, as in "MailOutcome 9".
    switch (outcome) {
        case MailOutcome::Cancelled:
            *os << "Cancelled";
            return;
        case MailOutcome::Delivered:
            *os << "Delivered";
            return;
        case MailOutcome::NotDelivered:
            *os << "NotDelivered";
            return;
        case MailOutcome::Withheld:
            *os << "Withheld";
            return;
        case MailOutcome::NoMethod:
            *os << "NoMethod";
            return;
    }
    *os << "MailOutcome " << static_cast<int>(outcome);
}

namespace {

using mailtesting::readBytes;
using mailtesting::TempSettings;
using mailtesting::writeBytes;
using testing::ScriptedFileView;
using testing::TestGame;

// The windows of Mail Send, answered by the test. Every call is recorded in order.
class ScriptedMailUi : public MailSendUi {
  public:
    // The tests compare this list as a whole, so the order of entries and their exact text both
    // matter. The busy pointer and the progress window leave no entry.
    std::vector<std::string> calls;

    // What the note window gives back; nullopt: Cancel Mail.
    std::optional<std::string> note = std::string();
    // Only the return value of openMailOptions. Changes to the options come from onOptions and
    // take effect whichever value is set here.
    bool optionsClosedWithOk = false;  // how the Mail Options window closes
    std::function<void()> onOptions;   // what the user does in it
    bool clipboardTakesText = true;
    std::string clipboard;
    // Because a question beyond the scripted answers gets a No, a test that expects no questions
    // can leave this empty: an unexpected question then shows in calls and also holds the mail
    // back.
    std::vector<bool> answers;        // for confirm, in turn; No when they run out
    // Called after the question is recorded and before its answer is taken, so it sees the state
    // of files and programs while the user has not yet decided.
    std::function<void()> onConfirm;  // runs when a question is asked
    bool programsStart = true;
    // Word lists of the programs that did start. With programsStart false the attempt shows in
    // calls but not here.
    std::vector<std::vector<std::string>> started;

    void showInformation(const std::string& text) override {
        calls.push_back("information: " + text);
    }
    void showWarning(const std::string& text) override { calls.push_back("warning: " + text); }
    void setBusyPointer(bool) override {}
    // Gives no password. The SMTP tests that compare the whole call list would fail on the extra
    // entry if this window were opened.
    std::optional<std::string> password(const MailAccount&) override {
        calls.push_back("password");
        return std::nullopt;
    }
    // Runs the task at once on the calling thread and hands its result back unchanged. The
    // progress object lives on this stack frame, so the task may use it only until it returns. It
    // never reports a cancel, so no test here covers stopping a mail halfway.
    MailResult runWithProgress(const std::function<MailResult(MailProgress&)>& task) override {
        struct Progress : MailProgress {
            void step(MailStep) override {}
            bool cancelled() const override { return false; }
        } progress;
        return task(progress);
    }
    bool openMailOptions() override {
        calls.push_back("options");
        // The hook runs before the window returns, as a user changes options first and closes the
        // window afterwards. MailSend must therefore read the options again after this call.
        if (onOptions) {
            onOptions();
        }
        return optionsClosedWithOk;
    }
    std::optional<std::string> openNote() override {
        calls.push_back("note");
        return note;
    }
    bool setClipboardText(const std::string& text) override {
        // The attempt is recorded before the outcome is decided, so a refusal also appears in
        // calls, while clipboard keeps its earlier text.
        calls.push_back("clipboard");
        if (clipboardTakesText) {
            clipboard = text;
        }
        return clipboardTakesText;
    }
    bool confirm(const std::string& question) override {
        calls.push_back("confirm: " + question);
        if (onConfirm) {
            onConfirm();
        }
        if (answers.empty()) {
            return false;
        }
        // The value is copied out before the erase, which would invalidate the reference that
        // front() gives.
        const bool yes = answers.front();
        answers.erase(answers.begin());
        return yes;
    }
    bool startProgram(const std::vector<std::string>& argv) override {
        // Brackets around each word make the word boundaries visible: the words mailer and Bob
        // Smith give "start: [mailer] [Bob Smith]", which differs from the three words "[mailer]
        // [Bob] [Smith]".
        std::string line = "start:";
        for (const auto& word : argv) {
            line += " [" + word + "]";
        }
        calls.push_back(line);
        if (programsStart) {
            started.push_back(argv);
        }
        return programsStart;
    }
};

// A game of three moves played on the board: 1. e2-e4 e7-e5 2. g1-f3 b8-c6 3. f1-c4, Black to
// move, saved since (nothing changed).
struct MailGame {
    // Members are built in the order of declaration and destroyed in reverse, so the temporary
    // settings are in place before the SettingsFile below is made and outlast it.
    TempSettings temp;
    TestGame t;
    // A reference into t, so a copied MailGame would still point at the game of the original. The
    // tests build a new one for each case instead.
    Game& game = t.game;
    MailAccount account;
    SettingsFile settings;
    // The note as last given in the note window. MailSend writes it through the context: the typed
    // text after a send, empty after Cancel Mail.
    std::optional<std::string> MailNote;
    // Must stay below the members it is made from, since they have to exist first. Tests change
    // the account and the options after construction and expect the next MailSend to see the
    // change.
    MailContext context{game, account, settings, MailNote};

    MailGame() {
        // Five half moves, so the last line of the move list has no move for Black. The dirty flag
        // is cleared after them; otherwise a check that mailing leaves the game unchanged could
        // not tell its own effect from that of the moves.
        t.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}});
        game.title = "Ann against Bob";
        game.board.setDirty(false);
    }

    // Options the user set in Mail Options: what they type there is theirs.
    void setOwnOptions(const MailOptions& o) {
        // Goes through OK, as the real window does, instead of assigning to the game. That step is
        // what makes the program and the file count as typed by the user; the same options set by
        // setReceivedOptions lead to questions.
        MailOptionsForm form;
        form.values = o;  // a method outside 0 to 2 kept as given
        form.OK(game, settings);
    }
    // Options as an opened game file brings them.
    void setReceivedOptions(const MailOptions& o) {
        // Bypasses the form, so nothing records the program or the file as the user's choice. The
        // flag is set as well, because without it MailSend would first open Mail Options.
        game.MailOptions = o;
        game.MailOptionsSet = true;
    }
};

// The shortest successful route: with the other options left at their defaults, the expected calls
// are just "note" and "clipboard".
MailOptions clipboardOptions() {
    MailOptions o;
    o.SendMethod = MailMethod::Clipboard;
    return o;
}

// The position after 3. f1-c4. Capitals are White; an empty dark square is "=" and an empty light
// one "-", so the pawns that left e7 and e2 leave "=" and "-" behind.
const std::string Picture =
    "     a b c d e f g h\r\n"
    "   +-----------------+\r\n"
    " 8 | r = b q k b n r | 8\r\n"
    " 7 | p p p p = p p p | 7\r\n"
    " 6 | - = n = - = - = | 6\r\n"
    " 5 | = - = - p - = - | 5\r\n"
    " 4 | - = B = P = - = | 4\r\n"
    " 3 | = - = - = N = - | 3\r\n"
    " 2 | P P P P - P P P | 2\r\n"
    " 1 | R N B Q K - = R | 1\r\n"
    "   +-----------------+\r\n"
    "     a b c d e f g h\r\n";

// The first line break makes the blank line after the note, whose own line is already ended. A
// list line is the number, White's move, a comma, a space, a tab and Black's move; Black has not
// answered the third move, so that line ends right after the tab.
const std::string MoveList =
    "\r\n 1. e2-e4, \te7-e5\r\n 2. g1-f3, \tb8-c6\r\n 3. f1-c4, \t\r\n\r\n";

// The body is the note, one CR LF, then the parts in fixed order: move list before picture. The
// rows switch the parts one by one and then try the line ends that a note can contain.
TEST(MailBody, AssemblesNoteMoveListAndPicture) {
    struct Row {
        const char* name;
        std::string note;
        int moveList;
        int board;
        std::string body;
    };
    // Line ends are converted first and the closing CR LF is added afterwards. So "Hello,\nyour
    // move.\n" becomes two lines ended by CR LF plus one more CR LF, which is an empty line at the
    // end.
    const std::vector<Row> rows = {
        {"the note alone", "Your move.", 0, 0, "Your move.\r\n"},
        {"an empty note gives an empty first line", "", 0, 0, "\r\n"},
        {"with the move list: a blank line, the lines, a blank line", "Your move.", 1, 0,
         "Your move.\r\n" + MoveList},
        {"with the picture it follows the note directly", "Your move.", 0, 1,
         "Your move.\r\n" + Picture},
        {"both", "Your move.", 1, 1, "Your move.\r\n" + MoveList + Picture},
        {"a note of several lines keeps CR LF line ends", "Hello,\r\nyour move.", 0, 0,
         "Hello,\r\nyour move.\r\n"},
        {"line feeds from the note window become CR LF", "Hello,\nyour move.\n", 0, 0,
         "Hello,\r\nyour move.\r\n\r\n"},
        {"a lone CR is a line end too", "a\rb", 0, 0, "a\r\nb\r\n"},
        {"any non-zero value includes a part", "n", 2, -1, "n\r\n" + MoveList + Picture},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailGame g;
        g.game.MailOptions.IncludeMoveList = row.moveList;
        g.game.MailOptions.IncludeBoard = row.board;
        // The empty last argument stands for title and answer address, which appear in the game
        // block; no row here asks for a block.
        EXPECT_EQ(mailBody(g.game, row.note, {}), row.body);
        EXPECT_FALSE(g.game.board.dirty());
    }
}

TEST(MailBody, AnEmptyMoveListGivesTwoLineBreaks) {
    MailGame g;
    // With no moves to list, the break before the list and the break after it stand side by side.
    // Together with the one that ends the note, "x" is followed by three CR LF.
    g.game.history.reset();
    g.game.history.drawMoveList();
    g.game.MailOptions.IncludeMoveList = true;
    EXPECT_EQ(mailBody(g.game, "x", {}), "x\r\n\r\n\r\n");
}

TEST(MailBody, CopiesTheLinesTheMoveListShows) {
    // The mail carries what the player sees in the list: the recorded texts, also one that a
    // second rendering of the moves would not give.
    MailGame g;
    // A copy of the records is changed and put back with replace, then the list is drawn again so
    // that it shows the new text. The index is the move number here: records[2].Half[0] is White's
    // half of move 2.
    std::vector<MoveRecord> records = g.game.history.records();
    records[2].Half[0].MoveText = "(as shown)";
    g.game.history.replace(records);
    g.game.history.drawMoveList();
    const std::vector<std::string> shown = {" 1. e2-e4, \te7-e5", " 2. (as shown), \tb8-c6",
                                            " 3. f1-c4, \t"};
    // Stops the test if the list does not show the altered text, since comparing the mail with it
    // would then prove nothing.
    ASSERT_EQ(g.t.list.lines, shown);
    EXPECT_EQ(g.game.history.lines(), shown);
    g.game.MailOptions.IncludeMoveList = true;
    EXPECT_EQ(mailBody(g.game, "x", {}),
              "x\r\n\r\n 1. e2-e4, \te7-e5\r\n 2. (as shown), \tb8-c6\r\n 3. f1-c4, \t\r\n\r\n");
}

// The block carries title, answer address and moves. Recipient, output file and program belong to
// the sender's own setup, so they get recognisable values here that must not turn up in the body.
TEST(MailBody, EndsWithTheGameBlockWhenAskedFor) {
    MailGame g;
    g.game.MailOptions.Recipient = "bob@example.org";
    g.game.MailOptions.OutputFile = "secret-output.txt";
    g.game.MailOptions.AppPath = "secret-mailer";
    g.game.MailOptions.IncludeData = true;
    // The expected block is filled by hand and rendered by gameBlockText, so this test checks what
    // goes into the block and where it stands, not the block's own text format.
    GameBlockContent block;
    block.title = "Ann against Bob";
    block.answerTo = "ann@example.org";
    auto square = [](const char* name) {
        // Square names are turned into indexes under the normal orientation, the form in which the
        // block keeps its moves. The optional is dereferenced unchecked, which holds as long as
        // the names below are real squares.
        return cellOfSquareName(name, Orientation::normal())->index();
    };
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}, {"f1", "c4"}}) {
        block.moves.push_back({square(from), square(to), 0});
    }
    const std::string body = mailBody(g.game, "x", {"Ann against Bob", "ann@example.org"});
    // A blank line separates the block from what comes before it, whether that is the note, as
    // here, or the picture, as in the last check.
    EXPECT_EQ(body, "x\r\n\r\n" + gameBlockText(block));
    for (const char* secret : {"bob@", "secret-output", "secret-mailer"}) {
        EXPECT_EQ(body.find(secret), std::string::npos) << secret;
    }

    g.game.MailOptions.IncludeMoveList = true;
    g.game.MailOptions.IncludeBoard = true;
    EXPECT_EQ(mailBody(g.game, "x", {"Ann against Bob", "ann@example.org"}),
              "x\r\n" + MoveList + Picture + "\r\n" + gameBlockText(block));
}

// Plays the same three moves by square name on a normal and on a turned board. If the block took
// positions on the window instead of squares, the two bodies would differ and the receiver would
// replay other moves.
TEST(MailBody, TheBlockNamesSquaresWhateverTheOrientation) {
    TestGame normal;
    normal.playAll({{"e2", "e4"}, {"e7", "e5"}, {"e1", "e2"}});
    TestGame flipped;
    flipped.turn();
    flipped.playAll({{"e2", "e4"}, {"e7", "e5"}, {"e1", "e2"}});
    for (Game* game : {&normal.game, &flipped.game}) {
        game->MailOptions.IncludeData = true;
    }
    EXPECT_EQ(mailBody(normal.game, "", {"T", "a@b"}), mailBody(flipped.game, "", {"T", "a@b"}));
}

// The flag MailOptionsSet, not the content of the options, decides whether the user is sent to
// Mail Options first. The return value of that window then decides whether the note window opens
// at all.
TEST(MailSend, WithoutOptionsTellsThenOpensOptionsThenTheNote) {
    struct Row {
        const char* name;
        bool closedWithOk;
        MailOutcome outcome;
        std::vector<std::string> calls;
        const char* clipboard;
    };
    const std::vector<Row> rows = {
        {"options closed with OK",
         true,
         MailOutcome::Delivered,
         {"information: Set your mail options before sending mail.", "options", "note",
          "clipboard"},
         "Hi\r\n"},
        // Cancel there is a no to the whole send: no note, nothing sent.
        {"options cancelled: nothing is sent",
         false,
         MailOutcome::Cancelled,
         {"information: Set your mail options before sending mail.", "options"},
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MailGame g;
        // Usable options are filled in although the flag says they were never set. In the OK row
        // the scripted user changes nothing in the window, so the mail goes out by these values.
        g.game.MailOptions = clipboardOptions();
        g.game.MailOptionsSet = false;
        ScriptedMailUi ui;
        ui.note = "Hi";
        ui.optionsClosedWithOk = row.closedWithOk;
        EXPECT_EQ(MailSend(g.context, ui), row.outcome);
        EXPECT_EQ(ui.calls, row.calls);
        EXPECT_EQ(ui.clipboard, row.clipboard);
    }
}

TEST(MailSend, OptionsSetInTheWindowAreUsed) {
    MailGame g;
    ScriptedMailUi ui;
    ui.note = "Hi";
    // Loads the form from the game, changes two values and confirms, all while openMailOptions is
    // still running. The clipboard text below is right only if MailSend picks up the options after
    // the window has closed.
    ui.onOptions = [&] {
        MailOptionsForm form = MailOptionsForm::Load(g.game, g.settings);
        form.values.SendMethod = MailMethod::Clipboard;
        form.values.IncludeMoveList = true;
        form.OK(g.game, g.settings);
    };
    ui.optionsClosedWithOk = true;
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_EQ(ui.clipboard, "Hi\r\n" + MoveList);
    EXPECT_TRUE(g.game.MailOptionsSet);
}

TEST(MailSend, CancelMailStopsEverything) {
    MailGame g;
    // A file and a program are both set, so anything done after the cancelled note would show: the
    // file would exist or calls would hold a start entry.
    MailOptions o;
    o.SendMethod = MailMethod::File;
    o.OutputFile = "out.txt";
    o.LaunchApp = true;
    o.AppPath = "mailer";
    g.setOwnOptions(o);
    ScriptedMailUi ui;
    ui.note = std::nullopt;
    // An earlier note is in place to show that a cancel clears it instead of leaving it for the
    // next mail.
    g.MailNote = "the last note";
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Cancelled);
    EXPECT_EQ(ui.calls, std::vector<std::string>{"note"});
    EXPECT_EQ(g.MailNote, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(g.temp.folder / "out.txt"));
}

// The note as the note window hands it on: typed as exactly the marker, it is Cancel Mail.
TEST(MailSend, OnlyTheExactMarkerCancels) {
    struct Row {
        const char* note;
        bool cancels;
    };
    // One row matches the marker exactly. The others differ in case, in inner or outer spaces, or
    // by a line end, and must be sent as ordinary notes.
    const std::vector<Row> rows = {
        {"cancel mail", true},   {"Cancel Mail", false},     {"CANCEL MAIL", false},
        {"Cancel mail", false},  {"cancel mail ", false},    {" cancel mail", false},
        {"cancel  mail", false}, {"cancel mail\r\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.note);
        MailGame g;
        g.setOwnOptions(clipboardOptions());
        ScriptedMailUi ui;
        // typedNote turns the typed text into the result of the note window: the marker becomes
        // nullopt, any other text is kept.
        ui.note = typedNote(row.note);
        EXPECT_EQ(ui.note.has_value(), !row.cancels);
        EXPECT_EQ(MailSend(g.context, ui),
                  row.cancels ? MailOutcome::Cancelled : MailOutcome::Delivered);
        // The note is remembered as typed, before its line ends are converted for the body.
        EXPECT_EQ(g.MailNote, row.cancels ? std::nullopt : std::optional<std::string>(row.note));
        if (row.cancels) {
            EXPECT_EQ(ui.calls, std::vector<std::string>{"note"});
        } else {
            EXPECT_EQ(ui.calls, (std::vector<std::string>{"note", "clipboard"}));
            EXPECT_EQ(ui.clipboard, mailBody(g.game, row.note, {}));
        }
    }
}

TEST(MailSend, EmptyNoteNoPartsToTheClipboardIsOneLineBreak) {
    // The scripted note is an empty string by default, which differs from nullopt: an empty note
    // is still sent, and its line end is the whole mail.
    MailGame g;
    g.setOwnOptions(clipboardOptions());
    ScriptedMailUi ui;
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_EQ(ui.clipboard, "\r\n");
    EXPECT_FALSE(g.game.board.dirty());
}

// Drawing the board picture changes nothing: a flipped game just opened, or saved, asks nobody
// to save it after its mail is sent, and its board, hand and window stay as they were.
TEST(MailSend, TheMailOfAFlippedGameLeavesTheGameUnchanged) {
    MailGame g;
    TestGame flipped;
    flipped.turn();
    flipped.playAll({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}});
    flipped.game.board.setDirty(false);
    // Takes the account, settings and note from the MailGame but the turned game in place of its
    // own.
    MailContext context{flipped.game, g.account, g.settings, g.MailNote};
    flipped.game.MailOptions = clipboardOptions();
    flipped.game.MailOptions.IncludeBoard = true;
    flipped.game.MailOptionsSet = true;
    // Snapshot and cleared change list come after the setup, so the comparisons at the end cover
    // the send alone.
    const BoardSnapshot before = flipped.game.board.snapshot();
    flipped.board.changes.clear();
    ScriptedMailUi ui;

    EXPECT_EQ(MailSend(context, ui), MailOutcome::Delivered);

    // White's first rank must read from a to h with rank 1 at the edge, as on an unturned board.
    // The knight has gone from g1 to f3, which leaves the "=" of an empty dark square.
    EXPECT_NE(ui.clipboard.find(" 1 | R N B Q K B = R | 1"), std::string::npos) << ui.clipboard;
    EXPECT_FALSE(flipped.game.board.dirty());
    EXPECT_EQ(flipped.game.board.snapshot(), before);
    EXPECT_TRUE(flipped.board.changes.empty());
}

// Sends the same game twice, first with coordinate moves and then with SAN. The choice may change
// the readable list but not the block.
TEST(MailSend, MoveListInSanIsTheUsersOwnChoiceAndTheBlockStaysTheSame) {
    MailGame g;
    MailOptions o = clipboardOptions();
    o.IncludeMoveList = true;
    o.IncludeData = true;
    g.setOwnOptions(o);
    ScriptedMailUi coordinates;
    ASSERT_EQ(MailSend(g.context, coordinates), MailOutcome::Delivered);
    EXPECT_NE(coordinates.clipboard.find(" 1. e2-e4, \te7-e5\r\n 2. g1-f3, \tb8-c6\r\n"),
              std::string::npos)
        << coordinates.clipboard;

    // Ticked in Mail Options: kept with the defaults, since the game file has no field for it.
    MailOptionsForm form = MailOptionsForm::Load(g.game, g.settings);
    EXPECT_FALSE(form.moveListInSan);
    form.moveListInSan = true;
    form.OK(g.game, g.settings);
    // The choice is stored in the settings, under the defaults, and a form loaded afterwards must
    // read it back from there.
    EXPECT_EQ(profileNumber(g.settings.GetProfile("default", "chkMoveListSan")), 1);
    EXPECT_TRUE(MailOptionsForm::Load(g.game, g.settings).moveListInSan);
    ScriptedMailUi san;
    ASSERT_EQ(MailSend(g.context, san), MailOutcome::Delivered);
    EXPECT_NE(san.clipboard.find(" 1. e4, \te5\r\n 2. Nf3, \tNc6\r\n 3. Bc4, \t\r\n"),
              std::string::npos)
        << san.clipboard;
    // The game block, the truth the other copy reads, is the same in both mails.
    const auto block = [](const std::string& mail) {
        // Cuts the mail from the start of the block to its end. If the marker is missing, find
        // gives npos and substr throws, so a mail without a block fails the test instead of
        // comparing as equal.
        return mail.substr(mail.find("VARNEL-GAME-BEGIN"));
    };
    EXPECT_EQ(block(san.clipboard), block(coordinates.clipboard));
}

TEST(MailSend, AClipboardThatRefusesIsTold) {
    MailGame g;
    g.setOwnOptions(clipboardOptions());
    ScriptedMailUi ui;
    // The attempt appears in calls before the warning, and the outcome must report that the mail
    // did not get out.
    ui.clipboardTakesText = false;
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::NotDelivered);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"note", "clipboard",
                                                  std::string("warning: ") + ClipboardFailedText}));
}

TEST(MailSend, TheFileOfMethodTwoByteForByte) {
    MailGame g;
    MailOptions o;
    o.SendMethod = MailMethod::File;
    o.OutputFile = "chess-mail.txt";
    o.IncludeMoveList = true;
    o.IncludeBoard = true;
    g.setOwnOptions(o);
    // An existing file of that name is replaced, not appended to.
    writeBytes(g.temp.folder / "chess-mail.txt", std::string(5000, 'x'));
    ScriptedMailUi ui;
    // The bare line feed must reach the file as CR LF, like the line ends of the other parts.
    ui.note = "Your move, Bob.\nSee you, Ann";
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_EQ(ui.calls, std::vector<std::string>{"note"});
    // Compares with a stored file byte for byte, so a change to the layout of the mail needs that
    // file changed too. Any of the 5000 old bytes left behind would also fail here.
    // VARNEL_TEST_DATA_DIR has to come from the build.
    EXPECT_EQ(readBytes(g.temp.folder / "chess-mail.txt"),
              readBytes(std::filesystem::path(VARNEL_TEST_DATA_DIR) /
                        "mailsend-file-with-moves-and-board.txt"));
}

TEST(MailSend, AFileThatCannotBeWrittenIsToldByName) {
    struct Row {
        const char* name;
        std::string path;
        std::string warning;
        MailOutcome outcome;
    };
    // The outcomes differ on purpose: the first two rows try to write and fail, which is
    // NotDelivered, while an empty name leaves nothing to try and is Withheld. The warnings end in
    // the system's own error text, so the expected wording is that of a Unix-like system.
    const std::vector<Row> rows = {
        {"a missing folder", "missing/out.txt",
         "The mail could not be written to the file \"missing/out.txt\": No such file or "
         "directory.",
         MailOutcome::NotDelivered},
        {"a folder", "afolder",
         "The mail could not be written to the file \"afolder\": Is a directory.",
         MailOutcome::NotDelivered},
        {"no name", "", NoOutputFileText, MailOutcome::Withheld},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailGame g;
        // Gives the second row a folder where the mail file should go, so that opening it for
        // writing fails.
        std::filesystem::create_directory(g.temp.folder / "afolder");
        MailOptions o;
        o.SendMethod = MailMethod::File;
        o.OutputFile = row.path;
        o.LaunchApp = true;
        o.AppPath = "mailer";
        g.setOwnOptions(o);
        ScriptedMailUi ui;
        EXPECT_EQ(MailSend(g.context, ui), row.outcome);
        // The program still starts afterwards.
        EXPECT_EQ(ui.calls,
                  (std::vector<std::string>{"note", "warning: " + row.warning, "start: [mailer]"}));
    }
}

// An unknown method gets a warning and one visit to Mail Options. If the method is still unknown
// afterwards, the note window does not open and no program starts, although launching is switched
// on.
TEST(MailSend, AMethodNoButtonStandsForIsToldAndChosenInMailOptions) {
    struct Row {
        const char* name;
        std::optional<MailMethod> chosen;  // the method chosen in Mail Options
        MailOutcome outcome;
        std::vector<std::string> calls;
    };
    const std::string told = "warning: " + unknownMethodText(static_cast<MailMethod>(7));
    const std::vector<Row> rows = {
        {"Mail Options closed without a choice",
         std::nullopt,
         MailOutcome::NoMethod,
         {told, "options", std::string("information: ") + MailNotSentText}},
        {"the file chosen there",
         MailMethod::File,
         MailOutcome::Delivered,
         {told, "options", "note", "start: [mailer]"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailGame g;
        MailOptions o;
        o.SendMethod = static_cast<MailMethod>(7);
        o.OutputFile = "out.txt";
        o.LaunchApp = true;
        o.AppPath = "mailer";
        g.setOwnOptions(o);
        ScriptedMailUi ui;
        // The window returns false in both rows, since optionsClosedWithOk is not set. What counts
        // is the method found in the options afterwards, not how the window was closed.
        ui.onOptions = [&] {
            if (row.chosen) {
                MailOptionsForm form = MailOptionsForm::Load(g.game, g.settings);
                form.values.SendMethod = *row.chosen;
                form.OK(g.game, g.settings);
            }
        };
        EXPECT_EQ(MailSend(g.context, ui), row.outcome);
        EXPECT_EQ(ui.calls, row.calls);
        // In the row without a choice, an empty optional compares unequal to File, so the file is
        // expected to be absent.
        EXPECT_EQ(std::filesystem::exists(g.temp.folder / "out.txt"),
                  row.chosen == MailMethod::File);
    }
    EXPECT_NE(unknownMethodText(static_cast<MailMethod>(7)).find("send method 7"),
              std::string::npos);
}

// The command line is split into words and passed on without a shell. Quotes group words, while
// "$HOME;x" stays one literal argument: no variable is expanded and the semicolon does not begin a
// second command.
TEST(MailSend, StartsTheProgramDirectly) {
    struct Row {
        const char* name;
        std::string appPath;
        int launch;
        bool starts;
        std::vector<std::string> calls;
    };
    // The last two rows fail before any start: an unclosed quote cannot be split into words, and
    // blanks alone name no program. Each gives a warning and no start entry, even though
    // programsStart is true.
    const std::vector<Row> rows = {
        {"program and arguments",
         "mailer --to 'Bob Smith' $HOME;x",
         1,
         true,
         {"note", "clipboard", "start: [mailer] [--to] [Bob Smith] [$HOME;x]"}},
        {"the launch box clear", "mailer", 0, true, {"note", "clipboard"}},
        {"a program that does not start",
         "no-such-mailer -x",
         1,
         false,
         {"note", "clipboard", "start: [no-such-mailer] [-x]",
          "warning: The program \"no-such-mailer\" could not be started."}},
        {"a quote not closed",
         "mailer 'x",
         1,
         true,
         {"note", "clipboard", "warning: " + unreadableCommandText("mailer 'x")}},
        {"no program named",
         "   ",
         1,
         true,
         {"note", "clipboard", std::string("warning: ") + NoProgramText}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailGame g;
        MailOptions o = clipboardOptions();
        o.LaunchApp = row.launch;
        o.AppPath = row.appPath;
        g.setOwnOptions(o);
        ScriptedMailUi ui;
        ui.programsStart = row.starts;
        // What becomes of the program does not change what became of the mail.
        EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
        EXPECT_EQ(ui.calls, row.calls);
    }
}

// The question about the file comes first, then the one about the program, and both come before
// the note window. The user thus decides before writing anything.
TEST(MailSend, AReceivedProgramAndFileAreAskedAboutBeforeEitherIsUsed) {
    MailGame g;
    MailOptions o;
    o.SendMethod = MailMethod::File;
    o.OutputFile = "outbox.txt";
    o.LaunchApp = true;
    o.AppPath = "mailer --send outbox.txt";
    g.setReceivedOptions(o);
    const auto file = g.temp.folder / "outbox.txt";

    ScriptedMailUi ui;
    ui.note = "Hi";
    ui.answers = {true, true};
    bool usedBeforeAsked = false;
    // Looks at the state at each question and keeps a true once found, so a file written or a
    // program started before either question is caught.
    ui.onConfirm = [&] {
        usedBeforeAsked = usedBeforeAsked || std::filesystem::exists(file) || !ui.started.empty();
    };
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_FALSE(usedBeforeAsked);
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"confirm: " + outputFileQuestion("outbox.txt"),
                                        "confirm: " + programQuestion("mailer --send outbox.txt"),
                                        "note", "start: [mailer] [--send] [outbox.txt]"}));
    // The file holds a quote, the body "Hi" with its CR LF, a closing quote and a last CR LF.
    EXPECT_EQ(readBytes(file), "\"Hi\r\n\"\r\n");

    // Confirmed once: not asked again.
    ScriptedMailUi again;
    // This second window has no answers scripted, so a repeated question would be refused and the
    // mail withheld. Delivered therefore shows that both permissions were remembered.
    again.note = "Again";
    EXPECT_EQ(MailSend(g.context, again), MailOutcome::Delivered);
    EXPECT_EQ(again.calls,
              (std::vector<std::string>{"note", "start: [mailer] [--send] [outbox.txt]"}));
    EXPECT_EQ(readBytes(file), "\"Again\r\n\"\r\n");
}

// A single No withholds the whole mail, not just the refused part: nothing is written, nothing
// starts and the user is told that no mail was sent.
TEST(MailSend, ARefusedProgramOrFileSendsNothingAndIsAskedAgain) {
    struct Row {
        const char* name;
        std::vector<bool> answers;
        std::vector<std::string> calls;
    };
    const std::string fileQuestion = "confirm: " + outputFileQuestion("outbox.txt");
    const std::string programAsked = "confirm: " + programQuestion("rm -rf important");
    const std::string notSent = std::string("information: ") + MailNotSentText;
    const std::vector<Row> rows = {
        {"the file refused", {false}, {fileQuestion, notSent}},
        {"the file allowed, the program refused",
         {true, false},
         {fileQuestion, programAsked, notSent}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailGame g;
        MailOptions o;
        o.SendMethod = MailMethod::File;
        o.OutputFile = "outbox.txt";
        o.LaunchApp = true;
        o.AppPath = "rm -rf important";
        g.setReceivedOptions(o);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // The second time every question is answered No; what was allowed is not asked
            // again.
            ScriptedMailUi ui;
            ui.answers = round == 0 ? row.answers : std::vector<bool>{};
            EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Withheld);
            // Asked before the note window, which never opens after a No.
            const std::vector<std::string> expected =
                round == 0 || !row.answers.front()
                    ? row.calls
                    : std::vector<std::string>(row.calls.begin() + 1, row.calls.end());
            // In the first row the file was refused, so both rounds show the same calls. In the
            // second row the file was allowed in round 0 and stays allowed although that mail was
            // withheld, so round 1 drops the first entry and begins with the program question.
            EXPECT_EQ(ui.calls, expected);
            EXPECT_FALSE(std::filesystem::exists(g.temp.folder / "outbox.txt"));
            EXPECT_TRUE(ui.started.empty());
        }
    }
}

// Takes the options through a real save and load instead of setReceivedOptions, so it also checks
// that opening a game file does not turn its program and file into the user's own.
TEST(MailSend, AGameFileFromSomeoneElseAsksBeforeItsProgramAndFile) {
    MailGame g;
    {
        // The opponent plays e2-e4 and saves the game with mail options of their own.
        TestGame theirs;
        theirs.game.title = "Bob against Ann";
        theirs.playAll({{"e2", "e4"}});
        MailOptions o;
        o.SendMethod = MailMethod::File;
        o.OutputFile = "reply.txt";
        o.LaunchApp = true;
        o.AppPath = "mailer reply.txt";
        o.IncludeMoveList = true;
        theirs.game.MailOptions = o;
        theirs.game.MailOptionsSet = true;
        ASSERT_TRUE(SaveGame(theirs.game, theirs.files, "from-bob.vrn"));
    }
    ScriptedFileView files;
    ASSERT_TRUE(LoadGame(g.game, files, "from-bob.vrn"));
    // Without this flag MailSend would open Mail Options first, and the questions expected below
    // would not be what is tested.
    ASSERT_TRUE(g.game.MailOptionsSet);

    ScriptedMailUi ui;
    ui.note = "Hi";
    ui.answers = {true, true};
    bool usedBeforeAsked = false;
    ui.onConfirm = [&] {
        usedBeforeAsked = usedBeforeAsked || std::filesystem::exists(g.temp.folder / "reply.txt") ||
                          !ui.started.empty();
    };
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_FALSE(usedBeforeAsked);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"confirm: " + outputFileQuestion("reply.txt"),
                                                  "confirm: " + programQuestion("mailer reply.txt"),
                                                  "note", "start: [mailer] [reply.txt]"}));
    // One half move gives one list line that ends after the tab. The blank lines around the list
    // stay inside the quotes.
    EXPECT_EQ(readBytes(g.temp.folder / "reply.txt"), "\"Hi\r\n\r\n 1. e2-e4, \t\r\n\r\n\"\r\n");
}

// The counterpart of the received options: the same kind of file and program, entered through the
// form, must raise no question. No answers are scripted, so a question would withhold the mail.
TEST(MailSend, TypedProgramsAndFilesAreNotAskedAbout) {
    MailGame g;
    MailOptions o;
    o.SendMethod = MailMethod::File;
    o.OutputFile = "outbox.txt";
    o.LaunchApp = true;
    o.AppPath = "mailer";
    g.setOwnOptions(o);
    ScriptedMailUi ui;
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"note", "start: [mailer]"}));
    EXPECT_TRUE(std::filesystem::exists(g.temp.folder / "outbox.txt"));
}

TEST(MailSend, OnlyWhatIsUsedIsAskedAbout) {
    MailGame g;
    MailOptions o;
    // Received file and program names are present but idle, so asking about them would only bother
    // the user. The questions depend on what this mail will really use.
    o.SendMethod = MailMethod::Clipboard;  // no file is written
    o.OutputFile = "outbox.txt";
    o.LaunchApp = false;  // no program is started
    o.AppPath = "mailer";
    g.setReceivedOptions(o);
    ScriptedMailUi ui;
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"note", "clipboard"}));
}

TEST(MailSend, WithoutProgramsToLaunchTheMailStillGoesOut) {
    // A tool without a desktop: whatever the options say about a program, none is asked about,
    // read or started, and nothing about one is remembered; the mail goes out as it would.
    struct Row {
        const char* name;
        int method;
        bool received;  // the options came with a game file
        std::string appPath;
        std::vector<std::string> calls;
    };
    // Method 1 is the clipboard and method 2 the file, as the checks at the end of the loop show.
    // The last two commands would bring a warning if launching were possible; here they pass
    // without a word.
    const std::vector<Row> rows = {
        {"a program the user typed", 1, false, "mailer", {"note", "clipboard"}},
        {"a program a game file brought, with its file",
         2,
         true,
         "mailer --send outbox.txt",
         {"confirm: " + outputFileQuestion("outbox.txt"), "note"}},
        {"a command that cannot be read", 1, false, "mailer 'x", {"note", "clipboard"}},
        {"no program named", 1, false, "   ", {"note", "clipboard"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MailGame g;
        // Set on the context, not in the options: LaunchApp stays true in all rows and must be
        // overruled.
        g.context.launchPrograms = false;
        MailOptions o;
        o.SendMethod = static_cast<MailMethod>(row.method);
        o.OutputFile = "outbox.txt";
        o.LaunchApp = true;
        o.AppPath = row.appPath;
        if (row.received) {
            g.setReceivedOptions(o);
        } else {
            g.setOwnOptions(o);
        }
        ScriptedMailUi ui;
        ui.note = "Hi";
        // Yes is ready for two questions although at most one is expected. A stray program
        // question would be accepted and then show up in calls and in the trust check below.
        ui.answers = {true, true};
        EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
        EXPECT_EQ(ui.calls, row.calls);
        EXPECT_TRUE(ui.started.empty());
        if (row.method == 1) {
            EXPECT_EQ(ui.clipboard, "Hi\r\n");
        } else {
            EXPECT_EQ(readBytes(g.temp.folder / "outbox.txt"), "\"Hi\r\n\"\r\n");
        }
        if (row.received) {
            // Allowing the file must not carry over to the program that came with it, which would
            // otherwise start unasked once launching is possible.
            EXPECT_FALSE(TrustList(g.settings).isTrusted(TrustKind::Program, row.appPath));
        }
    }
}

TEST(MailSend, WithoutProgramsToLaunchAMailBySmtpGoesOut) {
    REQUIRE_SMTP_SERVER();
    MailGame g;
    g.context.launchPrograms = false;
    testing::SmtpTestServer server({}, g.temp.folder);
    // The port is known only from the running server, so the account is made after it. The context
    // was built earlier and still has to see this account.
    g.account = testing::loopbackAccount(server.portText(), "ann@example.org");
    MailOptions o;
    o.SendMethod = MailMethod::Smtp;
    o.Recipient = "bob@example.org";
    o.LaunchApp = true;
    o.AppPath = "mailer";
    g.setReceivedOptions(o);
    ScriptedMailUi ui;
    ui.note = "Your move.";
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"note", "information: Mail Sent Successfully"}));
    // Asks the server itself, so success means that exactly one message arrived and not merely
    // that the user was told so.
    EXPECT_EQ(server.events("message").size(), 1u);
}

TEST(MailSend, AnSmtpErrorIsShownThenTheProgramStarts) {
    MailGame g;
    g.account.UserAddress = "ann@example.org";
    // Names under .invalid are reserved and do not resolve, so the error comes from the host
    // lookup and no mail server is needed.
    g.account.Server = "mail.example.invalid";
    g.account.Domain = "example.org";
    MailOptions o;
    o.SendMethod = MailMethod::Smtp;
    o.Recipient = "bob@example.org";
    o.LaunchApp = true;
    o.AppPath = "mailer";
    g.setOwnOptions(o);
    ScriptedMailUi ui;
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::NotDelivered);
    // Guards the index size() - 2 below, which would wrap around on a shorter list. Further
    // entries between the note and the warning are allowed.
    ASSERT_GE(ui.calls.size(), 3u);
    EXPECT_EQ(ui.calls.front(), "note");
    EXPECT_EQ(ui.calls[ui.calls.size() - 2],
              "warning: 1001 - Host not found. Server: mail.example.invalid, port 587 (sending by "
              "SMTP).");
    // The program starts even after a failed send, and only once the error has been shown.
    EXPECT_EQ(ui.calls.back(), "start: [mailer]");
}

TEST(MailSend, SendsTheBodyToTheRecipientWithTheTitleAsSubject) {
    REQUIRE_SMTP_SERVER();
    MailGame g;
    testing::SmtpTestServer server({}, g.temp.folder);
    g.account.UserName = "Ann Lee";
    g.account = testing::loopbackAccount(server.portText(), "ann@example.org");
    MailOptions o;
    o.SendMethod = MailMethod::Smtp;
    o.Recipient = "bob@example.org";
    o.IncludeMoveList = true;
    o.LaunchApp = true;
    o.AppPath = "mailer";
    g.setOwnOptions(o);
    ScriptedMailUi ui;
    ui.note = "Your move.";
    EXPECT_EQ(MailSend(g.context, ui), MailOutcome::Delivered);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"note", "information: Mail Sent Successfully",
                                                  "start: [mailer]"}));
    const auto messages = server.events("message");
    // Must stop the test on any other count, because the lines below read the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].list.at("rcpt_tos"), std::vector<std::string>{"bob@example.org"});
    // The title of the game becomes the subject, while the sender's address comes from the
    // account.
    EXPECT_EQ(messages[0].text.at("subject"), "Ann against Bob");
    EXPECT_EQ(messages[0].text.at("mail_from"), "ann@example.org");
    const std::string body = messages[0].text.at("body");
    EXPECT_NE(body.find("Your move."), std::string::npos) << body;
    // The line of the last move, found next to the note, shows that the move list travelled by
    // SMTP too and not just the typed text.
    EXPECT_NE(body.find(" 3. f1-c4, \t"), std::string::npos) << body;
}

// A failed write must neither shorten the old file nor leave a partial new one, so the old bytes
// have to stay untouched until the new mail is completely written.
TEST(MailFile, AFullDiskLeavesTheOldFileWhole) {
    TempSettings temp;
    const auto path = temp.folder / "outbox.txt";
    const std::string old = "\"the mail before\"\r\n";
    writeBytes(path, old);
    std::string error;
    {
        // The disk fills up after a few bytes of the new mail.
        testing::FileSizeLimit full(old.size());
        // The limit equals the 19 bytes of the old file, so a mail of 4000 runs into it partway.
        // The block ends the limit before the checks read the folder.
        EXPECT_FALSE(writeMailFile(path.string(), std::string(4000, 'x'), error));
    }
    EXPECT_EQ(error, "The mail could not be written to the file \"" + path.string() +
                         "\": File too large.");
    EXPECT_EQ(readBytes(path), old);
    // Counts the entries in the folder: one means that just the old file is left, with no
    // unfinished temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.folder),
                            std::filesystem::directory_iterator{}),
              1);
}

// The body is not escaped: quotes inside it stay as they are. Its own line break comes before the
// closing quote, and an empty body leaves two quotes and a line break.
TEST(MailFile, WritesQuoteBodyQuoteLineBreak) {
    EXPECT_EQ(mailFileText(""), "\"\"\r\n");
    EXPECT_EQ(mailFileText("say \"hi\"\r\n"), "\"say \"hi\"\r\n\"\r\n");
}

}  // namespace
}  // namespace varnel
