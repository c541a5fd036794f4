// Runs the built varnel-cli as a script would: in a folder of its own, with its own settings
// and home folders, both output streams captured.
#pragma once

#include <sys/resource.h>

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnel::clitesting {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

struct ToolRun {
    std::filesystem::path workDir;    // the tool's current folder
    std::filesystem::path configDir;  // XDG_CONFIG_HOME
    std::filesystem::path homeDir;    // HOME
    // What the tool reads on its standard input; /dev/null when empty.
    std::filesystem::path inputFile;
    // Above 0: the size limit of every file the tool writes, as a full disk would set it.
    rlim_t fileSizeLimit = 0;
};

// What few runs need besides.
struct ToolRunExtras {
    // XDG_DATA_HOME, where the desk lies; when empty it is not set, and the desk lies under
    // the home folder as for a user who has not moved it.
    std::filesystem::path dataDir;
    // Run as this user (and group) rather than the test's own: a test run as root sees a
    // read-only folder as other users do.
    std::optional<uid_t> user;
    // More entries of the environment ("NAME=value"), in the place of the test's own of the
    // same names.
    std::vector<std::string> environment;
};

RunResult runTool(const ToolRun& how, const std::vector<std::string>& args);
// Another program run the same way (a chess program the tests check the tool's files with).
RunResult runProgram(const ToolRun& how, const std::filesystem::path& program,
                     const std::vector<std::string>& args);
RunResult runProgram(const ToolRun& how, const ToolRunExtras& extras,
                     const std::filesystem::path& program, const std::vector<std::string>& args);

std::string fileBytes(const std::filesystem::path& path);
void putBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace varnel::clitesting
