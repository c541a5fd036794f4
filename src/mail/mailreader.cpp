#include "mail/mailreader.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "core/textencoding.h"
#include "mail/mimemodule.h"
#include "mail/modulelibrary.h"

namespace varnel {

namespace {

ModuleLibrary& mimeLibrary() {
    static ModuleLibrary library(MimeModuleFile, MimeModuleEntry);
    return library;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isLatin1Family(const std::string& charset) {
    static constexpr std::array<const char*, 9> Names = {"iso-8859-1",   "iso8859-1", "iso_8859-1",
                                                         "latin1",       "latin-1",   "l1",
                                                         "windows-1252", "cp1252",    "x-cp1252"};
    return std::find(Names.begin(), Names.end(), charset) != Names.end();
}

bool isUtf8Family(const std::string& charset) {
    return charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" ||
           charset == "ascii";
}

// A NUL byte makes a text no UTF-8 text here, as GLib's reading of a counted text had it: such
// bytes are read as Windows-1252, where a NUL stays a NUL.
bool validUtf8(std::string_view bytes) {
    return bytes.find('\0') == std::string_view::npos && isValidUtf8(bytes);
}

// iconv of the whole text, or false when the charset is unknown or the text does not convert
// whole: an invalid or unrepresentable character, or one cut short at the end.
bool convertWithIconv(std::string_view bytes, const char* from, std::string& out) {
    const iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string converted;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    bool whole = true;
    bool flushed = false;
    while (true) {
        char* put = buffer;
        std::size_t outLeft = sizeof buffer;
        // Once the input is used up, a call without input ends any shift state.
        const std::size_t done = flushed ? iconv(cd, nullptr, nullptr, &put, &outLeft)
                                         : iconv(cd, &in, &inLeft, &put, &outLeft);
        converted.append(buffer, static_cast<std::size_t>(put - buffer));
        if (done == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            whole = false;
            break;
        }
        if (done > 0) {
            whole = false;
            break;
        }
        if (flushed) {
            break;
        }
        flushed = true;
    }
    iconv_close(cd);
    if (!whole || inLeft > 0) {
        return false;
    }
    out = std::move(converted);
    return true;
}

// Header lines up to the first empty line, at least one of them a header every mail has.
bool beginsWithHeaders(std::string_view bytes) {
    static constexpr std::array<std::string_view, 12> Known = {
        "from",         "to",       "subject",     "date",     "message-id",   "mime-version",
        "content-type", "received", "return-path", "reply-to", "delivered-to", "cc"};
    bool known = false;
    std::size_t start = 0;
    for (int lines = 0; start < bytes.size() && lines < 10000; ++lines) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            return known && lines > 0;
        }
        if (line.front() == ' ' || line.front() == '\t') {
            if (lines == 0) {
                return false;
            }
        } else {
            const std::size_t colon = line.find(':');
            if (colon == 0 || colon == std::string_view::npos) {
                return false;
            }
            const std::string_view name = line.substr(0, colon);
            if (!std::all_of(name.begin(), name.end(), [](char c) {
                    const auto u = static_cast<unsigned char>(c);
                    return u > 32 && u < 127;
                })) {
                return false;
            }
            known = known || std::find(Known.begin(), Known.end(), lowerCase(name)) != Known.end();
        }
        start = end + 1;
    }
    return known;
}

}  // namespace

const MimeModule* mimeModule() {
    return moduleTable<MimeModule>(mimeLibrary());
}

std::string mailTextToUtf8(std::string_view bytes, std::string_view charset) {
    const std::string name = lowerCase(charset);
    if (isUtf8Family(name) && validUtf8(bytes)) {
        return std::string(bytes);
    }
    if (isUtf8Family(name) || isLatin1Family(name)) {
        return windows1252ToUtf8(bytes);
    }
    std::string out;
    if (convertWithIconv(bytes, name.c_str(), out)) {
        return out;
    }
    return validUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
}

std::vector<MailMessageText> readMailMessages(std::string_view bytes) {
    std::vector<MailMessageText> messages;
    // GMime is loaded with the first mail that looks like one; should it not load, the bytes
    // are read as plain text, in which a game block still stands (it survives quoting and
    // quoted-printable).
    const bool mbox = bytes.substr(0, 5) == "From ";
    if (mbox || beginsWithHeaders(bytes)) {
        if (const MimeModule* module = mimeModule()) {
            messages = module->parse(bytes, mbox);
        }
    }
    // A text that only looked like a mail (a note that starts with "From ") is plain text.
    if (!messages.empty()) {
        return messages;
    }
    MailMessageText plain;
    plain.text = mailTextToUtf8(bytes, "");
    plain.parts.push_back({plain.text, 0, false});
    return {plain};
}

}  // namespace varnel
