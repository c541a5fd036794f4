// The raw SMTP server of the hostile-server tests (hostilesmtpserver.py under Debian's Python),
// started on 127.0.0.1 at the port it binds itself, with the replies a test gives it, and what it
// recorded.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostileserverlog.h"
#include "serverprocess.h"
#include "smtptestserver.h"

namespace varnel::testing {

struct HostileSmtpOptions {
    // Step ("greeting", "ehlo", "helo", "mail", "rcpt", "data", "body", "quit", "other") to the
    // bytes of its reply, which may end in "@silent", "@close" or "@reset".
    std::map<std::string, std::string> replies;
    // Resets the connection once this many bytes of the data have arrived.
    std::optional<int> dropAfter;
    // A small receive buffer for the server, in bytes.
    std::optional<int> receiveBuffer;
};

class HostileSmtpServer {
  public:
    HostileSmtpServer(const HostileSmtpOptions& options, const std::filesystem::path& folder)
        : m_log((folder / (uniqueServerName("hostile-smtp") + ".jsonl")).string()),
          m_process(std::make_unique<ServerProcess>(arguments(options), std::chrono::seconds(60))),
          m_port(m_process->reportedPort()) {}

    int port() const { return m_port; }
    std::string portText() const { return std::to_string(m_port); }

    std::vector<ServerEvent> events(const std::string& kind) const { return m_log.events(kind); }

    // The verbs of the commands the server got, in order.
    std::vector<std::string> verbs() const {
        std::vector<std::string> out;
        for (const auto& event : events("command")) {
            out.push_back(event.text.at("verb"));
        }
        return out;
    }

    // The whole command lines, line ends included.
    std::vector<std::string> commandLines() const { return m_log.commandLines(); }

    // The data of every mail the server read to its end.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& event : events("message")) {
            out.push_back(event.text.at("data"));
        }
        return out;
    }

  private:
    std::vector<std::string> arguments(const HostileSmtpOptions& options) const {
        std::vector<std::string> argv = {
            "/usr/bin/python3", VARNEL_TEST_DATA_DIR "/../support/hostilesmtpserver.py",
            "--events",         m_log.path(),
            "--replies",        repliesJson(options.replies)};
        if (options.dropAfter) {
            argv.insert(argv.end(), {"--drop-after", std::to_string(*options.dropAfter)});
        }
        if (options.receiveBuffer) {
            argv.insert(argv.end(), {"--receive-buffer", std::to_string(*options.receiveBuffer)});
        }
        return argv;
    }

    HostileServerLog m_log;
    std::unique_ptr<ServerProcess> m_process;
    int m_port = 0;
};

}  // namespace varnel::testing
