#include "mail/mailmessage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "mail/smtpmodule.h"

namespace varnel {

namespace {

constexpr std::size_t HeaderLineLimit = 998;
// Header lines are folded to stay within this many characters where they can.
constexpr std::size_t FoldWidth = 78;
// An encoded word is "=?UTF-8?B?", base64 and "?=", at most 75 characters.
constexpr std::size_t EncodedWordLimit = 75;
constexpr std::size_t EncodedWordFrame = 12;
constexpr std::size_t BodyLineLimit = 998;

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
        text.find("  ") != std::string_view::npos) {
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

// How many bytes an encoded word of at most `room` characters carries.
std::size_t encodedWordBytes(std::size_t room) {
    const std::size_t characters = std::min(room, EncodedWordLimit);
    return characters <= EncodedWordFrame ? 3 : (characters - EncodedWordFrame) / 4 * 3;
}

// Encoded words for `text`, split between characters (never inside a UTF-8 sequence, since a
// word must decode on its own): the first fits in `firstRoom` characters, every later one in a
// line of its own after the blank of a fold.
std::vector<std::string> encodedWords(std::string_view text, std::size_t firstRoom) {
    std::vector<std::string> words;
    std::size_t start = 0;
    do {
        const std::size_t room = words.empty() ? firstRoom : FoldWidth - 1;
        std::size_t end = std::min(text.size(), start + encodedWordBytes(room));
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
        words.push_back("=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=");
        start = end;
    } while (start < text.size());
    return words;
}

// A header value built piece by piece: each piece after the first follows a blank, and the
// value is folded before that blank when the line would pass the fold width.
class FoldedValue {
  public:
    // `used`: the characters the header name and ": " take on the first line.
    explicit FoldedValue(std::size_t used) : m_column(used) {}

    void add(std::string_view piece) {
        if (m_value.empty() && !m_started) {
            m_value = piece;
            m_column += piece.size();
            m_started = true;
            return;
        }
        // Only a blank followed by something can be a fold: a line of blanks alone may not
        // continue a header.
        if (!piece.empty() && m_column + 1 + piece.size() > FoldWidth) {
            m_value += "\r\n";
            m_column = 0;
        }
        m_value += ' ';
        m_value += piece;
        m_column += 1 + piece.size();
    }

    const std::string& value() const { return m_value; }

  private:
    std::string m_value;
    std::size_t m_column;
    bool m_started = false;
};

// A plain text folded at its blanks, or nullopt when one of its words cannot fit in a line.
std::optional<std::string> foldedAtBlanks(std::string_view text, std::size_t used) {
    FoldedValue value(used);
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        const std::string_view word = text.substr(start, blank - start);
        const std::size_t column = start == 0 ? used : 1;
        if (column + word.size() > FoldWidth) {
            return std::nullopt;
        }
        value.add(word);
        if (blank == std::string_view::npos) {
            return value.value();
        }
        start = blank + 1;
    }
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

// A text that stands in a header as it is (an address, the date, the message id): control
// characters cannot stand there, a line break least of all, so they are dropped.
std::string headerText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) {
            out += c;
        }
    }
    return out;
}

bool startsWithFrom(std::string_view text, std::size_t at) {
    return text.substr(at, 5) == "From ";
}

}  // namespace

std::string mailboxHeaderValue(const std::string& name, const std::string& address) {
    // "From: " is the longest name this value follows.
    constexpr std::size_t Used = 6;
    const std::string angle = "<" + headerText(address) + ">";
    if (name.empty()) {
        return angle;
    }
    // A name with "=?" in it would be read as encoded words by some programs even inside
    // quotes, so it is encoded like a name outside ASCII.
    const bool encode = !printableAscii(name) || name.find("=?") != std::string::npos;
    std::string phrase;
    if (!encode) {
        phrase = plainPhrase(name) ? name : quotedString(name);
    }
    FoldedValue value(Used);
    if (!phrase.empty() && Used + phrase.size() <= FoldWidth) {
        value.add(phrase);
    } else {
        for (const std::string& word : encodedWords(name, FoldWidth - Used)) {
            value.add(word);
        }
    }
    value.add(angle);
    return value.value();
}

std::string unstructuredHeaderValue(const std::string& text, std::size_t nameLength) {
    const std::size_t used = nameLength + 2;
    const bool plain = printableAscii(text) && text.find("=?") == std::string::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' ')) &&
                       used + text.size() <= HeaderLineLimit;
    if (plain) {
        if (std::optional<std::string> folded = foldedAtBlanks(text, used)) {
            return *folded;
        }
    }
    FoldedValue value(used);
    for (const std::string& word : encodedWords(text, FoldWidth - used)) {
        value.add(word);
    }
    return value.value();
}

BodyEncoding bodyEncoding(const std::string& body) {
    const std::size_t n = body.size();
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto u = static_cast<unsigned char>(body[i]);
        if (i == lineStart && startsWithFrom(body, i)) {
            return BodyEncoding::QuotedPrintable;
        }
        if (body[i] == '\r' && i + 1 < n && body[i + 1] == '\n') {
            if (i - lineStart > BodyLineLimit) {
                return BodyEncoding::QuotedPrintable;
            }
            ++i;
            lineStart = i + 1;
            continue;
        }
        if ((u < 32 && body[i] != '\t') || u > 126) {
            return BodyEncoding::QuotedPrintable;
        }
    }
    // A last line without its line end would get one on the way.
    return lineStart == n ? BodyEncoding::SevenBit : BodyEncoding::QuotedPrintable;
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
        // "From " at the start of an encoded line, after a hard or a soft break, would be
        // changed by mailbox files on the way.
        const bool fromAtLineStart =
            c == 'F' && (lineLength == 0 || lineLength + 1 > 75) && startsWithFrom(body, i);
        const bool literal = !fromAtLineStart && ((u >= 33 && u <= 126 && c != '=') ||
                                                  ((c == ' ' || c == '\t') && !lineEndsHere));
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
    out += "Date: " + headerText(parts.date) + "\r\n";
    out += "From: " + mailboxHeaderValue(parts.fromName, parts.fromAddress) + "\r\n";
    out += "To: <" + headerText(parts.to) + ">\r\n";
    out += "Subject: " + unstructuredHeaderValue(parts.subject, 7) + "\r\n";
    out += "Message-ID: " + headerText(parts.messageId) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    const bool sevenBit = bodyEncoding(parts.body) == BodyEncoding::SevenBit;
    out += sevenBit ? "Content-Transfer-Encoding: 7bit\r\n"
                    : "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "X-Mailer: " + unstructuredHeaderValue(parts.mailer, 8) + "\r\n";
    out += "\r\n";
    out += sevenBit ? parts.body : quotedPrintable(parts.body);
    return out;
}

}  // namespace varnel
