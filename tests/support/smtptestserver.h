// The real SMTP server of the mail tests (smtpserver.py under Debian's Python with aiosmtpd),
// started on 127.0.0.1 at the port it binds itself, and what it recorded; a certificate for it
// made with the openssl command; and a MailSessionUi that records what the send asked of the
// windows.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mail/mailresult.h"
#include "mail/mailsessionui.h"
#include "serverprocess.h"

extern char** environ;

namespace varnel::testing {

// Runs a program with its output thrown away and returns its exit status (-1 if it could not).
inline int runQuietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A self-signed certificate for "localhost" (no IP address in it), which serves as its own
// certificate authority, with its key.
struct TestCertificate {
    std::filesystem::path folder;
    std::string certFile;
    std::string keyFile;

    explicit TestCertificate(const std::filesystem::path& where) : folder(where) {
        certFile = (folder / "localhost-cert.pem").string();
        keyFile = (folder / "localhost-key.pem").string();
        const int rc = runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", keyFile,
                                   "-out", certFile, "-days", "2", "-subj", "/CN=localhost",
                                   "-addext", "subjectAltName=DNS:localhost"});
        if (rc != 0) {
            throw std::runtime_error("openssl could not make the test certificate");
        }
    }
};

inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

// One line the server wrote: texts (hex-decoded), truth values and lists of texts.
struct ServerEvent {
    std::string kind;
    std::map<std::string, std::string> text;
    std::map<std::string, bool> flag;
    std::map<std::string, std::vector<std::string>> list;
};

// Reads the flat JSON objects the server writes: string, true/false and string-list values.
inline ServerEvent parseServerEvent(const std::string& line) {
    ServerEvent event;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == ':')) {
            ++i;
        }
    };
    auto string = [&] {
        if (i >= line.size() || line[i] != '"') {
            throw std::runtime_error("bad event line: " + line);
        }
        const std::size_t end = line.find('"', i + 1);
        std::string s = line.substr(i + 1, end - i - 1);
        i = end + 1;
        return s;
    };
    if (line.empty() || line[0] != '{') {
        throw std::runtime_error("bad event line: " + line);
    }
    ++i;
    for (skip(); i < line.size() && line[i] != '}'; skip()) {
        const std::string key = string();
        skip();
        if (line[i] == '"') {
            const std::string value = string();
            if (key == "event" || key == "mechanism") {
                event.text[key] = value;
            } else {
                event.text[key] = fromHex(value);
            }
        } else if (line.compare(i, 4, "true") == 0) {
            event.flag[key] = true;
            i += 4;
        } else if (line.compare(i, 5, "false") == 0) {
            event.flag[key] = false;
            i += 5;
        } else if (line[i] == '[') {
            ++i;
            auto& values = event.list[key];
            for (skip(); line[i] != ']'; skip()) {
                values.push_back(fromHex(string()));
            }
            ++i;
        } else {
            throw std::runtime_error("bad event line: " + line);
        }
    }
    event.kind = event.text["event"];
    return event;
}

struct SmtpServerOptions {
    std::string tls = "none";  // none, starttls, smtps
    const TestCertificate* certificate = nullptr;
    std::string login;  // the login (and password) it accepts; empty: it accepts none
    std::string password;
    bool authInClear = false;     // offer AUTH without encryption
    bool noAuth = false;          // never offer AUTH
    std::string refuseSender;     // answer MAIL FROM with this address by 553
    std::string refuseRecipient;  // answer RCPT TO with this address by 550
    bool refuseData = false;      // answer the end of the data by 554
    std::string stall = "none";   // none, greeting (never greets), data (never answers DATA)
    std::string storeFolder;      // keep every accepted message there as 0001.eml, 0002.eml, ...
};

class SmtpTestServer {
  public:
    SmtpTestServer(const SmtpServerOptions& options, const std::filesystem::path& folder) {
        const std::string name = uniqueServerName("smtp");
        m_events = (folder / (name + ".jsonl")).string();
        m_stallFlag = (folder / (name + ".stalled")).string();
        // aiosmtpd may take a while to load on a busy machine.
        m_process = std::make_unique<ServerProcess>(arguments(options), std::chrono::seconds(60));
        m_port = m_process->reportedPort();
    }

    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return m_port; }
    std::string portText() const { return std::to_string(m_port); }
    const std::string& stallFlag() const { return m_stallFlag; }

    std::vector<ServerEvent> events() const {
        std::vector<ServerEvent> out;
        std::ifstream in(m_events);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty()) {
                out.push_back(parseServerEvent(line));
            }
        }
        return out;
    }

    std::vector<ServerEvent> events(const std::string& kind) const {
        std::vector<ServerEvent> out;
        for (auto& e : events()) {
            if (e.kind == kind) {
                out.push_back(e);
            }
        }
        return out;
    }

  private:
    std::vector<std::string> arguments(const SmtpServerOptions& options) const {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         VARNEL_TEST_DATA_DIR "/../support/smtpserver.py",
                                         "--events",
                                         m_events,
                                         "--tls",
                                         options.tls,
                                         "--stall",
                                         options.stall,
                                         "--stall-flag",
                                         m_stallFlag};
        if (options.certificate != nullptr) {
            argv.insert(argv.end(), {"--cert", options.certificate->certFile, "--key",
                                     options.certificate->keyFile});
        }
        if (!options.login.empty()) {
            argv.insert(argv.end(), {"--login", options.login, "--password", options.password});
        }
        if (options.authInClear) {
            argv.push_back("--auth-in-clear");
        }
        if (options.noAuth) {
            argv.push_back("--no-auth");
        }
        if (!options.refuseSender.empty()) {
            argv.insert(argv.end(), {"--refuse-sender", options.refuseSender});
        }
        if (!options.refuseRecipient.empty()) {
            argv.insert(argv.end(), {"--refuse-rcpt", options.refuseRecipient});
        }
        if (options.refuseData) {
            argv.push_back("--refuse-data");
        }
        if (!options.storeFolder.empty()) {
            argv.insert(argv.end(), {"--store", options.storeFolder});
        }
        return argv;
    }

    std::string m_events;
    std::string m_stallFlag;
    std::unique_ptr<ServerProcess> m_process;
    int m_port = 0;
};

// Records, in order, every call a send makes of the windows, and runs the task on a thread of
// its own as the progress window does.
class RecordingSmtpUi : public MailSessionUi {
  public:
    // What password() answers; nullopt stands for a user who declined.
    std::optional<std::string> passwordAnswer;
    // Polled as the Cancel button; called from the sending thread.
    std::function<bool()> cancelWhen;
    // Makes runWithProgress throw instead of running the task.
    bool failToRun = false;
    // What allowLoginInClear() answers.
    bool loginInClearAnswer = true;

    void showInformation(const std::string& text) override { record("information: " + text); }
    void showWarning(const std::string& text) override { record("warning: " + text); }
    void setBusyPointer(bool on) override { record(on ? "busy on" : "busy off"); }
    std::optional<std::string> password(const MailAccount& account) override {
        record("password for " + account.Login);
        return passwordAnswer;
    }
    bool allowLoginInClear(const MailAccount& account) override {
        record("login in clear for " + account.Login);
        return loginInClearAnswer;
    }

    MailResult runWithProgress(const std::function<MailResult(MailProgress&)>& task) override {
        record("progress window");
        if (failToRun) {
            throw std::runtime_error("The progress window could not be opened.");
        }
        Progress progress(*this);
        MailResult result;
        std::thread worker([&] { result = task(progress); });
        worker.join();
        return result;
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // True when every step was reported from a thread other than the one that called the send.
    bool stepsOffWindowThread() const {
        std::lock_guard lock(m_mutex);
        return m_stepsOffThread;
    }

  private:
    class Progress : public MailProgress {
      public:
        explicit Progress(RecordingSmtpUi& ui) : m_ui(ui) {}
        void step(MailStep step) override {
            static const char* const names[] = {"step: looking up", "step: connecting",
                                                "step: sending",    "step: checking",
                                                "step: fetching",   "step: marking"};
            m_ui.record(names[static_cast<int>(step)]);
            std::lock_guard lock(m_ui.m_mutex);
            m_ui.m_stepsOffThread =
                m_ui.m_stepsOffThread && std::this_thread::get_id() != m_ui.m_windowThread;
        }
        bool cancelled() const override { return m_ui.cancelWhen && m_ui.cancelWhen(); }

      private:
        RecordingSmtpUi& m_ui;
    };

    void record(const std::string& call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::thread::id m_windowThread = std::this_thread::get_id();
    bool m_stepsOffThread = true;
};

}  // namespace varnel::testing
