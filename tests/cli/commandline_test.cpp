// The words varnel-cli answers before any subcommand: its help, its version and the mistakes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/version.h"
#include "toolrun.h"

namespace {

namespace fs = std::filesystem;

using varnel::clitesting::RunResult;
using varnel::clitesting::runTool;

// Runs the tool in an empty scratch folder and compares its answers to words that need no game
// file.
class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "varnel-cli-words-XXXXXX").string();
        // mkdtemp writes the final name into pattern, so m_root is set after it.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    RunResult run(const std::vector<std::string>& args) {
        // Work, settings and home are all the same folder here, so a file written to any of them
        // shows up in the one emptiness check.
        return runTool({m_root, m_root, m_root, {}, 0}, args);
    }

    // Nothing but what the tool was asked for: no game file, no error log.
    void expectNothingWritten() const {
        EXPECT_TRUE(fs::is_empty(m_root)) << "the tool wrote into its folder";
    }

  private:
    fs::path m_root;
};

// Must stay above AnswerCases, which copies it: objects in one source file are initialized in the
// order they are defined.
const std::string VersionLine = "varnel-cli " + std::string(varnel::VersionText) + "\n";

struct AnswerCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // the whole of stdout; "" for nothing
    std::string err;  // the whole of stderr; "" for nothing
};

// In the row with --version ahead of show, the version wins: x.vrn does not exist, yet the status
// is 0 and stderr stays empty.
const AnswerCase AnswerCases[] = {
    {"the version", {"--version"}, 0, VersionLine, ""},
    {"the short version option", {"-v"}, 0, VersionLine, ""},
    {"the version before other words", {"--version", "show", "x.vrn"}, 0, VersionLine, ""},
    {"an unknown option",
     {"--colour"},
     2,
     "",
     "varnel-cli: unknown option --colour (try varnel-cli --help)\n"},
    {"an unknown short option",
     {"-x"},
     2,
     "",
     "varnel-cli: unknown option -x (try varnel-cli --help)\n"},
    {"an unknown subcommand",
     {"play", "x.vrn"},
     2,
     "",
     "varnel-cli: unknown subcommand play (try varnel-cli --help)\n"},
    {"no words at all", {}, 2, "", "varnel-cli: no subcommand given (try varnel-cli --help)\n"},
};

// Both streams are compared in full, so a changed word in a message fails the row.
TEST_F(CommandLineTest, AnswersBeforeAnySubcommand) {
    for (const AnswerCase& row : AnswerCases) {
        SCOPED_TRACE(row.name);
        const RunResult r = run(row.args);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
    }
    // One check after the loop covers all rows, since they share the folder.
    expectNothingWritten();
}

// The three spellings of help must pass the same checks.
TEST_F(CommandLineTest, HelpNamesItselfAndTheVersionOption) {
    for (const char* word : {"--help", "-h", "help"}) {
        SCOPED_TRACE(word);
        const RunResult r = run({word});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("usage: varnel-cli ", 0), 0U) << r.out;
        // The line feeds on both sides and the two spaces make this match a complete usage line,
        // not a mention within a sentence.
        EXPECT_NE(r.out.find("\n  varnel-cli --help\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n  varnel-cli --version\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("exit status: 0 done, 1 refused, 2 bad input"), std::string::npos)
            << r.out;
    }
    expectNothingWritten();
}

}  // namespace
