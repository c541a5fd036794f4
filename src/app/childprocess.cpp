/*
 * Runs one child program and talks to it in lines over a single socket that serves as both its
 * input and its output. start() replaces a running child, writeLine() and readLine() work on the
 * socket and a buffer of unread bytes, and end() closes down and reaps the child. The process id,
 * the socket and the buffer belong together: start() sets them once the spawn has succeeded, and
 * end() resets them.
 */
#include "app/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace varnel {

ChildProcess::~ChildProcess() {
    end();
}

// Returns "" on success, otherwise the text of what failed. The previous child is ended first, so
// a failed start leaves none running.
std::string ChildProcess::start(const std::string& program, const std::vector<std::string>& words) {
    end();
    if (program.empty()) {
        return "no program is named";
    }
    int sockets[2] = {-1, -1};
    // A socket rather than a pipe: a write to a program that has ended then fails with EPIPE
    // (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole of this process.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        return std::string("cannot make the connection to the program: ") + std::strerror(errno);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears the close-on-exec flag of the copies, so the program keeps only these.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    // The pointers go into argv's own strings, so they are taken only after its last insertion,
    // and argv has to outlive the spawn.
    for (std::string& word : argv) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);

    pid_t pid = 0;
    const int failed =
        ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
    // The parent's copy of the child's end is closed too: while it stayed open, the child's exit
    // would not show as the end of its output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    // posix_spawnp returns its error number rather than setting errno.
    if (failed != 0) {
        ::close(sockets[0]);
        return "cannot start " + program + ": " + std::strerror(failed);
    }
    m_pid = pid;
    m_lastPid = pid;
    m_socket = sockets[0];
    m_buffer.clear();
    m_outputClosed = false;
    return "";
}

// send() may take only part of the line, so the rest is sent from where it stopped.
bool ChildProcess::writeLine(const std::string& line) {
    if (m_socket < 0) {
        return false;
    }
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Buffered lines are looked for first, so complete ones are still handed out after the output has
// closed; an unfinished last line is not, and gives Ended.
ChildProcess::ReadResult ChildProcess::readLine(std::string& line, Clock::time_point deadline,
                                                std::size_t maxLength) {
    for (;;) {
        if (const std::size_t end = m_buffer.find('\n'); end != std::string::npos) {
            // The limit counts a trailing '\r': with maxLength 5, "abcde\r\n" has its newline at 6
            // and is TooLong. The bytes stay buffered.
            if (end > maxLength) {
                return ReadResult::TooLong;
            }
            line.assign(m_buffer, 0, end);
            m_buffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return ReadResult::Line;
        }
        if (m_buffer.size() > maxLength) {
            return ReadResult::TooLong;
        }
        if (m_outputClosed || m_socket < 0) {
            return ReadResult::Ended;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return ReadResult::TimedOut;
        }
        pollfd watched{m_socket, POLLIN, 0};
        // A wait is cut at 60 seconds so that it fits poll's int; the loop then works out the time
        // left again.
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0 && errno != EINTR) {
            m_outputClosed = true;
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        char chunk[8192];
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            m_outputClosed = true;
            continue;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::waitForExit(Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        // ECHILD means that no such child is left to wait for, which counts as ended.
        if (done == m_pid || (done < 0 && errno == ECHILD)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Takes up to two grace periods, one after the input is closed and one after SIGTERM, before
// SIGKILL. Does nothing without a child, so it may be called repeatedly.
void ChildProcess::end(std::chrono::milliseconds grace) {
    if (m_pid <= 0) {
        return;
    }
    // Closing its input is a polite end of its own: a program that reads it sees the end.
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_WR);
    }
    if (!waitForExit(Clock::now() + grace)) {
        ::kill(m_pid, SIGTERM);
        if (!waitForExit(Clock::now() + grace)) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (m_socket >= 0) {
        ::close(m_socket);
    }
    m_socket = -1;
    m_pid = 0;
    m_buffer.clear();
    m_outputClosed = true;
}

}  // namespace varnel
