// The raw IMAP server of the hostile-server tests (hostileimapserver.py under Debian's Python),
// started on 127.0.0.1 at the port it binds itself, with the replies a test gives it, and the
// commands it got.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// An inbox the server answers from where the replies leave a step out (see
// hostileimapserver.py): its mails by UID, and optionally many copies of one mail.
struct ImapTestMail {
    std::uint32_t uid = 0;
    std::string bytes;
    bool seen = false;
};
struct ImapTestMailbox {
    std::uint32_t uidValidity = 77;
    std::vector<ImapTestMail> mails;
    // fillerCount copies of fillerBytes at the UIDs from fillerFirst on.
    std::uint32_t fillerFirst = 1;
    std::uint32_t fillerCount = 0;
    std::string fillerBytes;
};

class HostileImapServer {
  public:
    // `replies`: step ("greeting", "capability", "starttls", "login", "select", "examine",
    // "search", "items", "fetch", "store", "noop", "logout", "other") to the bytes of its reply,
    // "{tag}" standing for the command's tag; a reply may end in "@silent" or "@close".
    HostileImapServer(const std::map<std::string, std::string>& replies,
                      const std::filesystem::path& folder,
                      const std::optional<ImapTestMailbox>& mailbox = std::nullopt) {
        const std::string name = uniqueServerName("hostile-imap");
        m_log = HostileServerLog((folder / (name + ".jsonl")).string());
        m_replies = (folder / (name + ".json")).string();
        writeReplies(replies);
        if (mailbox) {
            m_mailbox = (folder / (name + "-inbox.json")).string();
            setMailbox(*mailbox);
        }
        m_process = std::make_unique<ServerProcess>(arguments(), std::chrono::seconds(60));
        m_port = m_process->reportedPort();
    }

    int port() const { return m_port; }

    // The inbox of the next connection (a server started with one).
    void setMailbox(const ImapTestMailbox& mailbox) const {
        std::string json =
            "{\"uidvalidity\": " + std::to_string(mailbox.uidValidity) + ", \"mails\": [";
        for (std::size_t i = 0; i < mailbox.mails.size(); ++i) {
            const ImapTestMail& mail = mailbox.mails[i];
            json += (i == 0 ? "" : ", ") + std::string("{\"uid\": ") + std::to_string(mail.uid) +
                    ", \"bytes\": " + jsonBytes(mail.bytes) +
                    ", \"seen\": " + (mail.seen ? "true" : "false") + "}";
        }
        json += "]";
        if (mailbox.fillerCount > 0) {
            json += ", \"filler\": {\"first\": " + std::to_string(mailbox.fillerFirst) +
                    ", \"count\": " + std::to_string(mailbox.fillerCount) +
                    ", \"bytes\": " + jsonBytes(mailbox.fillerBytes) + "}";
        }
        json += "}";
        const std::string temporary = m_mailbox + ".new";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << json;
            if (!out.flush()) {
                throw std::runtime_error("cannot write the inbox of the IMAP test server");
            }
        }
        std::filesystem::rename(temporary, m_mailbox);
    }

    // The whole command lines the server got, line ends included, in order.
    std::vector<std::string> commandLines() const { return m_log.commandLines(); }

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
        std::ofstream out(m_replies, std::ios::binary | std::ios::trunc);
        out << repliesJson(replies);
        if (!out.flush()) {
            throw std::runtime_error("cannot write the replies of the IMAP test server");
        }
    }

    std::vector<std::string> arguments() const {
        std::vector<std::string> words = {
            "/usr/bin/python3", VARNEL_TEST_DATA_DIR "/../support/hostileimapserver.py",
            "--events",         m_log.path(),
            "--replies",        m_replies};
        if (!m_mailbox.empty()) {
            words.insert(words.end(), {"--mailbox", m_mailbox});
        }
        return words;
    }

    int m_port = 0;
    HostileServerLog m_log{""};
    std::string m_replies;
    std::string m_mailbox;
    std::unique_ptr<ServerProcess> m_process;
};

}  // namespace varnel::testing
