// The player's engine, from the settings file's [engine] section: Path (the UCI engine to run),
// Threads, Hash (megabytes) and Lines (how many best lines it shows). Without a Path, Debian's
// stockfish when it is installed. Only these settings, or the tool's --engine, ever name the
// program that is run: never a game file or a mail.
#pragma once

#include <string>

#include "app/settingsfile.h"
#include "app/uciengine.h"

namespace varnel {

inline constexpr const char* EngineSection = "engine";
// Where Debian's stockfish package puts the engine.
inline constexpr const char* DebianStockfish = "/usr/games/stockfish";

inline constexpr int MaxEngineLines = 20;

struct EngineSettings {
    std::string path;  // "" when none is set and stockfish is not installed
    EngineOptions options;
};

// A value out of range (or none) gives the default: 1 thread, 16 MB, 3 lines; threads are at
// most 1024, hash at most 65536 MB, lines at most MaxEngineLines.
EngineSettings loadEngineSettings(const SettingsFile& settings);

}  // namespace varnel
