// The open game's mail options. They travel with the game file, so they live with the record.
#pragma once

#include <cstdint>
#include <string>

namespace varnel {

struct MailOptions {
    std::int16_t SendMethod = 0;  // 0 SMTP, 1 clipboard, 2 file
    std::string Recipient;
    std::string OutputFile;
    std::int16_t LaunchApp = 0;  // check-box value, non-zero starts AppPath afterwards
    std::string AppPath;
    std::int16_t IncludeMoveList = 0;
    std::int16_t IncludeBoard = 0;
    std::int16_t IncludeData = 0;  // never shown; carried, saved and restored

    bool operator==(const MailOptions&) const = default;
};

}  // namespace varnel
