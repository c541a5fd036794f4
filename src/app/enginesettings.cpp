/*
 * Reads the engine's path and options from the settings, putting a usable value in place of a
 * missing or unfit number.
 */
#include "app/enginesettings.h"

#include <unistd.h>

namespace varnel {

namespace {

// Out of range means the fallback, not the nearest limit: with most 1024, 1024 stands but 1025 and
// 0 give the default.
int numberIn(const std::string& stored, int fallback, int most) {
    const int n = profileNumber(stored);
    return n >= 1 && n <= most ? n : fallback;
}

}  // namespace

EngineSettings loadEngineSettings(const SettingsFile& settings) {
    const SettingsFile::Command oneReading(settings);
    EngineSettings engine;
    const EngineOptions defaults;
    engine.path = settings.GetProfile(EngineSection, "Path");
    // Only an empty path is replaced, and only by a file this process may execute; a stored path
    // is kept unchecked.
    if (engine.path.empty() && ::access(DebianStockfish, X_OK) == 0) {
        engine.path = DebianStockfish;
    }
    engine.options.threads =
        numberIn(settings.GetProfile(EngineSection, "Threads"), defaults.threads, 1024);
    engine.options.hashMegabytes =
        numberIn(settings.GetProfile(EngineSection, "Hash"), defaults.hashMegabytes, 65536);
    engine.options.lines =
        numberIn(settings.GetProfile(EngineSection, "Lines"), defaults.lines, MaxEngineLines);
    return engine;
}

}  // namespace varnel
