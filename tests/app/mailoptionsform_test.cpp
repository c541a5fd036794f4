/*
 * Takes the mail options form through its whole round: Load fills its values, a test edits them as
 * a user would, then OK writes them to the game and MakeDefault to section "default" of the
 * settings. Load shows the game's own options once MailOptionsSet is true and the stored defaults
 * before that, so many tests turn on that flag. OK also records in the settings which program and
 * output file the user has confirmed, and the last tests read that back through TrustList. Each
 * test creates its TempSettings before it uses a SettingsFile, so that it works on settings of its
 * own.
 */
#include "app/mailoptionsform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/trustlist.h"
#include "record/gamefile.h"
#include "recordingviews.h"
#include "scriptedfileview.h"
#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::TempSettings;

// The game is built from errors, and members are built in the order they are declared, so errors
// has to stay first.
struct OptionsGame {
    testing::RecordingErrors errors;
    Game game{errors};
};

// Options as an opened game file could bring them, with the board left out so that the boxes are
// not all alike. The tests that use them repeat these texts word for word in what they expect, so
// a change here has to be made there too.
MailOptions receivedOptions() {
    MailOptions o;
    o.SendMethod = MailMethod::File;
    o.Recipient = "bob@example.org";
    o.OutputFile = "/tmp/outbox/chess.txt";
    o.LaunchApp = true;
    o.AppPath = "mailer --send";
    o.IncludeMoveList = true;
    o.IncludeBoard = false;
    o.IncludeData = true;
    return o;
}

// The check boxes come in the order launch, move list, board, data, with the program's text
// between the first two; swapped arguments would still compile. What MakeDefault stores as
// chkMoveListSan has no parameter here and is not compared.
void expectForm(const MailOptionsForm& f, MailMethod method, const std::string& internet,
                const std::string& file, bool launch, const std::string& app, bool moveList,
                bool board, bool data) {
    EXPECT_EQ(f.values.SendMethod, method);
    EXPECT_EQ(f.values.Recipient, internet);
    EXPECT_EQ(f.values.OutputFile, file);
    EXPECT_EQ(f.values.LaunchApp, launch);
    EXPECT_EQ(f.values.AppPath, app);
    EXPECT_EQ(f.values.IncludeMoveList, moveList);
    EXPECT_EQ(f.values.IncludeBoard, board);
    EXPECT_EQ(f.values.IncludeData, data);
}

// With no defaults stored and no options set, a missing number counts as 0, which is Smtp for the
// method and unchecked for a box.
TEST(MailOptionsForm, FirstUseShowsMethodZeroAndNothingElse) {
    TempSettings temp;
    OptionsGame g;
    const auto form = MailOptionsForm::Load(g.game, SettingsFile());
    expectForm(form, MailMethod::Smtp, "", "", false, "", false, false, false);
}

TEST(MailOptionsForm, MakeDefaultThenANewGameShowsTheDefaults) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame first;
    MailOptionsForm form = MailOptionsForm::Load(first.game, settings);
    form.values.SendMethod = MailMethod::File;
    form.values.Recipient = "bob@example.org";
    form.values.OutputFile = "chess mail.txt";
    form.values.IncludeMoveList = true;
    form.MakeDefault(settings);
    // Numbers are written with a blank before them and texts without one. The recipient has no
    // line at all: it belongs to one game, so the next game below gets the method and the file but
    // an empty recipient.
    EXPECT_EQ(temp.ini(),
              "[default]\n"
              "optMail= 2\n"
              "txtFile=chess mail.txt\n"
              "chkLaunch= 0\n"
              "txtApp=\n"
              "chkMoveList= 1\n"
              "chkCharBoard= 0\n"
              "chkData= 0\n"
              "chkMoveListSan= 0\n");

    OptionsGame next;
    expectForm(MailOptionsForm::Load(next.game, settings), MailMethod::File, "", "chess mail.txt",
               false, "", true, false, false);
}

TEST(MailOptionsForm, MakeDefaultThenCancelStoresOnlyTheDefaults) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    g.game.MailOptions.Recipient = "kept@example.org";
    const MailOptions before = g.game.MailOptions;
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    form.values.SendMethod = MailMethod::Clipboard;
    form.values.IncludeBoard = true;
    form.MakeDefault(settings);
    // Cancel: the form is dropped.
    EXPECT_FALSE(g.game.MailOptionsSet);
    EXPECT_EQ(g.game.MailOptions, before);
    // Reads back as "1" although numbers are written with a blank in front: GetProfile gives the
    // value without it.
    EXPECT_EQ(settings.GetProfile("default", "optMail"), "1");
    EXPECT_EQ(settings.GetProfile("default", "chkCharBoard"), "1");
}

TEST(MailOptionsForm, ASetGameShowsItsOwnOptionsWithTheRecipient) {
    TempSettings temp;
    SettingsFile settings;
    // Defaults that differ from the game's options in method and file, so a Load that fell back on
    // them would show at once.
    settings.WriteProfile("default", "optMail", " 1");
    settings.WriteProfile("default", "txtFile", "default.txt");
    OptionsGame g;
    g.game.MailOptions = receivedOptions();
    g.game.MailOptionsSet = true;
    expectForm(MailOptionsForm::Load(g.game, settings), MailMethod::File, "bob@example.org",
               "/tmp/outbox/chess.txt", true, "mailer --send", true, false, true);
}

TEST(MailOptionsForm, OkStoresTheControlsAndLeavesTheGameUnchanged) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    // Starts from a clean board, so a flag raised by OK could be seen: changing mail options does
    // not count as a change to the game.
    g.game.board.setDirty(false);
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    form.values.SendMethod = MailMethod::Clipboard;
    form.values.Recipient = "bob@example.org";
    form.values.OutputFile = "out.txt";
    form.values.LaunchApp = true;
    form.values.AppPath = "mailer";
    form.values.IncludeMoveList = true;
    form.values.IncludeBoard = true;
    form.values.IncludeData = true;
    form.OK(g.game, settings);
    const MailOptions& o = g.game.MailOptions;
    EXPECT_EQ(o.SendMethod, MailMethod::Clipboard);
    EXPECT_EQ(o.Recipient, "bob@example.org");
    EXPECT_EQ(o.OutputFile, "out.txt");
    EXPECT_EQ(o.LaunchApp, 1);
    EXPECT_EQ(o.AppPath, "mailer");
    EXPECT_EQ(o.IncludeMoveList, 1);
    EXPECT_EQ(o.IncludeBoard, 1);
    EXPECT_EQ(o.IncludeData, 1);
    EXPECT_TRUE(g.game.MailOptionsSet);
    EXPECT_FALSE(g.game.board.dirty());

    // The other direction: an OK that cleared the flag would pass the check above, but would lose
    // the mark of moves not yet saved.
    g.game.board.setDirty(true);
    MailOptionsForm::Load(g.game, settings).OK(g.game, settings);
    EXPECT_TRUE(g.game.board.dirty());
}

TEST(MailOptionsForm, OkWithNothingChangedStillSetsTheOptions) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    // The values equal those of a new MailOptions, yet OK must still set the flag. From then on
    // the game shows these options even if the defaults change.
    MailOptionsForm::Load(g.game, settings).OK(g.game, settings);
    EXPECT_TRUE(g.game.MailOptionsSet);
    EXPECT_EQ(g.game.MailOptions, MailOptions{});
}

TEST(MailOptionsForm, TheHiddenBoxIsCarriedThroughOkAndMakeDefault) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    // No line of this test edits IncludeData in the form. It has to travel from the game through
    // Load, OK and MakeDefault by itself, or an OK given for something else would switch it off.
    g.game.MailOptions.IncludeData = true;
    g.game.MailOptionsSet = true;
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    EXPECT_TRUE(form.values.IncludeData);
    form.OK(g.game, settings);
    EXPECT_EQ(g.game.MailOptions.IncludeData, 1);
    form.MakeDefault(settings);
    EXPECT_EQ(settings.GetProfile("default", "chkData"), "1");
    // A new game has no options set, so a checked value here can only have come from chkData in
    // the defaults.
    OptionsGame fresh;
    EXPECT_TRUE(MailOptionsForm::Load(fresh.game, settings).values.IncludeData);
}

TEST(MailOptionsForm, TheOptionsSurviveSavingAndOpening) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame saved;
    MailOptionsForm form = MailOptionsForm::Load(saved.game, settings);
    form.values.SendMethod = MailMethod::File;
    form.values.Recipient = "bob@example.org";
    form.values.OutputFile = "reply.txt";
    form.values.LaunchApp = true;
    form.values.AppPath = "mailer --send";
    form.values.IncludeBoard = true;
    form.values.IncludeData = true;
    form.OK(saved.game, settings);
    testing::ScriptedFileView files;
    ASSERT_TRUE(SaveGame(saved.game, files, "options.vrn"));

    OptionsGame opened;
    ASSERT_TRUE(LoadGame(opened.game, files, "options.vrn"));
    // The flag has to come back from the file along with the options. Without it, Load below would
    // show the defaults, which are empty here.
    EXPECT_TRUE(opened.game.MailOptionsSet);
    // Compares the options as a whole, so it also covers what expectForm has no parameter for.
    EXPECT_EQ(opened.game.MailOptions, saved.game.MailOptions);
    expectForm(MailOptionsForm::Load(opened.game, settings), MailMethod::File, "bob@example.org",
               "reply.txt", true, "mailer --send", false, true, true);
}

// The method is stored as the number of its enum value, in the game and in the defaults alike. 7
// is none of the three methods and still goes through both unchanged.
TEST(MailOptionsForm, MethodRule) {
    struct Row {
        MailMethod method;
        int stored;
    };
    const std::vector<Row> rows = {{MailMethod::Smtp, 0},
                                   {MailMethod::Clipboard, 1},
                                   {MailMethod::File, 2},
                                   {static_cast<MailMethod>(7), 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        TempSettings temp;
        SettingsFile settings;
        OptionsGame g;
        // Made without Load, so nothing but the method set on the next line differs from an empty
        // form.
        MailOptionsForm form;
        form.values.SendMethod = row.method;
        form.OK(g.game, settings);
        EXPECT_EQ(static_cast<int>(g.game.MailOptions.SendMethod), row.stored);
        form.MakeDefault(settings);
        // Compared as a number, so the blank written before it does not matter.
        EXPECT_EQ(profileNumber(settings.GetProfile("default", "optMail")), row.stored);
    }
}

// Load reads a stored default as a number and rounds it before using it. A method outside 0 to 2
// then shows as Smtp, while a box is checked for any number but 0. So "1.6" becomes 2, which is
// File and checked; "0.4" becomes 0, which is Smtp and unchecked; "-1" is no method, but checks
// the box.
TEST(MailOptionsForm, NumbersNoControlStandsFor) {
    struct Row {
        const char* name;
        const char* stored;
        MailMethod method;  // what optMail shows for the value
        bool check;         // whether a check box shows checked for it
    };
    const std::vector<Row> rows = {
        {"zero", " 0", MailMethod::Smtp, false},
        {"one", " 1", MailMethod::Clipboard, true},
        {"two", " 2", MailMethod::File, true},
        {"three: no method, box checked", " 3", MailMethod::Smtp, true},
        {"minus one: no method, box checked", "-1", MailMethod::Smtp, true},
        {"letters read as 0", "yes", MailMethod::Smtp, false},
        {"a fraction rounds first", "1.6", MailMethod::File, true},
        {"a fraction that rounds to 0", "0.4", MailMethod::Smtp, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        // The same text goes under all five keys, so each row tries the rule for methods and the
        // rule for boxes on one value.
        temp.setIni(std::string("[default]\noptMail=") + row.stored + "\nchkLaunch=" + row.stored +
                    "\nchkMoveList=" + row.stored + "\nchkCharBoard=" + row.stored +
                    "\nchkData=" + row.stored + "\n");
        OptionsGame g;
        const auto form = MailOptionsForm::Load(g.game, SettingsFile());
        EXPECT_EQ(form.values.SendMethod, row.method);
        EXPECT_EQ(form.values.LaunchApp, row.check);
        EXPECT_EQ(form.values.IncludeMoveList, row.check);
        EXPECT_EQ(form.values.IncludeBoard, row.check);
        EXPECT_EQ(form.values.IncludeData, row.check);
    }

    // The same from a hand-edited game file (its check values other than 0 and 1 are read as
    // checked by the game file's reader).
    TempSettings temp;
    OptionsGame g;
    // Unlike a number from the defaults, an unknown method in a game that has its options set is
    // not turned into Smtp by Load. If it were, pressing OK without touching the method would
    // change how the game is sent.
    g.game.MailOptions.SendMethod = static_cast<MailMethod>(7);
    g.game.MailOptions.LaunchApp = true;
    g.game.MailOptions.IncludeBoard = true;
    g.game.MailOptionsSet = true;
    const auto form = MailOptionsForm::Load(g.game, SettingsFile());
    // The method is shown as none of the three, not as SMTP.
    EXPECT_EQ(form.values.SendMethod, static_cast<MailMethod>(7));
    EXPECT_TRUE(form.values.LaunchApp);
    EXPECT_TRUE(form.values.IncludeBoard);
    EXPECT_FALSE(form.values.IncludeMoveList);
    // Stored back, a method nobody chose stays as it was.
    SettingsFile settings;
    form.OK(g.game, settings);
    EXPECT_EQ(g.game.MailOptions.SendMethod, static_cast<MailMethod>(7));
    EXPECT_TRUE(g.game.MailOptions.LaunchApp);
    EXPECT_TRUE(g.game.MailOptions.IncludeBoard);
    // A method chosen replaces it.
    MailOptionsForm chosen = MailOptionsForm::Load(g.game, settings);
    chosen.values.SendMethod = MailMethod::Clipboard;
    chosen.OK(g.game, settings);
    EXPECT_EQ(g.game.MailOptions.SendMethod, MailMethod::Clipboard);
    // Choosing a method replaces only the method; a box that was unchecked stays so.
    EXPECT_FALSE(g.game.MailOptions.IncludeMoveList);
}

// Quotes are taken out at two points: by Load, for texts already in the settings, and by OK, for
// texts typed into the form.
TEST(MailOptionsForm, TextsNeverCarryADoubleQuote) {
    TempSettings temp;
    temp.setIni("[default]\ntxtFile=\"quoted\".txt\ntxtApp=say \"hi\"\n");
    SettingsFile settings;
    OptionsGame g;
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    EXPECT_EQ(form.values.OutputFile, "quoted.txt");
    EXPECT_EQ(form.values.AppPath, "say hi");
    form.values.Recipient = "\"Bob\" <bob@example.org>";
    // The carriage return and the line feed each become a blank, hence the two blanks in "mailer x
    // --now". Left in, they would split the text over several lines of the settings.
    form.values.AppPath = "mailer \"x\"\r\n--now";
    form.OK(g.game, settings);
    EXPECT_EQ(g.game.MailOptions.Recipient, "Bob <bob@example.org>");
    EXPECT_EQ(g.game.MailOptions.AppPath, "mailer x  --now");
    form.MakeDefault(settings);
    EXPECT_EQ(settings.GetProfile("default", "txtApp"), "mailer x  --now");
}

// OK confirms a text if it differs from what the game brought, and decides for the program and the
// file separately. In the third row "mailer --send" became "mailer --other", so the program is
// confirmed, while the file left as it came is not. Pressing OK alone must not confirm a program
// that the user may never have looked at.
TEST(MailOptionsForm, OkConfirmsWhatTheUserTyped) {
    struct Row {
        const char* name;
        bool fromGame;    // the game's options were set (as an opened game file sets them)
        std::string app;  // what the field holds at OK
        std::string file;
        bool appTrusted;
        bool fileTrusted;
    };
    const std::vector<Row> rows = {
        {"typed for a game without options", false, "mailer", "out.txt", true, true},
        {"left as the game file brought them", true, "mailer --send", "/tmp/outbox/chess.txt",
         false, false},
        {"the program changed, the file left", true, "mailer --other", "/tmp/outbox/chess.txt",
         true, false},
        {"the file changed, the program left", true, "mailer --send", "mine.txt", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        SettingsFile settings;
        OptionsGame g;
        // Without this the flag stays false and the form opens empty, so both texts of the first
        // row count as typed by the user.
        if (row.fromGame) {
            g.game.MailOptions = receivedOptions();
            g.game.MailOptionsSet = true;
        }
        MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
        form.values.AppPath = row.app;
        form.values.OutputFile = row.file;
        form.OK(g.game, settings);
        // Built after OK and from the settings alone, so it sees a confirmation only if OK stored
        // it there.
        TrustList trust(settings);
        EXPECT_EQ(trust.isTrusted(TrustKind::Program, row.app), row.appTrusted);
        EXPECT_EQ(trust.isTrusted(TrustKind::OutputFile, row.file), row.fileTrusted);
    }
}

// Nothing is edited here, and still both texts are confirmed. With no options set in the game,
// Load took them from the user's own defaults; the same untouched texts from a game's options
// would stay unconfirmed, as the test above shows.
TEST(MailOptionsForm, DefaultsAreTheUsersOwn) {
    TempSettings temp;
    SettingsFile settings;
    settings.WriteProfile("default", "txtApp", "my-mailer");
    settings.WriteProfile("default", "txtFile", "mine.txt");
    OptionsGame g;
    MailOptionsForm::Load(g.game, settings).OK(g.game, settings);
    TrustList trust(settings);
    EXPECT_TRUE(trust.isTrusted(TrustKind::Program, "my-mailer"));
    EXPECT_TRUE(trust.isTrusted(TrustKind::OutputFile, "mine.txt"));
}

}  // namespace
}  // namespace varnel
