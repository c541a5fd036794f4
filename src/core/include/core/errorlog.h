// The one error reporter: a line in the error log, then a warning. The log is
// $XDG_STATE_HOME/varnel/vrnerror.log (by default ~/.local/state/varnel/vrnerror.log), where
// the user and the program always find it, whatever the current folder.
#pragma once

#include <chrono>
#include <exception>
#include <string>

namespace varnel {

// The three contact texts of the support sentence.
struct SupportContacts {
    std::string telephone;
    std::string postalAddress;
    std::string email;
};

// Shows the warning of a report: title "Varnel", exclamation icon, OK. Returns when closed.
class WarningDisplay {
  public:
    virtual ~WarningDisplay() = default;
    virtual void showWarning(const std::string& text) = 0;
};

// "MM-DD-YYYY/description/procedure" without the line end. A CR or LF inside the texts is
// written as a blank, so that one report is always one line.
std::string errorLogLine(std::chrono::year_month_day date, const std::string& description,
                         const std::string& procedure);

// The full path of the error log; empty when neither XDG_STATE_HOME nor a home folder is known.
// Only an absolute XDG_STATE_HOME counts.
std::string errorLogPath();

// What became of the log line of one report.
struct LogOutcome {
    std::string path;  // the log's path, empty when there is none
    bool written = false;
    std::string reason;  // why it was not written
};

// The message text: the description followed at once by the support sentence, which asks for
// the log by its path, or, when the line could not be written, says so and why.
std::string errorMessageText(const std::string& description, const SupportContacts& contacts,
                             const LogOutcome& log);

// Appends line and CR LF to the log at path, creating the log and its folders when missing
// (private to the user).
LogOutcome appendToErrorLog(const std::string& path, const std::string& line);

// What a caught failure says: the exception's own text, or `unknown` for one that is no
// std::exception.
std::string describe(const std::exception_ptr& error,
                     const std::string& unknown = "an unexpected error occurred");

// Where failures are reported: a description and the name of the procedure that met it. Every
// layer reports through this one type; a caller with nowhere to report hands none (nullptr)
// where a sink is optional.
class ErrorSink {
  public:
    virtual ~ErrorSink() = default;
    virtual void ReportError(const std::string& description, const std::string& procedure) = 0;
};

// Takes reports and tells nobody: the sink of a scratch board whose faults its owner tells in
// words of its own (a refused move, a half-move that is not chess).
class QuietErrors : public ErrorSink {
  public:
    void ReportError(const std::string&, const std::string&) override {}
};

class ErrorReporter : public ErrorSink {
  public:
    // The log is errorLogPath() of the moment of each report, or logPath when one is given.
    ErrorReporter(WarningDisplay& display, SupportContacts contacts, std::string logPath = {});

    // Appends the log line and CR LF to the log (a handle of its own, created when missing),
    // then shows the warning. A log that cannot be written still shows the warning, which then
    // says so.
    void ReportError(const std::string& description, const std::string& procedure) override;

    const SupportContacts& contacts() const { return m_contacts; }
    void setContacts(SupportContacts contacts) { m_contacts = std::move(contacts); }

  private:
    WarningDisplay& m_display;
    SupportContacts m_contacts;
    std::string m_logPath;
};

}  // namespace varnel
