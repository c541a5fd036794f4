// A text of a half-move record (a piece letter, "False", "e2-e4"), kept in the room of one
// pointer: the short texts every game is made of stand inside it, a longer one (a stranger, a
// damaged file's text) lives on the heap. It gives back exactly the bytes it was given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace varnel {

class RecordText {
  public:
    // The most bytes that stand inside.
    static constexpr std::size_t InlineCapacity = sizeof(std::uintptr_t) - 1;

    RecordText() { setInline({}); }
    RecordText(std::string_view text) { set(text); }  // NOLINT: texts convert, as strings do
    RecordText(const char* text) : RecordText(std::string_view(text)) {}
    RecordText(const std::string& text) : RecordText(std::string_view(text)) {}
    RecordText(const RecordText& other) {
        if (other.isInline()) {
            std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        } else {
            set(other.view());
        }
    }
    RecordText(RecordText&& other) noexcept {
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        other.setInline({});
    }
    RecordText& operator=(const RecordText& other) {
        if (this != &other) {
            if (other.isInline() && isInline()) {
                std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
            } else {
                assign(other.view());
            }
        }
        return *this;
    }
    RecordText& operator=(RecordText&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
            other.setInline({});
        }
        return *this;
    }
    RecordText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    RecordText& operator=(const std::string& text) { return *this = std::string_view(text); }
    RecordText& operator=(const char* text) { return *this = std::string_view(text); }
    ~RecordText() { release(); }

    std::string_view view() const {
        if (isInline()) {
            return {reinterpret_cast<const char*>(m_bytes) + CharsStart,
                    static_cast<std::size_t>(m_bytes[TagByte] >> 1)};
        }
        return *heap();
    }
    operator std::string_view() const { return view(); }  // NOLINT: reads as a string
    std::string str() const { return std::string(view()); }
    explicit operator std::string() const { return str(); }

    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    void clear() { assign({}); }
    // The text stands inside, without a heap block of its own.
    bool isInline() const { return (m_bytes[TagByte] & 1) != 0; }

    friend bool operator==(const RecordText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const RecordText& a, const RecordText& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const RecordText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const RecordText& a, const char* b) {
        return a.view() == std::string_view(b);
    }
    friend std::ostream& operator<<(std::ostream& out, const RecordText& text) {
        return out << text.view();
    }

  private:
    // The low bit of the pointer's value (always 0 for a heap block) tells the inline form (1),
    // whose byte it is depends on the byte order; its other bits hold the inline length.
    static constexpr std::size_t TagByte =
        std::endian::native == std::endian::little ? 0 : sizeof(std::uintptr_t) - 1;
    static constexpr std::size_t CharsStart = TagByte == 0 ? 1 : 0;

    const std::string* heap() const {
        std::uintptr_t bits = 0;
        std::memcpy(&bits, m_bytes, sizeof bits);
        return reinterpret_cast<const std::string*>(bits);
    }
    void setInline(std::string_view text) {
        // Gathered in a register first, since the text may be this one's own bytes: bytes
        // stored one by one and then read back as a whole would stall the processor.
        std::uintptr_t bits = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            bits |= static_cast<std::uintptr_t>(static_cast<unsigned char>(text[i]))
                    << (8 * byteAt(CharsStart + i));
        }
        bits |= static_cast<std::uintptr_t>((text.size() << 1) | 1) << (8 * byteAt(TagByte));
        std::memcpy(m_bytes, &bits, sizeof m_bytes);
    }
    // Where byte k of m_bytes lies in a pointer-sized number.
    static constexpr std::size_t byteAt(std::size_t k) {
        return std::endian::native == std::endian::little ? k : sizeof(std::uintptr_t) - 1 - k;
    }
    void set(std::string_view text) {
        if (text.size() <= InlineCapacity) {
            setInline(text);
            return;
        }
        const auto bits = reinterpret_cast<std::uintptr_t>(new std::string(text));
        std::memcpy(m_bytes, &bits, sizeof bits);
    }
    void assign(std::string_view text) {
        // The short texts a game is made of go straight in, without the frame the heap's case
        // needs around it.
        if (isInline() && text.size() <= InlineCapacity) {
            setInline(text);
            return;
        }
        assignElsewhere(text);
    }
    [[gnu::noinline]] void assignElsewhere(std::string_view text) {
        if (!isInline()) {
            std::string* kept = const_cast<std::string*>(heap());
            if (text.size() > InlineCapacity) {
                kept->assign(text.data(), text.size());
                return;
            }
            const std::string old = std::move(*kept);
            delete kept;
            setInline(text);
            return;
        }
        set(text);
    }
    void release() {
        if (!isInline()) {
            delete heap();
            setInline({});
        }
    }

    // Byte-aligned, and read and written through memcpy only, so that a half-move's two cells
    // and four texts pack into 36 bytes.
    unsigned char m_bytes[sizeof(std::uintptr_t)];
};

}  // namespace varnel
