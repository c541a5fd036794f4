// The settings file grown to the 4 MiB its reader accepts, of short lines, with the user's
// account at its end: loading the account (one command, ten keys) and writing one value.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/mailsetup.h"
#include "app/settingsfile.h"

namespace {

// Measures settings access where the wanted section lies behind megabytes of filler. Each
// benchmark builds its own LargeSettings, which writes the file, and constructs a SettingsFile on
// its path, both before the timed loop. The folder is removed when the benchmark returns.
class LargeSettings {
  public:
    LargeSettings() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a folder for the benchmark");
        }
        m_folder = pattern;
        std::string text = "[filler]\n";
        const std::string account =
            "[mail]\ntxtUserName=Ann\ntxtUserAddress=ann@example.org\ntxtServer=smtp.example.org\n"
            "txtDomain=example.org\ntxtPort=587\noptSecurity= 1\ntxtLogin=ann\n";
        // A filler line is 13 bytes, so the 16 spare bytes keep the last one from passing the
        // limit: the finished text is at most 4194300 of 4194304 bytes.
        while (text.size() + account.size() + 16 < 4 * 1024 * 1024) {
            text += "k=0123456789\n";
        }
        text += account;
        std::ofstream(path(), std::ios::binary) << text;
    }
    ~LargeSettings() {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string path() const { return (m_folder / "varnel.ini").string(); }

  private:
    std::filesystem::path m_folder;
};

void BM_LoadMailAccount(benchmark::State& state) {
    const LargeSettings files;
    const varnel::SettingsFile settings(files.path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnel::loadMailAccount(settings));
    }
}
BENCHMARK(BM_LoadMailAccount)->Unit(benchmark::kMillisecond);

void BM_WriteProfile(benchmark::State& state) {
    const LargeSettings files;
    varnel::SettingsFile settings(files.path());
    int n = 0;
    for (auto _ : state) {
        // Even n writes 587, odd n 465: successive writes differ, yet the value keeps its length.
        settings.WriteProfile("mail", "txtPort", std::to_string(n++ % 2 == 0 ? 587 : 465));
    }
}
BENCHMARK(BM_WriteProfile)->Unit(benchmark::kMillisecond);

}  // namespace
