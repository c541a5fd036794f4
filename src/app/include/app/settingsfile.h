// The settings file "varnel.ini" in the per-user configuration folder
// ($XDG_CONFIG_HOME/varnel, by default ~/.config/varnel), in the layout of an initialisation
// file: [section] lines followed by key=value lines. Standard library only, so that the
// command-line tool reads the same settings as the desktop program.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errorlog.h"

namespace varnel {

// The full path of varnel.ini; never depends on the current folder.
std::string settingsFilePath();

namespace detail {
// One reading of the settings file: its bytes, or why there are none. Outside the class, so that
// it is complete wherever the class's members use it.
enum class SettingsFileState { Read, Missing, Failed };
struct SettingsFileReading {
    SettingsFileState state = SettingsFileState::Missing;
    std::string content;
    std::string error;
};
}  // namespace detail

class SettingsFile {
  public:
    // Failures are reported to `errors` (description, procedure name); none: they are not told.
    explicit SettingsFile(std::string path = settingsFilePath(), ErrorSink* errors = nullptr);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Makes one command of what is done with the settings file while it lives: the file is read
    // once, at the first call that needs it, and every GetProfile and sectionEntries is served
    // from that reading; WriteProfile works on it and keeps it up to date; a failure is reported
    // once however many calls meet it. Commands nest, the outermost one holding the reading.
    // Without one, each call is a command of its own. Keep one no longer than the command: the
    // file is not read again while it lives.
    class Command {
      public:
        explicit Command(const SettingsFile& settings);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

      private:
        const SettingsFile& m_settings;
    };

    // Section and key names are matched without regard to ASCII case or to blanks at their ends,
    // as the file's own names are read.
    //
    // The stored value without blanks at either end, or "" when the file, the section or the
    // key does not exist. Never fails towards the caller; failures go to the error sink under
    // "GetProfile".
    std::string GetProfile(const std::string& section, const std::string& key) const;
    // Writes the value (a CR or LF in it becomes a blank, since a value is one line; an empty
    // value stays as "key="): an existing key in place, a missing key at the end of its section, a
    // missing section at the end of the file. The whole file is written beside the target and
    // renamed into place. A write that would make the file larger than a reader accepts (4 MiB)
    // is refused, so that no write can make every setting unreadable. Failures go to the error
    // sink under "WriteProfile".
    void WriteProfile(const std::string& section, const std::string& key, const std::string& value);
    // As WriteProfile, for a caller that must know: "" once the file holds the value, else why
    // not (a sentence naming the file, such as a folder that cannot be written or a file that
    // would grow too large), which is then the caller's to tell; nothing goes to the sink.
    std::string writeProfileOrSay(const std::string& section, const std::string& key,
                                  const std::string& value);

    // Every key of the section with its value (blanks at either end removed), in file order;
    // empty when the file or the section does not exist. Failures as for GetProfile.
    std::vector<std::pair<std::string, std::string>> sectionEntries(
        const std::string& section) const;

    const std::string& path() const { return m_path; }

  private:
    using State = detail::SettingsFileState;
    using Reading = detail::SettingsFileReading;

    // The reading of the command under way, or a fresh one when there is none.
    const Reading& reading(Reading& fresh) const;
    // Reports a failure, once per command.
    void report(const std::string& description, const char* procedure) const;
    std::vector<std::pair<std::string, std::string>> entriesOf(const std::string& section) const;
    // "" once written, else why not.
    std::string writeValue(const std::string& section, const std::string& key,
                           const std::string& value);

    std::string m_path;
    ErrorSink* m_errors;
    mutable int m_commandDepth = 0;
    mutable std::optional<Reading> m_commandReading;
    mutable std::vector<std::string> m_reportedInCommand;
};

// A number in a settings value, read as the decimal number at its start (blanks skipped,
// rounded); 0 for anything else.
int profileNumber(const std::string& value);
// A number in the blank-led form the settings file keeps: " 1".
std::string profileNumberText(int n);

}  // namespace varnel
