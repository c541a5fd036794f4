/*
 * Runs a server as a child process whose life hangs on a pipe: the parent holds the write end of
 * the child's standard input, and closing it asks the child to end. The constructor spawns the
 * child, reads its output until READY and keeps the earlier text for reportedPort to search. Both
 * the destructor and the constructor's failure paths go through stop, because a destructor doesn't
 * run for an object whose constructor threw.
 */
#include "serverprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace varnel::testing {

namespace {

// Waits up to `limit` for the child to end; true when it has.
bool reaped(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        // WNOHANG makes waitpid return 0 while the child runs. An error, such as no child left to
        // wait for, also counts as ended.
        if (rc == pid || rc < 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& argv, std::chrono::seconds patience) {
    int in[2];
    int out[2];
    // Close-on-exec everywhere: only the copies made onto the child's 0 and 1 survive, so no
    // later child keeps this server's input open.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipes for the test server");
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error("no pipes for the test server");
    }
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int rc = ::posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent then closes its copies of the child's ends; with out[1] still open here, read
    // would never see end of file after the child died.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    if (rc != 0) {
        ::close(out[0]);
        // With no child to wait for, stop just closes m_stdin.
        m_pid = -1;
        stop();
        throw std::runtime_error("cannot start " + argv.front());
    }
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string failure;
    // The search covers all text so far, since one read may end inside the word, as in "REA" and
    // then "DY".
    while (got.find("READY\n") == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        // Computed anew each round, so output that trickles in can't stretch the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            failure = " did not get ready";
            break;
        }
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            failure = " ended before it was ready";
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (!failure.empty()) {
        stop();
        throw std::runtime_error(argv.front() + failure + ": " + got);
    }
    m_banner = got.substr(0, got.find("READY\n"));
}

ServerProcess::~ServerProcess() {
    stop();
}

void ServerProcess::stop() {
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
    if (m_pid > 0) {
        if (!reaped(m_pid, std::chrono::milliseconds(5000))) {
            ::kill(m_pid, SIGTERM);
            if (!reaped(m_pid, std::chrono::milliseconds(5000))) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
        }
        // Both members go back to -1, which makes a second call do nothing.
        m_pid = -1;
    }
}

int ServerProcess::reportedPort() const {
    std::istringstream lines(m_banner);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("PORT ", 0) == 0) {
            // Text without a number gives 0, which fails the range check, and the search moves on
            // to the next line.
            const int port = std::atoi(line.c_str() + 5);
            if (port > 0 && port < 65536) {
                return port;
            }
        }
    }
    throw std::runtime_error("the test server named no port: " + m_banner);
}

std::string uniqueServerName(const std::string& kind) {
    static std::atomic<int> count{0};
    return kind + "-" + std::to_string(++count);
}

std::string jsonBytes(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 32 || u >= 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace varnel::testing
