// Programs and output files this user has confirmed on this machine. A game file received from
// someone else carries mail options, and with them a program to start and a file to write;
// Mail Send asks before using one that is not listed here. The list lives in section "trusted"
// of the settings file (keys program1, program2, ... and file1, file2, ...), each entry the
// exact text of AppPath or OutputFile.
#pragma once

#include <string>
#include <vector>

#include "app/settingsfile.h"

namespace varnel {

enum class TrustKind { Program, OutputFile };

class TrustList {
  public:
    explicit TrustList(SettingsFile& settings) : m_settings(settings) {}

    // True when text was confirmed before. The empty text is never listed.
    bool isTrusted(TrustKind kind, const std::string& text) const;
    // Lists text (nothing happens for the empty text or one already listed).
    void trust(TrustKind kind, const std::string& text);

    // The entries of one kind, in the order they were added.
    std::vector<std::string> entries(TrustKind kind) const;

  private:
    SettingsFile& m_settings;
};

// The question Mail Send asks before it starts the command or writes the file.
std::string programQuestion(const std::string& command);
std::string outputFileQuestion(const std::string& path);

}  // namespace varnel
