#include "mail/mailmessage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

#include "mail/smtpmodule.h"

namespace varnel {

namespace {

constexpr std::size_t HeaderLineLimit = 998;
// Encoded words are at most 75 characters: "=?UTF-8?B?" and "?=" leave room for 60 characters
// of base64, which carry 45 bytes.
constexpr std::size_t EncodedWordBytes = 45;

bool printableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 126;
    });
}

bool atext(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// Words of atext separated by single blanks: a display name that needs no quotes.
bool plainPhrase(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ' ||
        text.find("  ") != std::string_view::npos || text.find("=?") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || atext(c); });
}

bool dotAtomText(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || atext(c); });
}

std::string base64(std::string_view bytes) {
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Encoded words for `text`, split between characters (never inside a UTF-8 sequence, since a
// word must decode on its own) and joined by folds.
std::string encodedWords(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    do {
        std::size_t end = std::min(text.size(), start + EncodedWordBytes);
        if (end < text.size()) {
            std::size_t back = end;
            // Step back over continuation bytes to the start of the character cut in two.
            while (back > start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) {
                --back;
            }
            if (back > start && end - back < 4) {
                end = back;
            }
        }
        if (!out.empty()) {
            out += "\r\n ";
        }
        out += "=?UTF-8?B?";
        out += base64(text.substr(start, end - start));
        out += "?=";
        start = end;
    } while (start < text.size());
    return out;
}

std::string quotedString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

// An address as it can stand in a header: control characters cannot, so they are dropped.
std::string headerAddress(std::string_view address) {
    std::string out;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string mailboxHeaderValue(const std::string& name, const std::string& address) {
    const std::string angle = "<" + headerAddress(address) + ">";
    if (name.empty()) {
        return angle;
    }
    std::string phrase;
    if (plainPhrase(name)) {
        phrase = name;
    } else if (printableAscii(name)) {
        phrase = quotedString(name);
    }
    // "From: " and the address must fit on the line too.
    if (phrase.empty() || phrase.size() + angle.size() + 7 > HeaderLineLimit) {
        phrase = encodedWords(name);
    }
    return phrase + " " + angle;
}

std::string unstructuredHeaderValue(const std::string& text, std::size_t nameLength) {
    const bool plain = printableAscii(text) && text.find("=?") == std::string::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' ')) &&
                       nameLength + 2 + text.size() <= HeaderLineLimit;
    if (plain) {
        return text;
    }
    return encodedWords(text);
}

std::string quotedPrintable(const std::string& body) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(body.size() + body.size() / 8);
    std::size_t lineLength = 0;
    // A line holds at most 75 characters before its soft break "=", 76 with it.
    auto put = [&](std::string_view piece) {
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    const std::size_t n = body.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = body[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r' && i + 1 < n && body[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        const bool lineEndsHere =
            i + 1 == n || (body[i + 1] == '\r' && i + 2 < n && body[i + 2] == '\n');
        const bool literal =
            (u >= 33 && u <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEndsHere);
        if (literal) {
            put(std::string_view(&c, 1));
        } else {
            const char encoded[3] = {'=', Hex[u >> 4], Hex[u & 15]};
            put(std::string_view(encoded, 3));
        }
    }
    if (!body.empty() && !(n >= 2 && body[n - 2] == '\r' && body[n - 1] == '\n')) {
        out += "=\r\n";
    }
    return out;
}

std::string formatMailDate(const std::tm& local, long utcOffsetSeconds) {
    static constexpr std::array<const char*, 7> Days{"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int day = std::clamp(local.tm_wday, 0, 6);
    const int month = std::clamp(local.tm_mon, 0, 11);
    const char sign = utcOffsetSeconds < 0 ? '-' : '+';
    const long minutes = std::labs(utcOffsetSeconds) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", Days[day],
                  local.tm_mday, Months[month], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, sign, minutes / 60, minutes % 60);
    return text;
}

std::string mailDate(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        ::gmtime_r(&seconds, &local);
        return formatMailDate(local, 0);
    }
    return formatMailDate(local, local.tm_gmtoff);
}

std::string newMessageId(const std::string& fromAddress, const std::string& domain) {
    std::string host = "localhost";
    const std::size_t at = fromAddress.rfind('@');
    if (at != std::string::npos && dotAtomText(std::string_view(fromAddress).substr(at + 1))) {
        host = fromAddress.substr(at + 1);
    } else if (dotAtomText(domain)) {
        host = domain;
    }
    std::random_device device;
    char text[48];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x.%lld", device(), device(), device(),
                  device(),
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count()));
    return "<" + std::string(text) + "@" + host + ">";
}

std::string mailerText() {
    // The version of the libcurl that sends it; without the sending part there is none.
    const SmtpModule* module = smtpModule();
    return std::string("Varnel Mail v") + (module != nullptr ? module->curlVersion() : "");
}

std::string buildMailMessage(const MailMessageParts& parts) {
    std::string out;
    out.reserve(parts.body.size() + parts.body.size() / 8 + 512);
    out += "Date: " + parts.date + "\r\n";
    out += "From: " + mailboxHeaderValue(parts.fromName, parts.fromAddress) + "\r\n";
    out += "To: <" + headerAddress(parts.to) + ">\r\n";
    out += "Subject: " + unstructuredHeaderValue(parts.subject, 7) + "\r\n";
    out += "Message-ID: " + headerAddress(parts.messageId) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "X-Mailer: " + unstructuredHeaderValue(parts.mailer, 8) + "\r\n";
    out += "\r\n";
    out += quotedPrintable(parts.body);
    return out;
}

}  // namespace varnel
