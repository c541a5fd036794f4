/*
 * Starts a program in a child process with a chosen folder, environment, input file, file size
 * limit and user, and returns its exit status and what it wrote to both output streams. The entry
 * points all end in the longest runProgram overload, which builds the environment and argument
 * arrays, forks, prepares the child for execve, and reads both pipes to their end before it waits.
 * A status of -1 means that no normal exit was seen; 126 can also come from the child's own set-up
 * and 127 from a failed execve.
 */
#include "toolrun.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

extern char** environ;

namespace varnel::clitesting {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char buffer[4096];
    // The last block is usually short, which fails the read but still leaves its bytes in gcount:
    // 5000 bytes come as 4096, then 904, and a third read with 0 ends the loop. A file that cannot
    // be opened gives an empty string.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

void putBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

RunResult runTool(const ToolRun& how, const std::vector<std::string>& args) {
    return runProgram(how, VARNEL_CLI_PATH, args);
}

RunResult runProgram(const ToolRun& how, const fs::path& program,
                     const std::vector<std::string>& args) {
    return runProgram(how, ToolRunExtras{}, program, args);
}

RunResult runProgram(const ToolRun& how, const ToolRunExtras& extras, const fs::path& program,
                     const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The error log lies under HOME, as for a user who has not moved XDG_STATE_HOME.
        // An entry the extras give anew is theirs alone: the first of two would count.
        const bool given =
            std::any_of(extras.environment.begin(), extras.environment.end(),
                        [&entry](const std::string& extra) {
                            // Searching backwards from position 0 can match only at the front, so
                            // this asks whether the entry starts with the name. The '=' belongs to
                            // the name, so LANG= leaves LANGUAGE= alone.
                            return entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
                        });
        if (!given && entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
            entry.rfind("XDG_STATE_HOME=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("XDG_CONFIG_HOME=" + how.configDir.string());
    env.push_back("HOME=" + how.homeDir.string());
    if (!extras.dataDir.empty()) {
        env.push_back("XDG_DATA_HOME=" + extras.dataDir.string());
    }
    // An entry given takes the place of the test's own of that name: the first of two is the
    // one a program reads.
    for (const std::string& entry : extras.environment) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                  env.end());
        env.push_back(entry);
    }
    // These pointers reach into the strings of env, which must not change from here until execve.
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    // Input comes from a file, so the tool can never wait on a pipe the test fills.
    const std::string inputPath = how.inputFile.empty() ? "/dev/null" : how.inputFile.string();
    const std::string workPath = how.workDir.string();
    const rlim_t fileSizeLimit = how.fileSizeLimit;
    const std::optional<uid_t> user = extras.user;

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    RunResult result;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before the chdir, so a relative input path counts from the test's folder, while a
        // relative program path is looked up from workDir.
        const int in = open(inputPath.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0 ||
            chdir(workPath.c_str()) != 0) {
            // _exit skips the exit handlers and buffered output the child copied from the test
            // process.
            _exit(126);
        }
        close(outPipe[0]);
        close(errPipe[0]);
        if (fileSizeLimit > 0) {
            // A write past the limit then fails with EFBIG instead of ending the process.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            // An ignored signal stays ignored across execve, so the tool inherits this.
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(126);
            }
        }
        // The user goes last: once setuid has given up root, the groups could no longer be
        // changed.
        if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) {
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held these write ends open, the reads below would never see the end of a
    // stream.
    close(outPipe[1]);
    close(errPipe[1]);
    EXPECT_GT(pid, 0) << std::strerror(errno);
    // Both streams are drained together, so neither can fill up and stall the tool.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int streamsOpen = 2;
    while (streamsOpen > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // End of file, or an error other than an interruption. poll skips a negative
                // descriptor, so the other stream is then drained alone.
                close(fds[k].fd);
                fds[k].fd = -1;
                --streamsOpen;
            }
        }
    }
    int wstatus = 0;
    // A tool ended by a signal keeps the status -1.
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    }
    return result;
}

}  // namespace varnel::clitesting
