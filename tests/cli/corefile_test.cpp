// A crash while the tool holds the password writes no core file with it: varnel-cli fetch stalled
// at the login by a server that never answers it, ended by SIGSEGV, and every core file then
// searched for the password. The machine must write core files where the test can read them
// (a plain core_pattern, not a pipe to a handler); the test first makes one of its own to see
// that it does, and is skipped, saying why, where it does not.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hostileimaptestserver.h"
#include "scratchfolder.h"
#include "toolrun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using varnel::clitesting::fileBytes;
using varnel::clitesting::putBytes;
using varnel::testing::HostileImapServer;

const std::string Password = "c0re-dump-secret-7391";

std::set<fs::path> filesIn(const fs::path& folder) {
    std::set<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        files.insert(entry.path());
    }
    return files;
}

// Starts `args` in `work` with the core file limit lifted, standard input from `input`, and
// the settings and home folders given; its output goes nowhere.
pid_t startWithCores(const fs::path& work, const fs::path& config, const fs::path& home,
                     const fs::path& input, const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("HOME=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("XDG_CONFIG_HOME=" + config.string());
    env.push_back("HOME=" + home.string());
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const std::string inputPath = input.string();
    const std::string workPath = work.string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inputPath.c_str(), O_RDONLY);
        const int none = open("/dev/null", O_WRONLY);
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        if (in < 0 || none < 0 || dup2(in, 0) < 0 || dup2(none, 1) < 0 || dup2(none, 2) < 0 ||
            chdir(workPath.c_str()) != 0 || setrlimit(RLIMIT_CORE, &unlimited) != 0) {
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

TEST(CoreFiles, ACrashAtTheLoginWritesNoPassword) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer takes SIGSEGV itself and writes no core file of its "
                    "programs";
#endif
    std::string pattern;
    {
        std::ifstream in("/proc/sys/kernel/core_pattern");
        std::getline(in, pattern);
    }
    if (pattern.empty() || pattern.front() == '|') {
        GTEST_SKIP() << "core files go to a handler (core_pattern \"" << pattern
                     << "\"), whose files this test cannot read";
    }
    if (pattern.find('/') != std::string::npos) {
        GTEST_SKIP() << "core files go to another folder (core_pattern \"" << pattern
                     << "\"), which this test does not search";
    }

    varnel::testing::ScratchFolder folder;
    const fs::path work = folder.path() / "work";
    const fs::path config = folder.path() / "config";
    const fs::path home = folder.path() / "home";
    fs::create_directories(work);
    fs::create_directories(home);

    // A crash of a program that holds no secret: the machine writes its core file here.
    const std::set<fs::path> before = filesIn(work);
    const pid_t control =
        startWithCores(work, config, home, "/dev/null", {"/bin/sh", "-c", "kill -SEGV $$"});
    int status = 0;
    ASSERT_EQ(waitpid(control, &status, 0), control);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::set<fs::path> written;
    for (const fs::path& file : filesIn(work)) {
        if (before.count(file) == 0) {
            written.insert(file);
        }
    }
    if (written.empty()) {
        GTEST_SKIP() << "this machine wrote no core file of a crashed program (core_pattern \""
                     << pattern << "\", the core file limit lifted)";
    }
    for (const fs::path& file : written) {
        fs::remove(file);
    }

    // The tool, its password read, stalled at the login.
    HostileImapServer server({{"login", "@silent"}}, folder.path());
    putBytes(config / "varnel" / "varnel.ini",
             "[mail]\ntxtUserAddress=bob@example.net\ntxtServer=127.0.0.1\ntxtLogin=bob\n"
             "optImapSecurity= 2\ntxtConnectTimeout=5\ntxtSendTimeout=60\ntxtImapPort=" +
                 std::to_string(server.port()) + "\n");
    putBytes(folder.path() / "password.txt", Password + "\n");
    varnel::clitesting::RunResult made = varnel::clitesting::runTool(
        {work, config, home, {}, 0}, {"new", "club.vrn", "--title", "Club game"});
    ASSERT_EQ(made.status, 0) << made.err;
    made = varnel::clitesting::runTool({work, config, home, {}, 0},
                                       {"options", "club.vrn", "--to", "ann@example.org"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::set<fs::path> files = filesIn(work);
    const pid_t tool = startWithCores(work, config, home, folder.path() / "password.txt",
                                      {VARNEL_CLI_PATH, "fetch", "club.vrn", "--password-stdin"});
    ASSERT_GT(tool, 0);
    bool atLogin = false;
    for (int i = 0; i < 200 && !atLogin; ++i) {
        for (const std::string& verb : server.verbs()) {
            atLogin = atLogin || verb == "LOGIN";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(atLogin) << "the tool never came to the login";
    ASSERT_EQ(kill(tool, SIGSEGV), 0);
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    // No core file at all, and none that holds the password.
    for (const fs::path& file : filesIn(work)) {
        if (files.count(file) != 0) {
            continue;
        }
        ADD_FAILURE() << "a core file was written: " << file;
        EXPECT_EQ(fileBytes(file).find(Password), std::string::npos) << file;
    }
}

}  // namespace
