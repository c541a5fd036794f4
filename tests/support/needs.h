// What a test needs from Debian (a program, a file, a Python module of /usr/bin/python3), told by
// the Debian package that holds it, from tests/support/needs.txt. A test whose needs are missing
// fails under tools/test and CI, which must run every test, and is skipped, saying why, in a
// developer's own partial setup.
#pragma once

#include <unistd.h>

#include <glob.h>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "smtptestserver.h"

namespace varnel::testing {

// True under tools/test (VARNEL_REQUIRE_ALL=1) and under CI (CI set): a test may not be skipped
// there for what the machine lacks.
inline bool everyTestMustRun() {
    const char* all = std::getenv("VARNEL_REQUIRE_ALL");
    return (all != nullptr && std::string(all) != "" && std::string(all) != "0") ||
           std::getenv("CI") != nullptr;
}

// The package that needs.txt names for `need`, or "" when it names none.
inline std::string packageOfNeed(const std::string& need) {
    std::ifstream in(VARNEL_TEST_DATA_DIR "/../support/needs.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string thing;
        std::string package;
        if (words >> thing >> package && thing == need) {
            return package;
        }
    }
    return "";
}

// Whether `need` (a path, a shell pattern of one, or "python3:MODULE") is on this machine.
inline bool needIsHere(const std::string& need) {
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    std::lock_guard lock(mutex);
    if (const auto found = known.find(need); found != known.end()) {
        return found->second;
    }
    bool here = false;
    if (need.rfind("python3:", 0) == 0) {
        here = runQuietly({"/usr/bin/python3", "-c", "import " + need.substr(8)}) == 0;
    } else {
        glob_t matches{};
        here = ::glob(need.c_str(), GLOB_NOSORT, nullptr, &matches) == 0 && matches.gl_pathc > 0 &&
               ::access(matches.gl_pathv[0], F_OK) == 0;
        ::globfree(&matches);
    }
    known[need] = here;
    return here;
}

// Why the first of `needs` that is missing keeps a test from running, naming its package; nullopt
// when all are here.
inline std::optional<std::string> missingNeed(std::initializer_list<const char*> needs) {
    for (const char* need : needs) {
        if (!needIsHere(need)) {
            const std::string package = packageOfNeed(need);
            if (package.empty()) {
                return std::string(need) +
                       " is missing, and tests/support/needs.txt names no package for it";
            }
            return std::string(need) + " is missing: it comes from Debian's " + package +
                   ", which tools/setup installs";
        }
    }
    return std::nullopt;
}

}  // namespace varnel::testing

// Fails the test under tools/test and CI, else skips it, with `why` (an optional text) when it
// holds a reason.
#define VARNEL_REQUIRE_THAT(why_expression)                                                   \
    do {                                                                                      \
        if (const std::optional<std::string> why = (why_expression)) {                        \
            if (::varnel::testing::everyTestMustRun()) {                                      \
                FAIL() << "This test must run under tools/test and CI, and cannot: " << *why; \
            }                                                                                 \
            GTEST_SKIP() << *why;                                                             \
        }                                                                                     \
    } while (false)

// VARNEL_REQUIRE_NEEDS("/usr/games/pgn-extract", "python3:aiosmtpd"): the lines of needs.txt
// the test needs.
#define VARNEL_REQUIRE_NEEDS(...) VARNEL_REQUIRE_THAT(::varnel::testing::missingNeed({__VA_ARGS__}))

// The real SMTP server (aiosmtpd under Debian's Python) and its certificate (openssl).
#define REQUIRE_SMTP_SERVER() \
    VARNEL_REQUIRE_NEEDS("/usr/bin/python3", "python3:aiosmtpd", "/usr/bin/openssl")
