#include "core/errorlog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string_view>
#include <utility>

namespace varnel {

namespace {

constexpr const char* LogName = "vrnerror.log";
constexpr const char* FolderName = "varnel";

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

// Creates folder and the folders above it that are missing, private to the user, as state
// folders are. Returns 0 or the system's error.
int makeFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) {
        return 0;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        if (const int err = makeFolders(folder.parent_path()); err != 0) {
            return err;
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}

// A line break inside a text would split one report over two lines of the log.
std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

std::chrono::year_month_day today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return std::chrono::year_month_day{
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    }
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace

std::string errorLogLine(std::chrono::year_month_day date, const std::string& description,
                         const std::string& procedure) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
    return std::string(stamp) + "/" + oneLine(description) + "/" + oneLine(procedure);
}

std::string errorLogPath() {
    std::filesystem::path base;
    // A relative XDG_STATE_HOME would tie the log to the current folder again.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = homeFolder();
        if (home.empty()) {
            return {};
        }
        base = std::filesystem::path(home) / ".local" / "state";
    }
    return (base / FolderName / LogName).string();
}

std::string errorMessageText(const std::string& description, const SupportContacts& contacts,
                             const LogOutcome& log) {
    std::string text = description + ". Please contact tech support at " + contacts.telephone +
                       " or write to " + contacts.postalAddress +
                       ".  We can also be reached through the Internet, " + contacts.email + ".  ";
    if (log.written) {
        return text + "Please send the text contained in the file '" + log.path + "'.";
    }
    // Asking for a file that holds nothing would send the user looking in vain.
    if (log.path.empty()) {
        return text +
               "The report could not be written to an error log, since there is no home "
               "folder to keep it in.";
    }
    return text + "The report could not be written to the error log '" + log.path +
           "': " + log.reason + ".";
}

LogOutcome appendToErrorLog(const std::string& path, const std::string& line) {
    LogOutcome outcome;
    outcome.path = path;
    if (path.empty()) {
        return outcome;
    }
    if (const int err = makeFolders(std::filesystem::path(path).parent_path()); err != 0) {
        outcome.reason = std::strerror(err);
        return outcome;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        outcome.reason = std::strerror(errno);
        return outcome;
    }
    const std::string bytes = line + "\r\n";
    std::string_view rest = bytes;
    int err = 0;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err != 0) {
        outcome.reason = std::strerror(err);
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

ErrorReporter::ErrorReporter(WarningDisplay& display, SupportContacts contacts, std::string logPath)
    : m_display(display), m_contacts(std::move(contacts)), m_logPath(std::move(logPath)) {}

void ErrorReporter::ReportError(const std::string& description, const std::string& procedure) {
    // The log is written and closed before the warning shows, so the line is on disk even if
    // the program ends while the box is open. A log that cannot be opened or written (a
    // read-only folder, a full disk) still gives the warning, which then says so.
    LogOutcome log;
    try {
        log.path = m_logPath.empty() ? errorLogPath() : m_logPath;
        log = appendToErrorLog(log.path, errorLogLine(today(), description, procedure));
    } catch (const std::exception& e) {
        log.written = false;
        log.reason = e.what();
    }
    m_display.showWarning(errorMessageText(description, m_contacts, log));
}

std::string describe(const std::exception_ptr& error, const std::string& unknown) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return unknown;
    }
}

}  // namespace varnel
