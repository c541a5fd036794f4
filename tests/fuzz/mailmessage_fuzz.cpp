// The Internet message of a mail, built from parts anyone may have typed or sent (names,
// addresses, the game title, the note in the body): every line ends in CR LF and holds at most
// 998 octets, no part can end a header early or add one (the header names are always those of
// a plain message, in order), the Subject and X-Mailer texts decode back, and the body comes back
// byte for byte: as it stands when it travels as 7bit, else from quoted-printable in lines of at
// most 76 characters.
// The input is the parts cut at NUL bytes, in the order of MailMessageParts, the body last. The
// parts that stand in the header as they are (the addresses, the date, the message id) cannot
// be folded and are cut to the 900 octets within which the builder keeps its line limit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzcheck.h"
#include "mail/mailmessage.h"

namespace {

using namespace varnel;
using varnel::fuzzing::check;

constexpr std::string_view LineEnd = "\r\n";

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find(LineEnd); end != std::string_view::npos;
         end = text.find(LineEnd, start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + LineEnd.size();
    }
    check(start == text.size(), "the message ends in CR LF");
    return lines;
}

// A header field: its name and its value unfolded (the CR LF of every fold taken out).
struct HeaderField {
    std::string name;
    std::string value;
};

std::vector<HeaderField> headerFields(const std::vector<std::string_view>& lines) {
    std::vector<HeaderField> fields;
    for (const std::string_view line : lines) {
        if (line.front() == ' ' || line.front() == '\t') {
            check(!fields.empty(), "the first header line is no fold");
            check(line.find_first_not_of(" \t") != std::string_view::npos,
                  "a folded line holds more than blanks");
            fields.back().value += line;
            continue;
        }
        const std::size_t colon = line.find(": ");
        check(colon != std::string_view::npos && colon > 0, "a header line is a field");
        fields.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 2))});
    }
    return fields;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The body from its quoted-printable lines: "=XX" an octet, a final "=" a soft line break.
std::string decodedBody(const std::vector<std::string_view>& lines) {
    std::string body;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        check(line.size() <= 76, "a quoted-printable line holds at most 76 characters");
        bool soft = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto u = static_cast<unsigned char>(line[i]);
            if (line[i] != '=') {
                check((u >= 32 && u <= 126) || u == '\t', "quoted-printable holds printable ASCII");
                body += line[i];
                continue;
            }
            if (i + 1 == line.size()) {
                soft = true;
                break;
            }
            check(i + 2 < line.size() && hexValue(line[i + 1]) >= 0 && hexValue(line[i + 2]) >= 0,
                  "an = starts two hex digits");
            body += static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2]));
            i += 2;
        }
        check(soft || line.empty() || (line.back() != ' ' && line.back() != '\t'),
              "no line ends in a blank, which a mail server may drop");
        if (!soft) {
            body += LineEnd;
        }
    }
    return body;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '+' ? 62 : (c == '/' ? 63 : -1);
}

std::string fromBase64(std::string_view text) {
    check(text.size() % 4 == 0, "base64 comes in groups of four");
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                ++padding;
                v <<= 6;
                continue;
            }
            check(padding == 0 && base64Value(c) >= 0, "base64 holds its alphabet only");
            v = v << 6 | static_cast<unsigned>(base64Value(c));
        }
        out += static_cast<char>(v >> 16);
        if (padding < 2) {
            out += static_cast<char>(v >> 8 & 0xFF);
        }
        if (padding < 1) {
            out += static_cast<char>(v & 0xFF);
        }
    }
    return out;
}

// An unstructured value as a reader shows it: plain text, or encoded words joined by folds.
std::string decodedText(const std::string& value) {
    constexpr std::string_view Start = "=?UTF-8?B?";
    if (value.rfind(Start, 0) != 0) {
        return value;
    }
    std::string text;
    std::string_view rest = value;
    while (!rest.empty()) {
        check(rest.rfind(Start, 0) == 0, "encoded words follow each other");
        rest.remove_prefix(Start.size());
        const std::size_t end = rest.find("?=");
        check(end != std::string_view::npos, "an encoded word ends");
        check(Start.size() + end + 2 <= 75, "an encoded word holds at most 75 characters");
        text += fromBase64(rest.substr(0, end));
        rest.remove_prefix(end + 2);
        if (!rest.empty()) {
            check(rest.front() == ' ', "encoded words are separated by a fold");
            rest.remove_prefix(1);
        }
    }
    return text;
}

std::vector<std::string> namesOf(const std::vector<HeaderField>& fields) {
    std::vector<std::string> names;
    for (const HeaderField& f : fields) {
        names.push_back(f.name);
    }
    return names;
}

// The header names of a message built from plain parts.
const std::vector<std::string>& plainNames() {
    static const std::vector<std::string> names = [] {
        MailMessageParts parts{"Ann Lee",           "ann@example.org",
                               "bob@example.org",   "Club game",
                               "1. e2-e4\r\n",      "Tue, 01 Jul 2025 09:05:03 +0200",
                               "<1.2@example.org>", "Varnel Mail v8"};
        const std::string message = buildMailMessage(parts);
        const std::string_view head =
            std::string_view(message).substr(0, message.find("\r\n\r\n") + 2);
        return namesOf(headerFields(linesOf(head)));
    }();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> p = fuzzing::fields(fuzzing::bytesOf(data, size), 8);
    MailMessageParts parts;
    const auto unfolded = [](const std::string& part) { return part.substr(0, 900); };
    parts.fromName = p[0];
    parts.fromAddress = unfolded(p[1]);
    parts.to = unfolded(p[2]);
    parts.subject = p[3];
    parts.date = unfolded(p[4]);
    parts.messageId = unfolded(p[5]);
    parts.mailer = p[6];
    parts.body = p[7];

    const std::string message = buildMailMessage(parts);
    const std::vector<std::string_view> lines = linesOf(message);
    for (const std::string_view line : lines) {
        check(line.size() <= 998, "no line holds more than 998 octets");
        check(line.find_first_of("\r\n") == std::string_view::npos,
              "CR and LF stand only as a line end");
    }

    std::size_t blank = 0;
    while (blank < lines.size() && !lines[blank].empty()) {
        ++blank;
    }
    check(blank < lines.size(), "an empty line ends the header");
    const std::vector<std::string_view> head(lines.begin(), lines.begin() + blank);
    for (const std::string_view line : head) {
        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            check(u >= 32 && u != 127, "a header holds no control character");
        }
    }
    const std::vector<HeaderField> fields = headerFields(head);
    std::string transferEncoding;
    for (const HeaderField& f : fields) {
        if (f.name == "Subject") {
            check(decodedText(f.value) == parts.subject, "the subject decodes back");
        } else if (f.name == "X-Mailer") {
            check(decodedText(f.value) == parts.mailer, "the mailer text decodes back");
        } else if (f.name == "Content-Transfer-Encoding") {
            transferEncoding = f.value;
        }
    }
    // The header names of a plain message are those of a 7bit one; only the encoding's value
    // tells the two apart.
    check(namesOf(fields) == plainNames(), "the parts neither add a header nor take one away");

    const std::vector<std::string_view> bodyLines(lines.begin() + blank + 1, lines.end());
    if (bodyEncoding(parts.body) == BodyEncoding::SevenBit) {
        check(transferEncoding.find("7bit") != std::string::npos, "a plain body travels as 7bit");
        std::string body;
        for (const std::string_view line : bodyLines) {
            body.append(line).append("\r\n");
        }
        check(body == parts.body, "a 7bit body stands as it was");
    } else {
        check(transferEncoding.find("quoted-printable") != std::string::npos,
              "any other body travels quoted-printable");
        check(decodedBody(bodyLines) == parts.body, "the body decodes back");
    }
    return 0;
}
