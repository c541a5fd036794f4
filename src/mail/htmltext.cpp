/*
 * Turns the HTML of a mail into plain text in one forward pass, with quoted blocks marked by
 * leading ">" signs. htmlText tells tags, references, white space and runs of other characters
 * apart and drives a TextWriter, which gathers one line at a time and puts the quote marks before
 * it when it ends. Tag names are compared in a lower-case copy that shares its offsets with the
 * input, while the text itself comes from the input. finish has to be the last call, since it
 * writes the pending line and moves the result out.
 */
#include "mail/htmltext.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace varnel {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void appendUtf8(std::string& out, std::uint32_t code) {
    // What is no character (a surrogate, beyond U+10FFFF, NUL) becomes U+FFFD.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+2013 takes this form: 0xE0 | 2, 0x80 | 0 and 0x80 | 0x13 give the bytes E2 80 93.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The named references mail programs write; any other stays as it stands.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 14> NamedReferences = {{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
    {"nbsp", 0xA0},
    {"ensp", 0x2002},
    {"emsp", 0x2003},
    {"thinsp", 0x2009},
    {"ndash", 0x2013},
    {"mdash", 0x2014},
    {"hellip", 0x2026},
    {"shy", 0xAD},
    {"zwsp", 0x200B},
}};

// The character of the reference at html[i] ("&amp;", "&#62;", "&#x3e;") and its length, or
// nothing.
std::optional<std::pair<std::uint32_t, std::size_t>> reference(std::string_view html,
                                                               std::size_t i) {
    // No reference is longer than this.
    constexpr std::size_t Longest = 12;
    // The window counts the "&" and the ";" too, so a bare "&" costs a short look and not a search
    // through the whole text. A semicolon at 1 would leave the name empty, and name[0] below needs
    // a character.
    const std::size_t semicolon = html.substr(i, Longest).find(';');
    if (semicolon == std::string_view::npos || semicolon < 2) {
        return std::nullopt;
    }
    const std::string_view name = html.substr(i + 1, semicolon - 1);
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // The digits have to be used up to the last one: "&#62;" gives 62 with length 5, while
        // "&#6z;" is refused and stays as text. A number beyond Unicode passes here and is
        // replaced in appendUtf8.
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return std::make_pair(code, semicolon + 1);
    }
    // The name keeps its case from the input, so "&amp;" is found and "&AMP;" is not.
    for (const auto& [known, code] : NamedReferences) {
        if (name == known) {
            return std::make_pair(code, semicolon + 1);
        }
    }
    return std::nullopt;
}

// Tags whose start and end both end a line.
bool endsLine(std::string_view tag) {
    static constexpr std::array<std::string_view, 22> Tags = {
        "p",  "div", "tr", "li", "h1", "h2",    "h3", "h4", "h5",         "h6",      "pre",
        "ul", "ol",  "dl", "dt", "dd", "table", "hr", "br", "blockquote", "address", "center"};
    return std::find(Tags.begin(), Tags.end(), tag) != Tags.end();
}

class TextWriter {
  public:
    void text(std::string_view chars) {
        if (m_line.empty() && !m_started) {
            m_lineDepth = m_depth;
            m_started = true;
        }
        m_line += chars;
    }
    // One blank for a run of white space, none at the start of a line.
    void blank() {
        // A blank does not start a line, so white space between "</p>" and "<p>" leaves no empty
        // line behind.
        if (!m_line.empty() && m_line.back() != ' ') {
            m_line += ' ';
        }
    }
    void endLine() {
        // A line without text has no depth of its own yet and takes the current one: a lone "<br>"
        // inside one blockquote writes "> ".
        if (!m_started) {
            m_lineDepth = m_depth;
        }
        while (!m_line.empty() && m_line.back() == ' ') {
            m_line.pop_back();
        }
        for (int k = 0; k < m_lineDepth; ++k) {
            m_out += '>';
        }
        if (m_lineDepth > 0) {
            m_out += ' ';
        }
        m_out += m_line;
        m_out += '\n';
        m_line.clear();
        m_started = false;
    }
    // Ends the line unless nothing stands on it yet.
    void breakLine() {
        if (m_started) {
            endLine();
        }
    }
    // Held at zero, so that a stray "</blockquote>" does not swallow the mark of the next real
    // quote.
    void quoteDeeper(int step) { m_depth = std::max(0, m_depth + step); }
    std::string finish() {
        breakLine();
        return std::move(m_out);
    }

  private:
    std::string m_out;
    std::string m_line;
    bool m_started = false;
    int m_depth = 0;
    // The depth when the line got its first text; a change of m_depth counts from the next line
    // on.
    int m_lineDepth = 0;
};

}  // namespace

std::string htmlText(std::string_view html) {
    std::string lower(html);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    TextWriter out;
    bool inPre = false;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            if (lower.compare(i, 4, "<!--") == 0) {
                const std::size_t close = lower.find("-->", i + 4);
                i = close == std::string::npos ? html.size() : close + 3;
                continue;
            }
            // The tag runs to the first ">" outside quotes; without one, the rest is no tag.
            std::size_t k = i + 1;
            // The quote character now open, or 0: in <a title="x>y"> the first ">" is part of the
            // value and does not end the tag.
            char quote = 0;
            while (k < html.size() && (quote != 0 || html[k] != '>')) {
                if (quote != 0 && html[k] == quote) {
                    quote = 0;
                } else if (quote == 0 && (html[k] == '"' || html[k] == '\'')) {
                    quote = html[k];
                }
                ++k;
            }
            if (k >= html.size()) {
                break;
            }
            std::size_t n = i + 1;
            const bool closing = n < k && html[n] == '/';
            if (closing) {
                ++n;
            }
            std::size_t nameEnd = n;
            // The cast is needed because isalnum is undefined for the negative values that bytes
            // above 0x7F have where char is signed.
            while (nameEnd < k && std::isalnum(static_cast<unsigned char>(html[nameEnd])) != 0) {
                ++nameEnd;
            }
            const std::string_view name = std::string_view(lower).substr(n, nameEnd - n);
            i = k + 1;
            if (!closing &&
                (name == "script" || name == "style" || name == "head" || name == "title")) {
                const std::size_t close = lower.find("</" + std::string(name), i);
                i = close == std::string::npos ? html.size() : close;
                continue;
            }
            // "a<br><br>b" keeps its empty line, since endLine writes one even when nothing stands
            // on it; the tags below only finish a line that has begun.
            if (name == "br") {
                out.endLine();
            } else if (endsLine(name)) {
                out.breakLine();
            }
            // The depth changes after the line break above, so "<blockquote>a</blockquote>b" gives
            // "> a" and then "b" on an unmarked line.
            if (name == "blockquote") {
                out.quoteDeeper(closing ? -1 : 1);
            } else if (name == "pre") {
                inPre = !closing;
            }
            continue;
        }
        if (c == '&') {
            if (const auto ref = reference(html, i)) {
                std::string chars;
                appendUtf8(chars, ref->first);
                out.text(chars);
                i += ref->second;
                continue;
            }
        }
        if (isBlank(c)) {
            // Inside pre the LF alone ends the line and the CR is dropped, so a CRLF counts once;
            // other white space is kept as it stands.
            if (inPre && c == '\n') {
                out.endLine();
            } else if (inPre && c != '\r') {
                out.text(std::string_view(&html[i], 1));
            } else if (!inPre) {
                out.blank();
            }
            ++i;
            continue;
        }
        // The run starts past the current character, so an "&" that is no reference is taken as
        // text and the scan still moves on: "AT&T" arrives as "AT" and "&T".
        std::size_t run = i + 1;
        while (run < html.size() && html[run] != '<' && html[run] != '&' && !isBlank(html[run])) {
            ++run;
        }
        out.text(html.substr(i, run - i));
        i = run;
    }
    return out.finish();
}

}  // namespace varnel
