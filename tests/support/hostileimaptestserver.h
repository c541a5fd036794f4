// The raw IMAP server of the hostile-server tests (hostileimapserver.py under Debian's Python),
// started on 127.0.0.1 at the port it binds itself, with the replies a test gives it, and the
// commands it got.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "serverprocess.h"
#include "smtptestserver.h"

namespace varnel::testing {

class HostileImapServer {
  public:
    // `replies`: step ("greeting", "capability", "starttls", "login", "select", "examine",
    // "search", "items", "fetch", "store", "noop", "logout", "other") to the bytes of its reply,
    // "{tag}" standing for the command's tag; a reply may end in "@silent" or "@close".
    HostileImapServer(const std::map<std::string, std::string>& replies,
                      const std::filesystem::path& folder) {
        const std::string name = uniqueServerName("hostile-imap");
        m_events = (folder / (name + ".jsonl")).string();
        m_replies = (folder / (name + ".json")).string();
        writeReplies(replies);
        m_process = std::make_unique<ServerProcess>(arguments(), std::chrono::seconds(60));
        m_port = m_process->reportedPort();
    }

    int port() const { return m_port; }

    // The whole command lines the server got, line ends included, in order.
    std::vector<std::string> commandLines() const {
        std::vector<std::string> out;
        std::ifstream in(m_events);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) {
                continue;
            }
            const ServerEvent event = parseServerEvent(line);
            if (event.kind == "command") {
                out.push_back(event.text.at("line"));
            }
        }
        return out;
    }

    // The command words after the tags ("CAPABILITY", "LOGIN", "UID"), in order.
    std::vector<std::string> verbs() const {
        std::vector<std::string> out;
        for (const std::string& line : commandLines()) {
            const std::size_t blank = line.find(' ');
            const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
            out.push_back(rest.substr(0, rest.find_first_of(" \r\n")));
        }
        return out;
    }

  private:
    // In a file rather than on the command line: a reply may hold a whole mail.
    void writeReplies(const std::map<std::string, std::string>& replies) const {
        std::string json = "{";
        for (const auto& [step, reply] : replies) {
            json += (json.size() > 1 ? ", " : "") + jsonBytes(step) + ": " + jsonBytes(reply);
        }
        json += "}";
        std::ofstream out(m_replies, std::ios::binary | std::ios::trunc);
        out << json;
        if (!out.flush()) {
            throw std::runtime_error("cannot write the replies of the IMAP test server");
        }
    }

    std::vector<std::string> arguments() const {
        return {"/usr/bin/python3", VARNEL_TEST_DATA_DIR "/../support/hostileimapserver.py",
                "--events",         m_events,
                "--replies",        m_replies};
    }

    int m_port = 0;
    std::string m_events;
    std::string m_replies;
    std::unique_ptr<ServerProcess> m_process;
};

}  // namespace varnel::testing
