#include "app/mailoptionsform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"
#include "app/trustlist.h"
#include "record/gamefile.h"
#include "recordingview.h"
#include "scriptedfileview.h"
#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::TempSettings;
using testing::RecordingView;

struct OptionsGame {
    RecordingView view;
    Game game{view, view};
};

MailOptions receivedOptions() {
    MailOptions o;
    o.SendMethod = 2;
    o.Recipient = "bob@example.org";
    o.OutputFile = "/tmp/outbox/chess.txt";
    o.LaunchApp = 1;
    o.AppPath = "mailer --send";
    o.IncludeMoveList = 1;
    o.IncludeBoard = 0;
    o.IncludeData = 1;
    return o;
}

void expectForm(const MailOptionsForm& f, int method, const std::string& internet,
                const std::string& file, int launch, const std::string& app, int moveList,
                int board, int data) {
    EXPECT_EQ(f.optMail, method);
    EXPECT_EQ(f.txtInternet, internet);
    EXPECT_EQ(f.txtFile, file);
    EXPECT_EQ(f.chkLaunch, launch);
    EXPECT_EQ(f.txtApp, app);
    EXPECT_EQ(f.chkMoveList, moveList);
    EXPECT_EQ(f.chkCharBoard, board);
    EXPECT_EQ(f.chkData, data);
}

TEST(MailOptionsForm, FirstUseShowsMethodZeroAndNothingElse) {
    TempSettings temp;
    OptionsGame g;
    const auto form = MailOptionsForm::Load(g.game, SettingsFile());
    expectForm(form, 0, "", "", 0, "", 0, 0, 0);
}

TEST(MailOptionsForm, MakeDefaultThenANewGameShowsTheDefaults) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame first;
    MailOptionsForm form = MailOptionsForm::Load(first.game, settings);
    form.optMail = 2;
    form.txtInternet = "bob@example.org";
    form.txtFile = "chess mail.txt";
    form.chkMoveList = 1;
    form.MakeDefault(settings);
    EXPECT_EQ(temp.ini(),
              "[default]\n"
              "optMail= 2\n"
              "txtFile=chess mail.txt\n"
              "chkLaunch= 0\n"
              "txtApp=\n"
              "chkMoveList= 1\n"
              "chkCharBoard= 0\n"
              "chkData= 0\n");

    OptionsGame next;
    expectForm(MailOptionsForm::Load(next.game, settings), 2, "", "chess mail.txt", 0, "", 1, 0, 0);
}

TEST(MailOptionsForm, MakeDefaultThenCancelStoresOnlyTheDefaults) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    g.game.MailOptions.Recipient = "kept@example.org";
    const MailOptions before = g.game.MailOptions;
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    form.optMail = 1;
    form.chkCharBoard = 1;
    form.MakeDefault(settings);
    // Cancel: the form is dropped.
    EXPECT_EQ(g.game.MailOptionsSet, FalseValue);
    EXPECT_EQ(g.game.MailOptions, before);
    EXPECT_EQ(settings.GetProfile("default", "optMail"), "1");
    EXPECT_EQ(settings.GetProfile("default", "chkCharBoard"), "1");
}

TEST(MailOptionsForm, ASetGameShowsItsOwnOptionsWithTheRecipient) {
    TempSettings temp;
    SettingsFile settings;
    settings.WriteProfile("default", "optMail", " 1");
    settings.WriteProfile("default", "txtFile", "default.txt");
    OptionsGame g;
    g.game.MailOptions = receivedOptions();
    g.game.MailOptionsSet = TrueValue;
    expectForm(MailOptionsForm::Load(g.game, settings), 2, "bob@example.org",
               "/tmp/outbox/chess.txt", 1, "mailer --send", 1, 0, 1);
}

TEST(MailOptionsForm, OkStoresTheControlsAndLeavesTheGameUnchanged) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    g.game.core.GameDirty = FalseValue;
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    form.optMail = 1;
    form.txtInternet = "bob@example.org";
    form.txtFile = "out.txt";
    form.chkLaunch = 1;
    form.txtApp = "mailer";
    form.chkMoveList = 1;
    form.chkCharBoard = 1;
    form.chkData = 1;
    form.OK(g.game, settings);
    const MailOptions& o = g.game.MailOptions;
    EXPECT_EQ(o.SendMethod, 1);
    EXPECT_EQ(o.Recipient, "bob@example.org");
    EXPECT_EQ(o.OutputFile, "out.txt");
    EXPECT_EQ(o.LaunchApp, 1);
    EXPECT_EQ(o.AppPath, "mailer");
    EXPECT_EQ(o.IncludeMoveList, 1);
    EXPECT_EQ(o.IncludeBoard, 1);
    EXPECT_EQ(o.IncludeData, 1);
    EXPECT_EQ(g.game.MailOptionsSet, TrueValue);
    EXPECT_EQ(g.game.core.GameDirty, FalseValue);

    g.game.core.GameDirty = TrueValue;
    MailOptionsForm::Load(g.game, settings).OK(g.game, settings);
    EXPECT_EQ(g.game.core.GameDirty, TrueValue);
}

TEST(MailOptionsForm, OkWithNothingChangedStillSetsTheOptions) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    MailOptionsForm::Load(g.game, settings).OK(g.game, settings);
    EXPECT_EQ(g.game.MailOptionsSet, TrueValue);
    EXPECT_EQ(g.game.MailOptions, MailOptions{});
}

TEST(MailOptionsForm, TheHiddenBoxIsCarriedThroughOkAndMakeDefault) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame g;
    g.game.MailOptions.IncludeData = 1;
    g.game.MailOptionsSet = TrueValue;
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    EXPECT_EQ(form.chkData, 1);
    form.OK(g.game, settings);
    EXPECT_EQ(g.game.MailOptions.IncludeData, 1);
    form.MakeDefault(settings);
    EXPECT_EQ(settings.GetProfile("default", "chkData"), "1");
    OptionsGame fresh;
    EXPECT_EQ(MailOptionsForm::Load(fresh.game, settings).chkData, 1);
}

TEST(MailOptionsForm, TheOptionsSurviveSavingAndOpening) {
    TempSettings temp;
    SettingsFile settings;
    OptionsGame saved;
    MailOptionsForm form = MailOptionsForm::Load(saved.game, settings);
    form.optMail = 2;
    form.txtInternet = "bob@example.org";
    form.txtFile = "reply.txt";
    form.chkLaunch = 1;
    form.txtApp = "mailer --send";
    form.chkCharBoard = 1;
    form.chkData = 1;
    form.OK(saved.game, settings);
    testing::ScriptedFileView files;
    ASSERT_TRUE(SaveGame(saved.game, files, "options.vrn"));

    OptionsGame opened;
    ASSERT_TRUE(LoadGame(opened.game, files, "options.vrn"));
    EXPECT_EQ(opened.game.MailOptionsSet, TrueValue);
    EXPECT_EQ(opened.game.MailOptions, saved.game.MailOptions);
    expectForm(MailOptionsForm::Load(opened.game, settings), 2, "bob@example.org", "reply.txt", 1,
               "mailer --send", 0, 1, 1);
}

TEST(MailOptionsForm, MethodRule) {
    struct Row {
        int optMail;
        int stored;
    };
    const std::vector<Row> rows = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {-1, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.optMail);
        TempSettings temp;
        SettingsFile settings;
        OptionsGame g;
        MailOptionsForm form;
        form.optMail = row.optMail;
        form.OK(g.game, settings);
        EXPECT_EQ(g.game.MailOptions.SendMethod, row.stored);
        form.MakeDefault(settings);
        EXPECT_EQ(profileNumber(settings.GetProfile("default", "optMail")), row.stored);
    }
}

TEST(MailOptionsForm, NumbersNoControlStandsFor) {
    struct Row {
        const char* name;
        const char* stored;
        int method;  // what optMail shows for the value
        int check;   // what a check box shows for it
    };
    const std::vector<Row> rows = {
        {"zero", " 0", 0, 0},
        {"one", " 1", 1, 1},
        {"two", " 2", 2, 1},
        {"three: no method, box checked", " 3", 0, 1},
        {"minus one: no method, box checked", "-1", 0, 1},
        {"letters read as 0", "yes", 0, 0},
        {"a fraction rounds first", "1.6", 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        temp.setIni(std::string("[default]\noptMail=") + row.stored + "\nchkLaunch=" + row.stored +
                    "\nchkMoveList=" + row.stored + "\nchkCharBoard=" + row.stored +
                    "\nchkData=" + row.stored + "\n");
        OptionsGame g;
        const auto form = MailOptionsForm::Load(g.game, SettingsFile());
        EXPECT_EQ(form.optMail, row.method);
        EXPECT_EQ(form.chkLaunch, row.check);
        EXPECT_EQ(form.chkMoveList, row.check);
        EXPECT_EQ(form.chkCharBoard, row.check);
        EXPECT_EQ(form.chkData, row.check);
    }

    // The same from a hand-edited game file.
    TempSettings temp;
    OptionsGame g;
    g.game.MailOptions.SendMethod = 7;
    g.game.MailOptions.LaunchApp = 2;
    g.game.MailOptions.IncludeBoard = -1;
    g.game.MailOptionsSet = TrueValue;
    const auto form = MailOptionsForm::Load(g.game, SettingsFile());
    EXPECT_EQ(form.optMail, 0);
    EXPECT_EQ(form.chkLaunch, 1);
    EXPECT_EQ(form.chkCharBoard, 1);
}

TEST(MailOptionsForm, TextsNeverCarryADoubleQuote) {
    TempSettings temp;
    temp.setIni("[default]\ntxtFile=\"quoted\".txt\ntxtApp=say \"hi\"\n");
    SettingsFile settings;
    OptionsGame g;
    MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
    EXPECT_EQ(form.txtFile, "quoted.txt");
    EXPECT_EQ(form.txtApp, "say hi");
    form.txtInternet = "\"Bob\" <bob@example.org>";
    form.txtApp = "mailer \"x\"\r\n--now";
    form.OK(g.game, settings);
    EXPECT_EQ(g.game.MailOptions.Recipient, "Bob <bob@example.org>");
    EXPECT_EQ(g.game.MailOptions.AppPath, "mailer x  --now");
    form.MakeDefault(settings);
    EXPECT_EQ(settings.GetProfile("default", "txtApp"), "mailer x  --now");
}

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
        if (row.fromGame) {
            g.game.MailOptions = receivedOptions();
            g.game.MailOptionsSet = TrueValue;
        }
        MailOptionsForm form = MailOptionsForm::Load(g.game, settings);
        form.txtApp = row.app;
        form.txtFile = row.file;
        form.OK(g.game, settings);
        TrustList trust(settings);
        EXPECT_EQ(trust.isTrusted(TrustKind::Program, row.app), row.appTrusted);
        EXPECT_EQ(trust.isTrusted(TrustKind::OutputFile, row.file), row.fileTrusted);
    }
}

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
