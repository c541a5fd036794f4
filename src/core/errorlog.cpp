#include "core/errorlog.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <utility>

namespace varnel {

namespace {

constexpr const char* LogName = "vrnerror.log";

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

std::string errorMessageText(const std::string& description, const SupportContacts& contacts) {
    return description + ". Please contact tech support at " + contacts.telephone +
           " or write to " + contacts.postalAddress +
           ".  We can also be reached through the Internet, " + contacts.email +
           ".  Please send the text contained in the file 'VRNERROR.LOG'.";
}

ErrorReporter::ErrorReporter(WarningDisplay& display, SupportContacts contacts)
    : m_display(display), m_contacts(std::move(contacts)) {}

void ErrorReporter::ReportError(const std::string& description, const std::string& procedure) {
    // The log is written and closed before the warning shows, so the line is on disk even if
    // the program ends while the box is open. A log that cannot be opened or written (a
    // read-only folder, a full disk) is passed over: the user still gets the warning.
    try {
        std::ofstream log(LogName, std::ios::binary | std::ios::app);
        if (log) {
            log << errorLogLine(today(), description, procedure) << "\r\n";
        }
    } catch (...) {
        // Nothing more can be done about a log that fails; the warning below still shows.
    }
    m_display.showWarning(errorMessageText(description, m_contacts));
}

}  // namespace varnel
