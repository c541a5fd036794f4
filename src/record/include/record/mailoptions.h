// The open game's mail options. They travel with the game file, so they live with the record.
#pragma once

#include <cstdint>
#include <string>

namespace varnel {

// How Mail Send sends the mail; the game file stores the number. A hand-edited file may name a
// number that is none of the three: it is kept as written (an enum of a fixed type holds any of
// its numbers), told when a mail is sent, and written back unchanged.
enum class MailMethod : std::int16_t { Smtp = 0, Clipboard = 1, File = 2 };

constexpr bool isKnownMethod(MailMethod method) {
    return method == MailMethod::Smtp || method == MailMethod::Clipboard ||
           method == MailMethod::File;
}

struct MailOptions {
    MailMethod SendMethod = MailMethod::Smtp;
    std::string Recipient;
    std::string OutputFile;
    bool LaunchApp = false;  // starts AppPath once the mail is dispatched
    std::string AppPath;
    bool IncludeMoveList = false;
    bool IncludeBoard = false;
    bool IncludeData = false;  // never shown; carried, saved and restored

    bool operator==(const MailOptions&) const = default;
};

}  // namespace varnel
