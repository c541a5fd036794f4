// The input of a fuzz target as a reader's ByteSource, handed out in blocks whose size changes
// from read to read (1 to 13 bytes after the first), so that a block ends inside every kind of
// token somewhere. A reader must read the same from it as from the whole input at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "record/gamefileformat.h"

namespace varnel::fuzzing {

class BlockSource : public ByteSource {
  public:
    BlockSource(std::string_view bytes, std::size_t block) : m_bytes(bytes), m_block(block) {}

    std::size_t read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min({size, m_block, m_bytes.size() - m_pos});
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        m_block = m_block % 13 + 1;
        return n;
    }
    std::string error() const override { return {}; }

  private:
    std::string_view m_bytes;
    std::size_t m_block;
    std::size_t m_pos = 0;
};

}  // namespace varnel::fuzzing
