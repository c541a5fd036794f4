/*
 * Checks SettingsFile against real files: how its path is found, how keys in an INI file are read
 * and written and how failures are reported, then how profileNumber and profileNumberText turn
 * values into numbers and back. A TempSettings points the configuration folder at a folder of the
 * test's own, so it has to exist before settingsFilePath() is called. GetProfile and
 * sectionEntries read, WriteProfile changes one key, and errors go as text to the sink, which an
 * ErrorLog collects. Calls made while a Command lives share one read of the file.
 */
#include "app/settingsfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "filesizelimit.h"
#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::ErrorLog;
using mailtesting::TempSettings;

TEST(SettingsFilePath, FollowsTheConfigurationFolder) {
    TempSettings temp;
    struct Row {
        const char* name;
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    // Only an absolute XDG_CONFIG_HOME counts. Unset, empty and relative values fall back to
    // .config under HOME, so conf with HOME=/home/ann gives /home/ann/.config/varnel/varnel.ini.
    const std::vector<Row> rows = {
        {"XDG_CONFIG_HOME set", "/srv/conf", "/home/ann", "/srv/conf/varnel/varnel.ini"},
        {"XDG_CONFIG_HOME unset", nullptr, "/home/ann", "/home/ann/.config/varnel/varnel.ini"},
        {"XDG_CONFIG_HOME empty", "", "/home/ann", "/home/ann/.config/varnel/varnel.ini"},
        {"a relative XDG_CONFIG_HOME would follow the current folder", "conf", "/home/ann",
         "/home/ann/.config/varnel/varnel.ini"},
    };
    const char* oldHome = std::getenv("HOME");
    // Copied before the loop, because a later setenv may overwrite or free the storage that getenv
    // points to.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.xdg != nullptr) {
            ::setenv("XDG_CONFIG_HOME", row.xdg, 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        ::setenv("HOME", row.home, 1);
        EXPECT_EQ(settingsFilePath(), row.expected);
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(SettingsFilePath, NeverTheCurrentFolder) {
    TempSettings temp;
    const std::string before = settingsFilePath();
    std::filesystem::create_directory(temp.folder / "elsewhere");
    std::filesystem::current_path(temp.folder / "elsewhere");
    EXPECT_EQ(settingsFilePath(), before);
    EXPECT_EQ(before, temp.iniPath().string());
}

TEST(SettingsFile, NoFileReadsEmptyAndCreatesNothing) {
    TempSettings temp;
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    // A missing file is no error: reads give empty results, nothing is reported, and not even the
    // configuration folder is created.
    EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "");
    EXPECT_TRUE(settings.sectionEntries("mail").empty());
    EXPECT_FALSE(std::filesystem::exists(temp.configHome));
    EXPECT_TRUE(errors.lines.empty());
}

TEST(SettingsFile, FirstWriteCreatesFolderAndFile) {
    TempSettings temp;
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    settings.WriteProfile("mail", "txtServer", "smtp.example.org");
    EXPECT_EQ(temp.ini(), "[mail]\ntxtServer=smtp.example.org\n");
    EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "smtp.example.org");
    EXPECT_TRUE(errors.lines.empty());
    // Only the file itself: the temporary file it was written through is gone.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.iniPath().parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"varnel.ini"});
}

TEST(SettingsFile, WritesAnExistingFile) {
    const std::string mixed =
        "; Varnel settings\n"
        "[mail]\n"
        "txtUserName=Ann\n"
        "txtServer = old.example.org \n"
        "\n"
        "[default]\n"
        "optMail= 1\n"
        "\n"
        "[other]\n"
        "keep=this\n";
    struct Row {
        const char* name;
        std::string before;
        std::string section;
        std::string key;
        std::string value;
        std::string after;
    };
    // Where a line lands follows from the file. txtDomain goes right below txtServer, above the
    // blank line that closes [mail]; a new section gets a blank line in front unless the file is
    // empty. The line is written as key=value without blanks around the equals sign, so the blank
    // in optMail= 2 belongs to the value passed in. In the value with line breaks, CR and LF each
    // become one blank, which is why two blanks follow Ann.
    const std::vector<Row> rows = {
        {"an existing key is rewritten in place, the rest kept byte for byte", mixed, "mail",
         "txtServer", "new.example.org",
         "; Varnel settings\n[mail]\ntxtUserName=Ann\ntxtServer=new.example.org\n\n"
         "[default]\noptMail= 1\n\n[other]\nkeep=this\n"},
        {"keys and sections match without regard to case, keeping the file's spelling", mixed,
         "MAIL", "TXTSERVER", "x",
         "; Varnel settings\n[mail]\ntxtUserName=Ann\ntxtServer=x\n\n"
         "[default]\noptMail= 1\n\n[other]\nkeep=this\n"},
        {"a missing key goes below the last line of its section", mixed, "mail", "txtDomain",
         "example.org",
         "; Varnel settings\n[mail]\ntxtUserName=Ann\ntxtServer = old.example.org \n"
         "txtDomain=example.org\n\n[default]\noptMail= 1\n\n[other]\nkeep=this\n"},
        {"a missing section goes at the end after a blank line", mixed, "trusted", "program1",
         "mutt", mixed + "\n[trusted]\nprogram1=mutt\n"},
        {"a last line without a line end gets one", "[mail]\ntxtUserName=Ann", "mail", "txtServer",
         "s", "[mail]\ntxtUserName=Ann\ntxtServer=s\n"},
        {"a file of CR LF lines keeps them", "[mail]\r\ntxtUserName=Ann\r\n", "default", "optMail",
         " 2", "[mail]\r\ntxtUserName=Ann\r\n\r\n[default]\r\noptMail= 2\r\n"},
        {"an empty value stays as key=", "[mail]\ntxtServer=s\n", "mail", "txtServer", "",
         "[mail]\ntxtServer=\n"},
        {"a line break in a value becomes a blank", "", "mail", "txtUserName", "Ann\r\nLee\nX",
         "[mail]\ntxtUserName=Ann  Lee X\n"},
        {"a blank-led number keeps its blank in the file", "", "default", "chkData", " 1",
         "[default]\nchkData= 1\n"},
        {"the key of the second section of the same name is found",
         "[mail]\na=1\n[x]\n[mail]\nb=2\n", "mail", "b", "3", "[mail]\na=1\n[x]\n[mail]\nb=3\n"},
        {"a new key joins the first section of the name", "[mail]\na=1\n[x]\ny=1\n[mail]\nb=2\n",
         "mail", "c", "3", "[mail]\na=1\nc=3\n[x]\ny=1\n[mail]\nb=2\n"},
        {"a comment line that looks like the key is left alone", "[mail]\n;txtServer=s\n", "mail",
         "txtServer", "t", "[mail]\n;txtServer=s\ntxtServer=t\n"},
        {"a byte order mark stays in front", "\xEF\xBB\xBF[mail]\na=1\n", "mail", "a", "2",
         "\xEF\xBB\xBF[mail]\na=2\n"},
        {"names with blanks at their ends are the names without them", mixed, " mail\t",
         " txtServer ", "x",
         "; Varnel settings\n[mail]\ntxtUserName=Ann\ntxtServer=x\n\n"
         "[default]\noptMail= 1\n\n[other]\nkeep=this\n"},
        {"new names are written without blanks at their ends", "", " trusted ", "\tprogram1 ",
         "mutt", "[trusted]\nprogram1=mutt\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        ErrorLog errors;
        // An empty before means no file at all, so those rows test a write that starts from
        // nothing.
        if (!row.before.empty()) {
            temp.setIni(row.before);
        }
        SettingsFile settings(settingsFilePath(), errors.sink());
        settings.WriteProfile(row.section, row.key, row.value);
        EXPECT_EQ(temp.ini(), row.after);
        EXPECT_TRUE(errors.lines.empty());
    }
}

TEST(SettingsFile, WritingAKeyTwiceLeavesOneLine) {
    TempSettings temp;
    SettingsFile settings;
    settings.WriteProfile("mail", "txtUserName", "Ann");
    // The second write has to find the line of the first and replace it, not append another below.
    settings.WriteProfile("mail", "txtUserName", "Bob");
    EXPECT_EQ(temp.ini(), "[mail]\ntxtUserName=Bob\n");
}

// A value written as the file holds it already leaves the file as it is: nothing is rewritten.
TEST(SettingsFile, WritingTheValueTheFileHoldsChangesNothing) {
    TempSettings temp;
    temp.setIni("[recent]\nFile1=/home/ann/game.vrn\n");
    // A rewrite goes through a temporary file that takes the old one's place. Both exist for a
    // moment, so the new file has another inode number, and an unchanged number means that nothing
    // was rewritten.
    const auto inode = [] {
        struct stat st {};
        EXPECT_EQ(stat(settingsFilePath().c_str(), &st), 0);
        return st.st_ino;
    };
    const auto before = inode();
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    settings.WriteProfile("recent", "File1", "/home/ann/game.vrn");
    EXPECT_EQ(inode(), before);
    settings.WriteProfile("recent", "File1", "/home/ann/other.vrn");
    EXPECT_NE(inode(), before);
    EXPECT_EQ(temp.ini(), "[recent]\nFile1=/home/ann/other.vrn\n");
    EXPECT_TRUE(errors.lines.empty());
}

TEST(SettingsFile, ReadsValues) {
    TempSettings temp;
    const std::string longValue(500, 'v');
    // Mixes LF and CR LF ends, tabs, blanks inside a section's brackets, and the section names
    // mail and Mail, which reading has to treat as one.
    temp.setIni(
        "[mail]\n"
        "txtUserName=  Ann Lee  \n"
        "txtServer\t=\tsmtp.example.org\t\r\n"
        "txtDomain=\n"
        "txtLogin=a=b=c\n"
        "txtCAFile=" +
        longValue +
        "\n"
        "; txtPort=25\n"
        "not a key line\n"
        "[ default ]\n"
        "optMail= 2\n"
        "txtUserName=from another section\n"
        "[Mail]\n"
        "txtPort=2525\n");
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        std::string expected;
    };
    // txtPort shows the order of the search: the line in [mail] starts with a semicolon and does
    // not count, so the lookup goes on to [Mail] and finds 2525. txtLogin is split at its first
    // equals sign only, which leaves a=b=c as the value.
    const std::vector<Row> rows = {
        {"blanks at either end are dropped, blanks inside kept", "mail", "txtUserName", "Ann Lee"},
        {"tabs and a CR are blanks too", "mail", "txtServer", "smtp.example.org"},
        {"an empty value", "mail", "txtDomain", ""},
        {"an equals sign inside the value", "mail", "txtLogin", "a=b=c"},
        {"a long value comes back whole", "mail", "txtCAFile", longValue},
        {"a comment is no key; a later section of the same name is", "mail", "txtPort", "2525"},
        {"a blank-led number comes back without its blank", "default", "optMail", "2"},
        {"section names lose their blanks and match without regard to case", "DEFAULT", "OPTMAIL",
         "2"},
        {"a key of another section is not found", "default", "txtServer", ""},
        {"a missing section", "nothing", "optMail", ""},
    };
    SettingsFile settings;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(settings.GetProfile(row.section, row.key), row.expected);
    }
    const auto entries = settings.sectionEntries("default");
    ASSERT_EQ(entries.size(), 2u);
    // Entries come in file order with their values trimmed, so the line optMail= 2 gives the value
    // 2.
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"optMail", "2"}));
    EXPECT_EQ(entries[1].first, "txtUserName");
}

TEST(SettingsFile, RoundTripsValuesWhole) {
    struct Row {
        const char* name;
        std::string written;
        std::string read;
    };
    // Blanks at the ends are trimmed on reading, so a caller who needs them has to encode the
    // value first. A bracket or semicolon does no harm here because the line starts with the key,
    // not with the value.
    const std::vector<Row> rows = {
        {"100 characters", std::string(100, 'a'), std::string(100, 'a')},
        {"a path of 300 characters", "/home/ann/" + std::string(290, 'p'),
         "/home/ann/" + std::string(290, 'p')},
        {"blanks around are lost", "   padded   ", "padded"},
        {"UTF-8", "Jörg Müller – Schach", "Jörg Müller – Schach"},
        {"brackets and semicolons inside", "[a];b", "[a];b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        SettingsFile settings;
        settings.WriteProfile("mail", "txtUserName", row.written);
        EXPECT_EQ(settings.GetProfile("mail", "txtUserName"), row.read);
    }
}

TEST(SettingsFile, FailuresGoToTheSinkAndNoFurther) {
    struct Row {
        const char* name;
        // Makes the situation inside the test's folder.
        void (*arrange)(const TempSettings&);
    };
    // Unlike a missing file, which reads as empty without a word, both rows make the read fail. In
    // the second, varnel is a plain file where a folder is needed, so no varnel.ini can be opened
    // or created below it.
    const std::vector<Row> rows = {
        {"the settings file is a folder",
         [](const TempSettings& t) { std::filesystem::create_directories(t.iniPath()); }},
        {"the settings folder is a file",
         [](const TempSettings& t) {
             mailtesting::writeBytes(t.configHome / "varnel", "not a folder");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        row.arrange(temp);
        ErrorLog errors;
        SettingsFile settings(settingsFilePath(), errors.sink());
        // The caller gets the same empty value as for a missing key; only the sink tells the
        // difference.
        EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "");
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_TRUE(errors.lines[0].ends_with("/GetProfile")) << errors.lines[0];
        EXPECT_NE(errors.lines[0].find(temp.iniPath().string()), std::string::npos);
        // Cleared so that the write's own report is counted. Without a Command around them, the
        // read and the write each report their failure.
        errors.lines.clear();
        settings.WriteProfile("mail", "txtServer", "s");
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_TRUE(errors.lines[0].ends_with("/WriteProfile")) << errors.lines[0];
    }
}

TEST(SettingsFile, AFailedWriteLeavesTheFileAsItWas) {
    TempSettings temp;
    const std::string before = "[mail]\ntxtServer=smtp.example.org\n";
    temp.setIni(before);
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    {
        // The disk fills up while the new file is written.
        testing::FileSizeLimit full(before.size());
        // The file holds 34 bytes, which is also the limit. With the new line of 39 bytes it would
        // need 73, so the write cannot finish.
        settings.WriteProfile("mail", "txtUserName", "a name that no longer fits");
    }
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_TRUE(errors.lines[0].ends_with("/WriteProfile")) << errors.lines[0];
    EXPECT_EQ(temp.ini(), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.iniPath().parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    // The half-written temporary file has to be cleaned up as well, or a failure would leave it
    // behind next to the settings.
    EXPECT_EQ(names, std::vector<std::string>{"varnel.ini"});
}

// The file's names are read without blanks at their ends, so the names a caller gives are
// matched the same way: a value written under a name reads back under that name.
TEST(SettingsFile, ReadsBackUnderNamesWithBlanksAtTheirEnds) {
    TempSettings temp;
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    settings.WriteProfile(" h", " w", "1");
    // Must hit the line written just before; were the names compared with their blanks, the file
    // would get a second w line.
    settings.WriteProfile(" h", " w", "2");
    EXPECT_EQ(settings.GetProfile(" h", " w"), "2");
    EXPECT_EQ(settings.GetProfile("h", "w"), "2");
    EXPECT_EQ(settings.sectionEntries("h "),
              (std::vector<std::pair<std::string, std::string>>{{"w", "2"}}));
    EXPECT_EQ(temp.ini(), "[h]\nw=2\n");
    EXPECT_TRUE(errors.lines.empty());
}

TEST(SettingsFile, NamesTheFileCannotHoldAreRefused) {
    TempSettings temp;
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    // Written out, such names would be read back as something else: ma]il would end its section at
    // the bracket, k=ey would split into k and ey=v, and a line break would cut the key in two.
    // They are refused before the file is touched, so none is created.
    settings.WriteProfile("ma]il", "key", "v");
    settings.WriteProfile("mail", "k=ey", "v");
    settings.WriteProfile("mail", "", "v");
    settings.WriteProfile("mail", "k\ney", "v");
    EXPECT_EQ(errors.lines.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(temp.iniPath()));
}

TEST(SettingsFile, AByteOrderMarkBeforeTheFirstSectionIsSkipped) {
    TempSettings temp;
    const std::string fixture = mailtesting::readBytes(std::filesystem::path(VARNEL_TEST_DATA_DIR) /
                                                       "settings-byte-order-mark.ini");
    // Guards the fixture itself: if an editor had dropped the mark, the checks below would pass
    // without testing it.
    ASSERT_EQ(fixture.substr(0, 3), "\xEF\xBB\xBF");
    temp.setIni(fixture);
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "smtp.example.org");
    EXPECT_EQ(settings.GetProfile("mail", "txtUserName"), "Ann Lee");
    settings.WriteProfile("mail", "txtDomain", "example.org");
    // The fixture ends inside [mail] with CR LF lines, so the new key lands at the very end with
    // the same line end.
    EXPECT_EQ(temp.ini(), fixture + "txtDomain=example.org\r\n");
    EXPECT_TRUE(errors.lines.empty());
}

// While a command lives the file is read once: a change someone else makes meanwhile is seen
// only by the next command, and the command's own writes are seen at once.
TEST(SettingsFile, ACommandReadsTheFileOnce) {
    TempSettings temp;
    temp.setIni("[mail]\ntxtServer=first\ntxtPort=25\n");
    SettingsFile settings;
    {
        const SettingsFile::Command command(settings);
        EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "first");
        temp.setIni("[mail]\ntxtServer=changed meanwhile\n");
        // The file on disk has no txtPort any more, so 25 can only come from what the command read
        // earlier.
        EXPECT_EQ(settings.GetProfile("mail", "txtPort"), "25");
        {
            // A nested command joins the outer one: it neither reads the file afresh nor, when it
            // ends, drops what the outer one holds. The two entries counted below show the latter,
            // as the file on disk has just one.
            const SettingsFile::Command inner(settings);
            EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "first");
        }
        EXPECT_EQ(settings.sectionEntries("mail").size(), 2u);
    }
    EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "changed meanwhile");
    {
        const SettingsFile::Command command(settings);
        settings.WriteProfile("mail", "txtDomain", "example.org");
        // The second write has to build on the first. Working from the contents as first read, it
        // would drop txtDomain again.
        settings.WriteProfile("mail", "txtLogin", "ann");
        EXPECT_EQ(settings.GetProfile("mail", "txtDomain"), "example.org");
    }
    EXPECT_EQ(temp.ini(),
              "[mail]\ntxtServer=changed meanwhile\ntxtDomain=example.org\ntxtLogin=ann\n");
}

TEST(SettingsFile, AFileThatCannotBeReadIsReportedOncePerCommand) {
    TempSettings temp;
    std::filesystem::create_directories(temp.iniPath());
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    {
        const SettingsFile::Command command(settings);
        // Four failing lookups, one report: the failure is remembered for as long as the command
        // lives.
        for (const char* key : {"txtUserName", "txtServer", "txtDomain", "txtPort"}) {
            EXPECT_EQ(settings.GetProfile("mail", key), "");
        }
        // The writes cannot go through either, but they add no line to the log, as the command has
        // already reported the file.
        settings.WriteProfile("mail", "txtServer", "s");
        settings.WriteProfile("mail", "txtDomain", "d");
    }
    // One report for the reads and the writes of the command alike.
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_TRUE(errors.lines[0].ends_with("/GetProfile")) << errors.lines[0];
    // The next command tells it again.
    settings.GetProfile("mail", "txtServer");
    EXPECT_EQ(errors.lines.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(temp.iniPath()));
}

TEST(SettingsFile, AWriteThatWouldGrowPastTheReadersLimitIsRefused) {
    TempSettings temp;
    // A file just below the limit, of many short lines, as one hand-edited or grown by a fault.
    std::string big = "[mail]\ntxtServer=s\n[filler]\n";
    while (big.size() < 4 * 1024 * 1024 - 40) {
        big += "k=0123456789\n";
    }
    temp.setIni(big);
    ErrorLog errors;
    SettingsFile settings(settingsFilePath(), errors.sink());
    // The new line takes 12 + 60 + 1 = 73 bytes and only 34 are left. Writing it would produce a
    // file that the reader then refuses, and with it every setting.
    settings.WriteProfile("mail", "txtUserName", std::string(60, 'n'));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_TRUE(errors.lines[0].ends_with("/WriteProfile")) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("[mail] txtUserName was not written"), std::string::npos)
        << errors.lines[0];
    EXPECT_EQ(temp.ini(), big);
    // Everything stays readable, and a write that fits still goes through.
    EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "s");
    // Replacing s by t keeps the size, so this write fits.
    settings.WriteProfile("mail", "txtServer", "t");
    EXPECT_EQ(settings.GetProfile("mail", "txtServer"), "t");
    EXPECT_EQ(errors.lines.size(), 1u);
}

TEST(ProfileNumber, ReadsTheNumberAtTheStart) {
    struct Row {
        const char* value;
        int expected;
    };
    // After leading blanks an optional sign and a number are read, up to the first character that
    // does not fit; no digits give 0. Fractions round to the nearest whole number and halves to
    // the even one: 1.5 and 2.5 both give 2, -2.5 gives -2, but 2.50001 gives 3. Values beyond the
    // range of int stop at INT_MAX or INT_MIN.
    const std::vector<Row> rows = {
        {"", 0},
        {" 2", 2},
        {"2", 2},
        {"\t7", 7},
        {"abc", 0},
        {"3 boxes", 3},
        {"-1", -1},
        {"  +4", 4},
        {"1.4", 1},
        {"1.6", 2},
        {"1.5", 2},
        {"2.5", 2},
        {"2.50001", 3},
        {"-2.5", -2},
        {".7", 1},
        {"-", 0},
        {".", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"x1", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(profileNumber(row.value), row.expected);
    }
}

TEST(ProfileNumber, WritesTheBlankLedForm) {
    // The blank stands where a negative number has its minus sign.
    EXPECT_EQ(profileNumberText(0), " 0");
    EXPECT_EQ(profileNumberText(1), " 1");
    EXPECT_EQ(profileNumberText(2), " 2");
    EXPECT_EQ(profileNumberText(-1), "-1");
    for (int n : {-3, 0, 1, 2, 42}) {
        EXPECT_EQ(profileNumber(profileNumberText(n)), n);
    }
}

}  // namespace
}  // namespace varnel
