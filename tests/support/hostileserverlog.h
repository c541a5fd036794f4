// What the two hostile test servers' starters share (hostileserver.py is the servers' side): the
// events file a server appends to, read by the test, and the replies of the steps as JSON.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "smtptestserver.h"

namespace varnel::testing {

class HostileServerLog {
  public:
    explicit HostileServerLog(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // Every event of `kind` so far, in order.
    std::vector<ServerEvent> events(const std::string& kind) const {
        std::vector<ServerEvent> out;
        std::ifstream in(m_path);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty()) {
                ServerEvent event = parseServerEvent(line);
                if (event.kind == kind) {
                    out.push_back(std::move(event));
                }
            }
        }
        return out;
    }

    // The whole command lines the server got, line ends included, in order.
    std::vector<std::string> commandLines() const {
        std::vector<std::string> out;
        for (const ServerEvent& event : events("command")) {
            out.push_back(event.text.at("line"));
        }
        return out;
    }

  private:
    std::string m_path;
};

// The replies a test gives, step to bytes, as the JSON object the servers read.
inline std::string repliesJson(const std::map<std::string, std::string>& replies) {
    std::string json = "{";
    for (const auto& [step, reply] : replies) {
        json += (json.size() > 1 ? ", " : "") + jsonBytes(step) + ": " + jsonBytes(reply);
    }
    return json + "}";
}

}  // namespace varnel::testing
