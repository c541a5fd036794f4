// A temporary folder of a test's own: made the current folder (relative output files land
// there) with XDG_CONFIG_HOME and XDG_STATE_HOME (the error log) pointing inside it, so that no
// test ever reads or writes the user's own settings. Everything is put back and removed at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/errorlog.h"

namespace varnel::mailtesting {

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class TempSettings {
  public:
    TempSettings() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnel-mailtest-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        folder = pattern;
        configHome = folder / "config";
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            m_oldXdg = old;
        }
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        if (const char* old = std::getenv("XDG_STATE_HOME")) {
            m_oldState = old;
        }
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    }
    ~TempSettings() {
        std::filesystem::current_path(m_oldCwd);
        if (m_oldXdg) {
            ::setenv("XDG_CONFIG_HOME", m_oldXdg->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        if (m_oldState) {
            ::setenv("XDG_STATE_HOME", m_oldState->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    std::filesystem::path iniPath() const { return configHome / "varnel" / "varnel.ini"; }
    std::string ini() const { return readBytes(iniPath()); }
    void setIni(const std::string& bytes) const { writeBytes(iniPath(), bytes); }
    // The error log of reports made meanwhile (XDG_STATE_HOME points inside the folder).
    std::filesystem::path errorLog() const { return folder / "state" / "varnel" / "vrnerror.log"; }

    std::filesystem::path folder;
    std::filesystem::path configHome;

  private:
    std::filesystem::path m_oldCwd;
    std::optional<std::string> m_oldXdg;
    std::optional<std::string> m_oldState;
};

// Failures a settings file reported, as "description/procedure".
struct ErrorLog : ErrorSink {
    std::vector<std::string> lines;
    void ReportError(const std::string& description, const std::string& procedure) override {
        lines.push_back(description + "/" + procedure);
    }
    ErrorSink* sink() { return this; }
};

}  // namespace varnel::mailtesting
