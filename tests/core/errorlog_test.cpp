#include "core/errorlog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

TEST(ErrorLogLine, DateFirstAndProcedureAfterTheLastSlash) {
    const std::string line = errorLogLine(1999y / October / 20, "a/b/c", "OutputBoard");
    EXPECT_EQ(line.substr(0, 10), "10-20-1999");
    EXPECT_EQ(line.substr(line.rfind('/') + 1), "OutputBoard");
}

const SupportContacts Contacts{"+1 555 0100", "Varnel Support, 1 Chess Street, Springfield",
                               "support@varnel.example"};

TEST(ErrorMessage, DescriptionThenTheSupportSentence) {
    EXPECT_EQ(errorMessageText("Subscript out of range", Contacts),
              "Subscript out of range. Please contact tech support at +1 555 0100 or write to "
              "Varnel Support, 1 Chess Street, Springfield.  We can also be reached through the "
              "Internet, support@varnel.example.  Please send the text contained in the file "
              "'VRNERROR.LOG'.");
}

TEST(ErrorMessage, EmptyContactsLeaveTheFixedPieces) {
    EXPECT_EQ(errorMessageText("x", SupportContacts{}),
              "x. Please contact tech support at  or write to .  We can also be reached through "
              "the Internet, .  Please send the text contained in the file 'VRNERROR.LOG'.");
}

class RecordingWarnings : public WarningDisplay {
  public:
    std::vector<std::string> shown;
    std::string logWhenShown;
    void showWarning(const std::string& text) override {
        shown.push_back(text);
        logWhenShown = readBytes("vrnerror.log");
    }
};

std::string dateStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%m-%d-%Y", &local);
    return stamp;
}

TEST(ReportError, FirstReportCreatesTheLogAndTheNextAppends) {
    ScratchFolder folder;
    RecordingWarnings warnings;
    ErrorReporter reporter(warnings, Contacts);
    const std::string before = dateStamp();

    reporter.ReportError("Subscript out of range", "glbDragDrop");
    const std::string afterFirst = readBytes(folder.file("vrnerror.log"));
    reporter.ReportError("Disk full", "SaveGame");
    const std::string after = dateStamp();

    const std::string log = readBytes(folder.file("vrnerror.log"));
    // The date is today's, read around the reports in case midnight passed between.
    const std::string stamp = log.substr(0, 10);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
    EXPECT_EQ(afterFirst, stamp + "/Subscript out of range/glbDragDrop\r\n");
    EXPECT_EQ(log, afterFirst + stamp + "/Disk full/SaveGame\r\n");
    EXPECT_THAT(warnings.shown, ElementsAre(errorMessageText("Subscript out of range", Contacts),
                                            errorMessageText("Disk full", Contacts)));
}

TEST(ReportError, TheLineIsOnDiskBeforeTheWarningShows) {
    ScratchFolder folder;
    RecordingWarnings warnings;
    ErrorReporter reporter(warnings, Contacts);
    // Reported as the board reports: through the sink it was given.
    ErrorSink& sink = reporter;
    sink.ReportError("Invalid picture", "glbMouseDown");
    EXPECT_EQ(warnings.logWhenShown, readBytes(folder.file("vrnerror.log")));
    EXPECT_FALSE(warnings.logWhenShown.empty());
}

TEST(ReportError, AppendsToALogThatIsThere) {
    ScratchFolder folder;
    testing::writeBytes(folder.file("vrnerror.log"), "old line\r\n");
    RecordingWarnings warnings;
    ErrorReporter reporter(warnings, Contacts);
    reporter.ReportError("x", "main");
    const std::string log = readBytes(folder.file("vrnerror.log"));
    EXPECT_EQ(log.substr(0, 10), "old line\r\n");
    EXPECT_EQ(log.substr(log.size() - 9), "/x/main\r\n");
}

TEST(ReportError, GoesToTheCurrentFolderOfTheMoment) {
    ScratchFolder folder;
    RecordingWarnings warnings;
    ErrorReporter reporter(warnings, Contacts);
    std::filesystem::create_directory(folder.file("games"));
    std::filesystem::current_path(folder.file("games"));
    reporter.ReportError("x", "LoadGame");
    EXPECT_FALSE(std::filesystem::exists(folder.file("vrnerror.log")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("games/vrnerror.log")));
}

TEST(ReportError, ALogThatCannotBeOpenedStillShowsTheWarning) {
    ScratchFolder folder;
    // A folder of that name cannot be opened as a file, whoever runs the test.
    std::filesystem::create_directory(folder.file("vrnerror.log"));
    RecordingWarnings warnings;
    ErrorReporter reporter(warnings, Contacts);
    reporter.ReportError("Disk full", "SaveGame");
    EXPECT_THAT(warnings.shown, ElementsAre(errorMessageText("Disk full", Contacts)));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("vrnerror.log")));
}

TEST(ReportError, TheContactsCanChange) {
    ScratchFolder folder;
    RecordingWarnings warnings;
    ErrorReporter reporter(warnings, Contacts);
    reporter.setContacts({"1", "2", "3"});
    reporter.ReportError("x", "main");
    EXPECT_THAT(warnings.shown, ElementsAre(errorMessageText("x", {"1", "2", "3"})));
}

}  // namespace
}  // namespace varnel
