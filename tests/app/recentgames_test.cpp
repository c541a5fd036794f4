/*
 * Drives RecentGames through a real settings file in a folder of the test's own. A TempSettings is
 * made first, since the SettingsFile made after it takes its path from there; RecentGames then
 * reads and writes through that SettingsFile. Results are checked through files(), through the raw
 * keys in [recent], and through a second SettingsFile that starts with nothing but what is on the
 * disk.
 */
#include "app/recentgames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempsettings.h"

namespace varnel {
namespace {

using mailtesting::ErrorLog;
using mailtesting::TempSettings;
using Files = std::vector<std::string>;

TEST(RecentGames, NewestFirstNoneTwiceAndAtMostEight) {
    struct Row {
        const char* name;
        Files added;
        Files expected;
    };
    const Row rows[] = {
        {"nothing yet", {}, {}},
        {"one file", {"/g/a.vrn"}, {"/g/a.vrn"}},
        {"the newest first", {"/g/a.vrn", "/g/b.vrn"}, {"/g/b.vrn", "/g/a.vrn"}},
        {"a file opened again goes to the top",
         {"/g/a.vrn", "/g/b.vrn", "/g/c.vrn", "/g/a.vrn"},
         {"/g/a.vrn", "/g/c.vrn", "/g/b.vrn"}},
        {"the oldest falls off after eight",
         {"/g/1.vrn", "/g/2.vrn", "/g/3.vrn", "/g/4.vrn", "/g/5.vrn", "/g/6.vrn", "/g/7.vrn",
          "/g/8.vrn", "/g/9.vrn"},
         {"/g/9.vrn", "/g/8.vrn", "/g/7.vrn", "/g/6.vrn", "/g/5.vrn", "/g/4.vrn", "/g/3.vrn",
          "/g/2.vrn"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempSettings temp;
        SettingsFile settings;
        RecentGames recent(settings);
        for (const std::string& path : row.added) {
            recent.add(path);
        }
        EXPECT_EQ(recent.files(), row.expected);
        // And another reader of the same file, as the next run of the program.
        SettingsFile again;
        EXPECT_EQ(RecentGames(again).files(), row.expected);
    }
}

TEST(RecentGames, KeptInASectionOfTheirOwn) {
    TempSettings temp;
    temp.setIni("[window]\r\nClientWidth= 9000\r\n[mail]\r\ntxtUserName=Ann\r\n");
    SettingsFile settings;
    RecentGames recent(settings);
    recent.add("/home/ann/club.vrn");
    recent.add("/home/ann/second game.vrn");
    EXPECT_EQ(settings.GetProfile("window", "ClientWidth"), "9000");
    EXPECT_EQ(settings.GetProfile("mail", "txtUserName"), "Ann");
    // Files are numbered from the newest: the second add takes File1 and pushes club.vrn down to
    // File2.
    EXPECT_EQ(settings.GetProfile("recent", "File1"), "/home/ann/second game.vrn");
    EXPECT_EQ(settings.GetProfile("recent", "File2"), "/home/ann/club.vrn");
    const std::string ini = temp.ini();
    EXPECT_NE(ini.find("[recent]"), std::string::npos) << ini;
}

TEST(RecentGames, RemoveAndClear) {
    TempSettings temp;
    SettingsFile settings;
    RecentGames recent(settings);
    recent.add("/g/a.vrn");
    recent.add("/g/b.vrn");
    recent.add("/g/c.vrn");
    recent.remove("/g/b.vrn");
    EXPECT_EQ(recent.files(), (Files{"/g/c.vrn", "/g/a.vrn"}));
    recent.remove("/g/not-there.vrn");
    EXPECT_EQ(recent.files(), (Files{"/g/c.vrn", "/g/a.vrn"}));
    recent.clear();
    EXPECT_EQ(recent.files(), Files{});
    // A new SettingsFile reads the disk, so clear() has to empty the stored keys too, not just a
    // list in memory.
    EXPECT_EQ(SettingsFile().GetProfile("recent", "File1"), "");
}

TEST(RecentGames, AnyPathSurvivesTheSettingsFile) {
    // Several of these would not come back if written as they stand: a blank at the end is dropped
    // on reading, a line break would end the value, and %41 would be decoded if its percent sign
    // were not escaped.
    const Files paths = {
        "/home/ann/games/club.vrn",      "/home/ann/100% sure.vrn",
        "/home/ann/ends with a blank ",  "/home/ann/line\nbreak.vrn",
        "/home/ann/tab\there.vrn",       "/home/ann/\xC3\xA9t\xC3\xA9.vrn",
        "/home/ann/%41 is not an A.vrn", "/home/ann/a=b;c[d].vrn",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        TempSettings temp;
        SettingsFile settings;
        RecentGames(settings).add(path);
        SettingsFile again;
        EXPECT_EQ(RecentGames(again).files(), Files{path});
        EXPECT_EQ(RecentGames::decodedPath(RecentGames::encodedPath(path)), path);
    }
    // A plain path is written as it is, for whoever reads the settings file.
    EXPECT_EQ(RecentGames::encodedPath("/home/ann/club game.vrn"), "/home/ann/club game.vrn");
    // A percent sign is itself written as %25, or the reader could not tell it from the start of
    // an escape.
    EXPECT_EQ(RecentGames::encodedPath("/a/100%"), "/a/100%25");
    // A percent sign starts an escape only with two hex digits after it. In %-o, %zz and the
    // cut-off %4 they are missing, so the text stays as it is.
    EXPECT_EQ(RecentGames::decodedPath("/a/50%-off%zz%4"), "/a/50%-off%zz%4");
}

TEST(RecentGames, AHandEditedListIsReadForWhatItHolds) {
    TempSettings temp;
    temp.setIni(
        "[recent]\r\nFile1=/g/a.vrn\r\nFile2=relative.vrn\r\nFile3=\r\nFile4=/g/a.vrn\r\n"
        "File5=/g/b.vrn\r\nFile9=/g/past-the-limit.vrn\r\nFile6=%00\r\n");
    SettingsFile settings;
    // File2 is not absolute, File3 is empty, File4 repeats File1, File6 yields no usable path and
    // File9 lies past the limit of eight, so File1 and File5 remain, in that order.
    EXPECT_EQ(RecentGames(settings).files(), (Files{"/g/a.vrn", "/g/b.vrn"}));
}

TEST(RecentGames, AnUnreadableSettingsFileIsToldOnceAndGivesNoList) {
    TempSettings temp;
    // A folder where the file should be: no reader, the superuser's included, gets bytes from
    // it.
    std::filesystem::create_directories(temp.iniPath());
    ErrorLog log;
    SettingsFile settings(settingsFilePath(), log.sink());
    EXPECT_EQ(RecentGames(settings).files(), Files{});
    // The list has up to eight keys, yet the failed read is reported once, not once per key.
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace varnel
