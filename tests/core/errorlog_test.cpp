/*
 * Checks how an error becomes a log line, a message for the user and a file path, and how the
 * reporter joins the three. The first tests compare errorLogLine, errorMessageText and
 * errorLogPath with fixed texts. The ReportError tests then let an ErrorReporter write a real log
 * inside a ScratchFolder, while RecordingWarnings takes the display's place and keeps the text it
 * was given. Their expected warnings are built with errorMessageText, so the wording itself is
 * pinned down by the ErrorMessage tests alone.
 */
#include "core/errorlog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "scratchfolder.h"

namespace varnel {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;
using testing::readBytes;
using testing::ScratchFolder;

struct LineCase {
    const char* name;
    year_month_day date;
    const char* description;
    const char* procedure;
    const char* line;
};

// A carriage return and a line feed each become one blank, so the pair leaves two, and an entry
// stays on one line. A slash in a description is kept as it is.
const LineCase LineCases[] = {
    {"two-digit month and day, four-digit year", 1996y / January / 2, "Subscript out of range",
     "glbDragDrop", "01-02-1996/Subscript out of range/glbDragDrop"},
    {"end of a year", 2024y / December / 31, "Disk full", "SaveGame",
     "12-31-2024/Disk full/SaveGame"},
    {"a slash inside the description stays", 2001y / March / 9, "C:/games/a.vrn not found",
     "LoadGame", "03-09-2001/C:/games/a.vrn not found/LoadGame"},
    {"an empty description", 2010y / July / 14, "", "GetProfile", "07-14-2010//GetProfile"},
    {"a line break in the description becomes a blank", 2020y / May / 5,
     "first line\r\nsecond line", "SendInternetMail",
     "05-05-2020/first line  second line/SendInternetMail"},
    {"a lone line feed too", 2020y / May / 5, "a\nb", "main", "05-05-2020/a b/main"},
};

TEST(ErrorLogLine, Format) {
    for (const auto& row : LineCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorLogLine(row.date, row.description, row.procedure), row.line);
    }
}

// Slashes are not escaped: the line here is 10-20-1999/a/b/c/OutputBoard. It can still be split,
// as the date takes the first ten characters and the procedure follows the last slash; a procedure
// name with a slash would break that.
TEST(ErrorLogLine, DateFirstAndProcedureAfterTheLastSlash) {
    const std::string line = errorLogLine(1999y / October / 20, "a/b/c", "OutputBoard");
    EXPECT_EQ(line.substr(0, 10), "10-20-1999");
    EXPECT_EQ(line.substr(line.rfind('/') + 1), "OutputBoard");
}

const SupportContacts Contacts{"+1 555 0100", "Varnel Support, 1 Chess Street, Springfield",
                               "support@varnel.example"};

// The three values of a LogOutcome are the path, whether the line was written, and the reason when
// it was not. An empty path stands for having no log at all and selects its own ending.
TEST(ErrorMessage, DescriptionThenTheSupportSentence) {
    struct Row {
        const char* name;
        LogOutcome log;
        const char* ending;
    };
    const Row rows[] = {
        {"the log written: asks for it by its path",
         {"/home/ann/.local/state/varnel/vrnerror.log", true, ""},
         "Please send the text contained in the file "
         "'/home/ann/.local/state/varnel/vrnerror.log'."},
        {"the log not written: says so instead of asking for it",
         {"/home/ann/.local/state/varnel/vrnerror.log", false, "No space left on device"},
         "The report could not be written to the error log "
         "'/home/ann/.local/state/varnel/vrnerror.log': No space left on device."},
        {"no log at all",
         {"", false, ""},
         "The report could not be written to an error log, since there is no home folder to "
         "keep it in."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorMessageText("Subscript out of range", Contacts, row.log),
                  std::string("Subscript out of range. Please contact tech support at +1 555 "
                              "0100 or write to Varnel Support, 1 Chess Street, Springfield.  We "
                              "can also be reached through the Internet, "
                              "support@varnel.example.  ") +
                      row.ending);
    }
}

// Nothing is left out for an empty contact: its place in the sentence just closes up, which gives
// the two blanks after "at" and the bare full stop after "Internet,".
TEST(ErrorMessage, EmptyContactsLeaveTheFixedPieces) {
    EXPECT_EQ(errorMessageText("x", SupportContacts{}, {"/s/vrnerror.log", true, ""}),
              "x. Please contact tech support at  or write to .  We can also be reached through "
              "the Internet, .  Please send the text contained in the file '/s/vrnerror.log'.");
}

TEST(ErrorLogPath, FollowsTheStateFolderNeverTheCurrentOne) {
    struct Row {
        const char* name;
        const char* stateHome;  // nullptr: not set
        const char* home;
        std::string path;
    };
    const std::vector<Row> rows = {
        {"XDG_STATE_HOME", "/srv/state", "/home/ann", "/srv/state/varnel/vrnerror.log"},
        {"no XDG_STATE_HOME", nullptr, "/home/ann", "/home/ann/.local/state/varnel/vrnerror.log"},
        {"an empty one", "", "/home/ann", "/home/ann/.local/state/varnel/vrnerror.log"},
        {"a relative one would follow the current folder", "state", "/home/ann",
         "/home/ann/.local/state/varnel/vrnerror.log"},
    };
    ScratchFolder folder;
    // getenv returns null for an unset variable, from which a string must not be built, and its
    // pointer may go stale after setenv; hence the check, and the copy before the loop changes
    // HOME.
    const std::string oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stateHome != nullptr) {
            ::setenv("XDG_STATE_HOME", row.stateHome, 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        ::setenv("HOME", row.home, 1);
        // The path has to be worked out anew on each call: one remembered from the first row,
        // under /srv/state, would fail the second.
        EXPECT_EQ(errorLogPath(), row.path);
    }
    ::setenv("HOME", oldHome.c_str(), 1);
}

class RecordingWarnings : public WarningDisplay {
  public:
    explicit RecordingWarnings(std::string log) : m_log(std::move(log)) {}
    std::vector<std::string> shown;
    std::string logWhenShown;
    void showWarning(const std::string& text) override {
        shown.push_back(text);
        // Read at the moment of the warning, since a look at the file after ReportError returns
        // could not tell which came first.
        logWhenShown = readBytes(m_log);
    }

  private:
    std::string m_log;
};

std::string dateStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%m-%d-%Y", &local);
    return stamp;
}

LogOutcome writtenTo(const std::string& path) {
    return {path, true, ""};
}

TEST(ReportError, FirstReportCreatesTheLogAndTheNextAppends) {
    ScratchFolder folder;
    RecordingWarnings warnings(folder.errorLog());
    ErrorReporter reporter(warnings, Contacts);
    const std::string before = dateStamp();

    reporter.ReportError("Subscript out of range", "glbDragDrop");
    // Read between the two reports, so the comparison with the full log below shows that the
    // second report left the first line's bytes alone.
    const std::string afterFirst = readBytes(folder.errorLog());
    reporter.ReportError("Disk full", "SaveGame");
    const std::string after = dateStamp();

    const std::string log = readBytes(folder.errorLog());
    // The date is today's, read around the reports in case midnight passed between.
    const std::string stamp = log.substr(0, 10);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
    EXPECT_EQ(afterFirst, stamp + "/Subscript out of range/glbDragDrop\r\n");
    EXPECT_EQ(log, afterFirst + stamp + "/Disk full/SaveGame\r\n");
    const LogOutcome written = writtenTo(folder.errorLog());
    EXPECT_THAT(warnings.shown,
                ElementsAre(errorMessageText("Subscript out of range", Contacts, written),
                            errorMessageText("Disk full", Contacts, written)));
    // Its folders were made for it, private to the user.
    struct stat st {};
    // stat must succeed before the mode is looked at, hence ASSERT. The mask keeps the nine
    // permission bits and drops the file type, leaving 0700: read, write and search for the owner
    // alone.
    ASSERT_EQ(::stat(folder.file("state/varnel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ReportError, TheLineIsOnDiskBeforeTheWarningShows) {
    ScratchFolder folder;
    RecordingWarnings warnings(folder.errorLog());
    ErrorReporter reporter(warnings, Contacts);
    // Reported as the board reports: through the sink it was given.
    ErrorSink& sink = reporter;
    sink.ReportError("Invalid picture", "glbMouseDown");
    EXPECT_EQ(warnings.logWhenShown, readBytes(folder.errorLog()));
    // Two empty reads would be equal as well, so the line above proves something only when the
    // text is not empty.
    EXPECT_FALSE(warnings.logWhenShown.empty());
}

TEST(ReportError, AppendsToALogThatIsThere) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.file("state/varnel"));
    testing::writeBytes(folder.errorLog(), "old line\r\n");
    RecordingWarnings warnings(folder.errorLog());
    ErrorReporter reporter(warnings, Contacts);
    reporter.ReportError("x", "main");
    const std::string log = readBytes(folder.errorLog());
    EXPECT_EQ(log.substr(0, 10), "old line\r\n");
    EXPECT_EQ(log.substr(log.size() - 9), "/x/main\r\n");
}

TEST(ReportError, NeverFollowsTheCurrentFolder) {
    ScratchFolder folder;
    RecordingWarnings warnings(folder.errorLog());
    ErrorReporter reporter(warnings, Contacts);
    std::filesystem::create_directory(folder.file("games"));
    // The current folder belongs to the whole process, so the reporter runs under it too; a log
    // opened by a relative name would appear in games.
    std::filesystem::current_path(folder.file("games"));
    reporter.ReportError("x", "LoadGame");
    EXPECT_FALSE(std::filesystem::exists(folder.file("games/vrnerror.log")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("vrnerror.log")));
    EXPECT_TRUE(std::filesystem::exists(folder.errorLog()));
}

// Each row blocks the log in its own way before the report: a folder at the log's path cannot be
// opened for writing, and a plain file named state cannot hold the varnel folder. The reason is
// the system's own text for that failure, and the warning must still be shown.
TEST(ReportError, ALogThatCannotBeWrittenIsToldInTheWarning) {
    struct Row {
        const char* name;
        void (*spoil)(const ScratchFolder& folder);
        const char* reason;
    };
    // Ways that fail whoever runs the test, root included.
    const Row rows[] = {
        {"the log is a folder",
         [](const ScratchFolder& f) { std::filesystem::create_directories(f.errorLog()); },
         "Is a directory"},
        {"its folder is a file",
         [](const ScratchFolder& f) { testing::writeBytes(f.file("state"), "x"); },
         "Not a directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        row.spoil(folder);
        RecordingWarnings warnings(folder.errorLog());
        ErrorReporter reporter(warnings, Contacts);
        reporter.ReportError("Disk full", "SaveGame");
        EXPECT_THAT(warnings.shown,
                    ElementsAre(errorMessageText("Disk full", Contacts,
                                                 {folder.errorLog(), false, row.reason})));
        // A user must not be asked to send a file that did not get the report.
        EXPECT_EQ(warnings.shown.at(0).find("Please send"), std::string::npos);
    }
}

TEST(ReportError, TheContactsCanChange) {
    ScratchFolder folder;
    RecordingWarnings warnings(folder.errorLog());
    ErrorReporter reporter(warnings, Contacts);
    // Set after construction and before the report: the message must be built from the contacts in
    // force when the error is reported.
    reporter.setContacts({"1", "2", "3"});
    reporter.ReportError("x", "main");
    EXPECT_THAT(warnings.shown,
                ElementsAre(errorMessageText("x", {"1", "2", "3"}, writtenTo(folder.errorLog()))));
}

}  // namespace
}  // namespace varnel
