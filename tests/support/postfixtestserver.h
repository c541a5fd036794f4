// The real mail server of the interop tests (postfixserver.py: Debian's Postfix with Dovecot for
// the login, the delivery and IMAP), started in a scratch folder on 127.0.0.1, and the Maildirs
// it delivers into.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mail/smtpclient.h"
#include "needs.h"
#include "scratchfolder.h"
#include "serverprocess.h"
#include "smtptestserver.h"

namespace varnel::testing {

// Why Postfix and Dovecot cannot be started here, or nullopt when they can. Postfix's master
// runs only as root, whatever its configuration says.
inline std::optional<std::string> postfixUnavailable() {
    if (::geteuid() != 0) {
        return std::string(
            "Postfix's master runs only as root (\"the master command is reserved for the "
            "superuser\"), and these tests do not run as root");
    }
    return missingNeed({"/usr/bin/openssl", "/usr/lib/postfix/sbin/master",
                        "/usr/lib/postfix/sbin/smtpd", "/usr/sbin/dovecot", "/usr/lib/dovecot/auth",
                        "/usr/lib/dovecot/lmtp"});
}

// As postfixUnavailable, for the tests that also read the mail over IMAP.
inline std::optional<std::string> imapUnavailable() {
    if (std::optional<std::string> why = postfixUnavailable()) {
        return why;
    }
    return missingNeed({"/usr/lib/dovecot/imap", "/usr/lib/dovecot/imap-login"});
}

// Skips a test whose servers cannot run here, saying why; under tools/test and CI, which must run
// every interop test, it fails instead.
#define REQUIRE_POSTFIX() VARNEL_REQUIRE_THAT(::varnel::testing::postfixUnavailable())
#define REQUIRE_IMAP() VARNEL_REQUIRE_THAT(::varnel::testing::imapUnavailable())

// A login of its own with the address it sends from and receives at.
struct MailUser {
    std::string login;
    std::string password;
    std::string address;
};

struct PostfixOptions {
    std::string login = "anna";
    std::string password = "s3cret pass";
    // The sender addresses the login owns.
    std::vector<std::string> senders = {"anna@example.org"};
    // The mailboxes it delivers to.
    std::vector<std::string> mailboxes = {"bob@example.net"};
    // More logins, each with its own address and mailbox (read over IMAP by its login).
    std::vector<MailUser> users;
};

class PostfixTestServer {
  public:
    PostfixTestServer(const PostfixOptions& options, const TestCertificate& certificate,
                      const std::filesystem::path& folder)
        : m_folder(folder) {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         VARNEL_TEST_DATA_DIR "/../support/postfixserver.py",
                                         "--folder",
                                         folder.string(),
                                         "--cert",
                                         certificate.certFile,
                                         "--key",
                                         certificate.keyFile,
                                         "--login",
                                         options.login,
                                         "--password",
                                         options.password};
        for (const auto& sender : options.senders) {
            argv.insert(argv.end(), {"--sender", sender});
        }
        for (const auto& mailbox : options.mailboxes) {
            argv.insert(argv.end(), {"--mailbox", mailbox});
        }
        for (const MailUser& user : options.users) {
            argv.insert(argv.end(), {"--account", user.login, user.password, user.address});
        }
        m_process = std::make_unique<ServerProcess>(argv, std::chrono::seconds(60));
        std::istringstream banner(m_process->banner());
        std::string word;
        banner >> word >> m_submission >> m_smtps >> m_imap >> m_imaps;
        if (word != "PORTS" || m_submission <= 0 || m_smtps <= 0 || m_imap <= 0 || m_imaps <= 0) {
            throw std::runtime_error("the mail servers named no ports: " + m_process->banner());
        }
    }

    // STARTTLS required, the login only after it.
    int submissionPort() const { return m_submission; }
    // TLS from the first byte.
    int smtpsPort() const { return m_smtps; }
    // Dovecot's IMAP: STARTTLS offered (not required), and TLS from the first byte.
    int imapPort() const { return m_imap; }
    int imapsPort() const { return m_imaps; }

    // The Maildir of a user: the part of its address before the @.
    std::filesystem::path maildir(const std::string& user = "bob") const {
        return m_folder / "mailservers" / "mail" / user / "Maildir";
    }

    // Every mail delivered to the user so far and not yet read by a mail program (IMAP moves a
    // mail from "new" to "cur" when it first sees it), whole, oldest first.
    std::vector<std::string> delivered(const std::string& user = "bob") const {
        const std::filesystem::path folder = maildir(user) / "new";
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            files.push_back(entry.path());
        }
        // Maildir names start with the second of the delivery and go on with its microseconds.
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b) ||
                   (std::filesystem::last_write_time(a) == std::filesystem::last_write_time(b) &&
                    a < b);
        });
        std::vector<std::string> mails;
        for (const auto& file : files) {
            mails.push_back(readBytes(file));
        }
        return mails;
    }

    // Waits until `count` mails have been delivered, at most `patience`; the mails delivered.
    std::vector<std::string> waitForDelivered(std::size_t count, std::chrono::seconds patience,
                                              const std::string& user = "bob") const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::vector<std::string> mails = delivered(user);
        while (mails.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            mails = delivered(user);
        }
        return mails;
    }

    // The number of mails in the user's Maildir, read or not: a mail is never deleted or moved
    // out of it by reading.
    std::size_t mailCount(const std::string& user = "bob") const {
        std::size_t count = 0;
        std::error_code ec;
        for (const char* part : {"new", "cur"}) {
            for (const auto& entry :
                 std::filesystem::directory_iterator(maildir(user) / part, ec)) {
                (void)entry;
                ++count;
            }
        }
        return count;
    }

    // The "disconnect from" lines of Postfix's log: one for each session, with the commands
    // it counted ("quit=1" when the client said QUIT).
    std::vector<std::string> sessionEnds() const {
        std::ifstream in(m_folder / "mailservers" / "postfix" / "log");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(" disconnect from ") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Waits, at most `patience`, until a session ended after the first `before` ones holds
    // `mark` (" quit=1 ") in its line, and returns that line; otherwise the lines of the sessions
    // ended since, "" when none. Postfix logs an end a little after the session, so the end of
    // an earlier session may come in after `before` was counted: the mark tells them apart.
    std::string waitForSessionEndWith(std::size_t before, std::string_view mark,
                                      std::chrono::seconds patience) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            const std::vector<std::string> ends = sessionEnds();
            std::string seen;
            for (std::size_t i = before; i < ends.size(); ++i) {
                if (ends[i].find(mark) != std::string::npos) {
                    return ends[i];
                }
                seen += ends[i] + "\n";
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Hands `message` (whole, CR LF lines) to Postfix as the user, for `to`, through the
    // submission port; the reason when it was not taken, else nullopt.
    std::optional<std::string> submit(const MailUser& from, const std::string& to,
                                      const std::string& message,
                                      const TestCertificate& certificate) const {
        struct Quiet : MailProgress {
            void step(MailStep) override {}
            bool cancelled() const override { return false; }
        } progress;
        SmtpRequest request;
        request.server = "localhost";
        request.address = "127.0.0.1";
        request.port = m_submission;
        request.security = MailSecurity::StartTls;
        request.domain = "player.example.org";
        request.sender = from.address;
        request.recipient = to;
        request.login = from.login;
        request.password = from.password;
        request.caFile = certificate.certFile;
        request.message = message;
        // The servers share the machine with every other test: a failed submission (a
        // connection Postfix dropped, seen once in hundreds of runs under full load) is tried
        // once more. A mail delivered twice would show in the callers' count of mails.
        MailResult result = sendSmtp(request, progress);
        if (result.errorNumber != 0) {
            result = sendSmtp(request, progress);
        }
        if (result.errorNumber != 0) {
            return result.message;
        }
        return std::nullopt;
    }

  private:
    std::filesystem::path m_folder;
    std::unique_ptr<ServerProcess> m_process;
    int m_submission = 0;
    int m_smtps = 0;
    int m_imap = 0;
    int m_imaps = 0;
};

}  // namespace varnel::testing
