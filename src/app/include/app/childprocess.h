// A program started as a child of this one, spoken to in lines over one socket pair that is its
// standard input and output: started from a path and its words, never through a shell; its
// lines read with a bound on their length and a time limit; ended, when it goes, by closing its
// input, then SIGTERM, then SIGKILL, each after a grace, and always reaped. Standard library and
// POSIX only, so that the desktop program and varnel-cli share it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace varnel {

class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;

    ChildProcess() = default;
    // Ends the program as end() does.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (a path, or a name looked up in PATH as execvp does) with the words
    // after it; its standard error goes to /dev/null. "" once it runs, else why not. A running
    // program is ended first.
    std::string start(const std::string& program, const std::vector<std::string>& words = {});

    bool running() const { return m_pid > 0; }
    // The process id while it runs (for tests that look for it afterwards), else 0.
    pid_t pid() const { return m_pid; }
    // The process id of the program last started, whether or not it still runs; 0 before any.
    pid_t lastPid() const { return m_lastPid; }

    // Writes one line (a line feed is added). False when the program no longer reads.
    bool writeLine(const std::string& line);

    enum class ReadResult { Line, TimedOut, Ended, TooLong };
    // The next line, without its line feed (and a CR before it), into `line`: Line; TimedOut
    // when none came by `deadline`; Ended when the program closed its output (or has ended);
    // TooLong when a line grew beyond `maxLength` bytes without ending.
    ReadResult readLine(std::string& line, Clock::time_point deadline, std::size_t maxLength);

    // Closes its input and waits `grace` for it to end, then sends SIGTERM and waits `grace`
    // again, then SIGKILL; reaps it. Nothing when it does not run.
    void end(std::chrono::milliseconds grace = std::chrono::milliseconds(1000));

  private:
    // Waits for the program to end until `deadline`; true once reaped.
    bool waitForExit(Clock::time_point deadline);

    pid_t m_pid = 0;
    pid_t m_lastPid = 0;
    int m_socket = -1;
    std::string m_buffer;
    bool m_outputClosed = false;
};

}  // namespace varnel
