// The one error reporter: a line in "vrnerror.log" in the current folder, then a warning.
#pragma once

#include <chrono>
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

// The message text: the description followed at once by the support sentence.
std::string errorMessageText(const std::string& description, const SupportContacts& contacts);

// Where failures are reported: a description and the name of the procedure that met it.
class ErrorSink {
  public:
    virtual ~ErrorSink() = default;
    virtual void ReportError(const std::string& description, const std::string& procedure) = 0;
};

class ErrorReporter : public ErrorSink {
  public:
    ErrorReporter(WarningDisplay& display, SupportContacts contacts);

    // Appends the log line and CR LF to "vrnerror.log" (a handle of its own, created when
    // missing), then shows the warning. A log that cannot be written still shows the warning.
    void ReportError(const std::string& description, const std::string& procedure) override;

    const SupportContacts& contacts() const { return m_contacts; }
    void setContacts(SupportContacts contacts) { m_contacts = std::move(contacts); }

  private:
    WarningDisplay& m_display;
    SupportContacts m_contacts;
};

}  // namespace varnel
