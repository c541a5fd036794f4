// A test server started as a child process of the test: it binds its own port (port 0, so the
// system gives it one that nothing else holds), prints "PORT <port>" and then READY on its
// standard output once it listens, and ends when its standard input closes (or on SIGTERM), so
// that it never outlives the test that started it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace varnel::testing {

class ServerProcess {
  public:
    // Starts argv (argv[0] a path) and waits up to `patience` for its READY line; throws
    // std::runtime_error when it cannot start, ends first or keeps silent, with what it wrote to
    // its standard output before.
    ServerProcess(const std::vector<std::string>& argv, std::chrono::seconds patience);
    // Closes its input and waits for it to end (SIGTERM after a few seconds, SIGKILL after more).
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // What it printed before READY.
    const std::string& banner() const { return m_banner; }
    // The port of its "PORT <port>" line; throws std::runtime_error when it printed none.
    int reportedPort() const;

  private:
    void stop();

    pid_t m_pid = -1;
    int m_stdin = -1;
    std::string m_banner;
};

// A name that no other server started by this process has had, "<kind>-<number>": for the
// files a server writes, named before it has a port.
std::string uniqueServerName(const std::string& kind);

// A command line argument for JSON: `text` as a JSON string whose characters are its bytes
// (U+0000 to U+00FF), quotes included.
std::string jsonBytes(const std::string& text);

}  // namespace varnel::testing
