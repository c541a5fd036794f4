#include "record/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "record/gamefile.h"
#include "recordfixture.h"
#include "scratchfolder.h"

namespace varnel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> temporariesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            out.push_back(entry.path().filename().string());
        }
    }
    return out;
}

// Whether this folder's file system makes nameless files; where it does not, a named one is
// the only way and a killed save leaves it until the next save.
bool namelessFilesIn(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

const AtomicFile::Temporary BothWays[] = {AtomicFile::Temporary::Nameless,
                                          AtomicFile::Temporary::Named};

const char* nameOf(AtomicFile::Temporary way) {
    return way == AtomicFile::Temporary::Nameless ? "nameless" : "named";
}

TEST(AtomicFile, ReplacesTheTargetOnlyOnCommit) {
    for (const auto way : BothWays) {
        SCOPED_TRACE(nameOf(way));
        ScratchFolder folder;
        writeBytes("game.vrn", "old");
        {
            AtomicFile file("game.vrn", way);
            ASSERT_TRUE(file.ok()) << file.error();
            file.write("new bytes");
            EXPECT_EQ(readBytes("game.vrn"), "old");
            if (way == AtomicFile::Temporary::Nameless && namelessFilesIn(folder.path())) {
                // Until the commit, nothing beside the target has a name a crash could leave.
                EXPECT_TRUE(temporariesIn(folder.path()).empty());
            }
            EXPECT_TRUE(file.commit()) << file.error();
        }
        EXPECT_EQ(readBytes("game.vrn"), "new bytes");
        EXPECT_TRUE(temporariesIn(folder.path()).empty());
    }
}

TEST(AtomicFile, AFileNeverCommittedLeavesNothingBehind) {
    for (const auto way : BothWays) {
        SCOPED_TRACE(nameOf(way));
        ScratchFolder folder;
        writeBytes("game.vrn", "old");
        {
            AtomicFile file("game.vrn", way);
            file.write("half of it");
        }
        EXPECT_EQ(readBytes("game.vrn"), "old");
        EXPECT_TRUE(temporariesIn(folder.path()).empty());
    }
}

TEST(AtomicFile, KeepsModeOwnerAndGroupOfTheFileItReplaces) {
    for (const auto way : BothWays) {
        SCOPED_TRACE(nameOf(way));
        ScratchFolder folder;
        writeBytes("game.vrn", "old");
        ASSERT_EQ(::chmod("game.vrn", 0640), 0);
        // Only the superuser may give a file away; anyone else keeps the mode and their own
        // group.
        const bool root = ::geteuid() == 0;
        const uid_t owner = root ? 4321 : ::geteuid();
        const gid_t group = root ? 4322 : ::getegid();
        ASSERT_EQ(::chown("game.vrn", owner, group), 0);

        AtomicFile file("game.vrn", way);
        file.write("new");
        ASSERT_TRUE(file.commit()) << file.error();

        struct stat st {};
        ASSERT_EQ(::stat("game.vrn", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
    }
}

TEST(AtomicFile, ANewFileGetsTheUsualMode) {
    ScratchFolder folder;
    const mode_t old = ::umask(022);
    AtomicFile file("game.vrn");
    file.write("new");
    EXPECT_TRUE(file.commit());
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat("game.vrn", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(AtomicFile, RefusesWhatIsNoRegularFile) {
    struct Row {
        const char* name;
        void (*make)(const char* path);
        const char* error;
    };
    const Row rows[] = {
        {"a folder", [](const char* p) { fs::create_directory(p); },
         "Cannot write \"target\": Is a directory"},
        {"a named pipe", [](const char* p) { ASSERT_EQ(::mkfifo(p, 0600), 0); },
         "Cannot write \"target\": Not a regular file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        row.make("target");
        AtomicFile file("target");
        file.write("data");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), row.error);
        struct stat st {};
        ASSERT_EQ(::lstat("target", &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "the target was replaced";
        EXPECT_TRUE(temporariesIn(folder.path()).empty());
    }
}

TEST(AtomicFile, RemovesOnlyItsOwnStaleTemporaries) {
    struct Row {
        const char* name;
        std::string file;
        bool locked;
        bool removed;
    };
    const std::vector<Row> rows = {
        {"one a killed save left", "game.vrn.tmp-Ab12Cd", false, true},
        {"one a save under way holds", "game.vrn.tmp-Zz99Yy", true, false},
        {"another file's", "other.vrn.tmp-Ab12Cd", false, false},
        {"a name mkstemp never makes", "game.vrn.tmp-Ab12", false, false},
        {"a name with more after it", "game.vrn.tmp-Ab12Cd.txt", false, false},
        {"a file of the user's own", "game.vrn.bak", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        writeBytes("game.vrn", "old");
        writeBytes(row.file, "stale");
        // A save under way holds its file locked, here through a handle of its own.
        const int holder = ::open(row.file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        if (row.locked) {
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        }

        AtomicFile file("game.vrn", AtomicFile::Temporary::Named);
        file.write("new");
        EXPECT_TRUE(file.commit()) << file.error();
        ::close(holder);

        EXPECT_EQ(readBytes("game.vrn"), "new");
        EXPECT_EQ(fs::exists(row.file), !row.removed);
    }
}

TEST(AtomicFile, AFolderOfATemporaryNameIsLeftAlone) {
    ScratchFolder folder;
    fs::create_directory("game.vrn.tmp-Ab12Cd");
    EXPECT_EQ(removeStaleTemporaries("game.vrn"), 0);
    EXPECT_TRUE(fs::is_directory("game.vrn.tmp-Ab12Cd"));
}

// The bytes of a long game whose last record differs by k, so that each save writes a file
// that differs from the one before and takes long enough to be killed in the middle.
std::string savedForm(TestGame& t, int k) {
    std::vector<MoveRecord> records(4001);
    for (std::size_t n = 1; n < records.size(); ++n) {
        records[n].Half[0] = half(62, 45, "N", "", "False", "g1-f3");
        records[n].Half[1] = half(6, 21, "n", "", "False", "g8-f6");
    }
    records.back().Half[1].MoveText = "save " + std::to_string(k);
    t.game.history.replace(std::move(records));
    t.game.title = "killed saves";
    return gameFileText(gameFileContent(t.game));
}

// A save killed at a random moment, a few dozen times: the game file is always one whole
// version, never a torn one, and no temporary file outlives the next save.
TEST(AtomicFile, ASaveKilledAtAnyMomentLeavesTheFileWhole) {
    ScratchFolder folder;
    TestGame t;
    std::vector<std::string> versions;
    for (int k = 0; k < 4; ++k) {
        versions.push_back(savedForm(t, k));
    }
    writeBytes("game.vrn", versions[0]);
    const bool nameless = namelessFilesIn(folder.path());

    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    int leftWhenKilled = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves one version after another until it is killed; nothing of the test runs here.
            for (int k = 1;; k = k % 3 + 1) {
                AtomicFile file("game.vrn");
                file.write(versions[static_cast<std::size_t>(k)]);
                if (!file.commit()) {
                    ::_exit(3);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process failed: " << status;

        const std::string now = readBytes("game.vrn");
        EXPECT_NE(std::find(versions.begin(), versions.end(), now), versions.end())
            << "a torn file of " << now.size() << " bytes";
        leftWhenKilled += temporariesIn(folder.path()).empty() ? 0 : 1;

        // The next save of the same file clears whatever the killed one left.
        AtomicFile next("game.vrn");
        next.write(versions[0]);
        ASSERT_TRUE(next.commit()) << next.error();
        EXPECT_TRUE(temporariesIn(folder.path()).empty());
    }
    if (nameless) {
        // Only a kill between the link and the rename, a few microseconds of each save, can
        // leave a name behind; a save through a named temporary file leaves one in most rounds,
        // since writing takes most of its time. The bound leaves room for a slow machine.
        EXPECT_LE(leftWhenKilled, 10);
    }
}

}  // namespace
}  // namespace varnel::testing
