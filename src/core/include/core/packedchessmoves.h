// Chess moves in order, two bytes each rather than a ChessMove's four: a reading of a game as
// long as a game file holds keeps one for every half-move it read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/chessposition.h"

namespace varnel {

class PackedChessMoves {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ChessMove;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ChessMove;

        const_iterator() = default;
        ChessMove operator*() const { return unpack(*m_code); }
        const_iterator& operator++() {
            ++m_code;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_code;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        friend class PackedChessMoves;
        explicit const_iterator(const std::uint16_t* code) : m_code(code) {}
        const std::uint16_t* m_code = nullptr;
    };
    using iterator = const_iterator;
    using value_type = ChessMove;

    std::size_t size() const { return m_codes.size(); }
    bool empty() const { return m_codes.empty(); }
    ChessMove operator[](std::size_t i) const { return unpack(m_codes[i]); }
    void push_back(const ChessMove& move) { m_codes.push_back(pack(move)); }
    // The first count moves; moves a longer list gains are a1-a1.
    void resize(std::size_t count) { m_codes.resize(count); }
    void reserve(std::size_t count) { m_codes.reserve(count); }
    const_iterator begin() const { return const_iterator(m_codes.data()); }
    const_iterator end() const { return const_iterator(m_codes.data() + m_codes.size()); }

    bool operator==(const PackedChessMoves&) const = default;

  private:
    // The squares in the low twelve bits, the promotion above them (0 for none, else the
    // kind's number and one).
    static std::uint16_t pack(const ChessMove& move) {
        const unsigned promotion = move.promotion ? static_cast<unsigned>(*move.promotion) + 1 : 0;
        return static_cast<std::uint16_t>((move.from & 63u) | (move.to & 63u) << 6 |
                                          promotion << 12);
    }
    static ChessMove unpack(std::uint16_t code) {
        ChessMove move;
        move.from = static_cast<std::uint8_t>(code & 63u);
        move.to = static_cast<std::uint8_t>(code >> 6 & 63u);
        if (const unsigned promotion = code >> 12; promotion != 0) {
            move.promotion = static_cast<PieceKind>(promotion - 1);
        }
        return move;
    }

    std::vector<std::uint16_t> m_codes;
};

}  // namespace varnel
