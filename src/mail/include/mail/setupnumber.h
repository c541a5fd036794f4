// A number of the mail setup (a port, a time limit, the minutes between checks), read once from
// the text that the settings file or the Mail Setup window holds.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace varnel {

// Empty means the usual value; else a whole number from Min to Max. A text that is neither (a
// hand-edited settings file) is kept as written, so that using the account can name it and
// storing the setup writes it back as it was.
template <long Min, long Max>
class SetupNumber {
  public:
    SetupNumber() = default;
    explicit SetupNumber(std::string text) : m_text(std::move(text)), m_number(parse(m_text)) {}

    // The text as the settings file holds it.
    const std::string& text() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    // The number, `usual` for an empty text, nullopt for a text that is no number within range.
    std::optional<long> orUsual(long usual) const {
        return m_text.empty() ? std::optional<long>(usual) : m_number;
    }

    bool operator==(const SetupNumber&) const = default;

  private:
    static std::optional<long> parse(std::string_view text) {
        long number = 0;
        const char* first = text.data();
        const char* last = first + text.size();
        const auto [end, error] = std::from_chars(first, last, number);
        if (text.empty() || error != std::errc() || end != last || number < Min || number > Max) {
            return std::nullopt;
        }
        return number;
    }

    std::string m_text;
    std::optional<long> m_number;
};

using PortNumber = SetupNumber<1, 65535>;
// A time limit in seconds.
using SecondsNumber = SetupNumber<1, 86400>;
// Minutes between checks of the inbox; outside the range (0 included) there is no check.
using MinutesNumber = SetupNumber<1, 1440>;

}  // namespace varnel
