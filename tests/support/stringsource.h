// The bytes of a string as a reader's source, handed out at most `chunk` at a time: every token
// may then be split between two reads, as a slow disk splits them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "record/gamefileformat.h"

namespace varnel::testing {

class StringSource : public ByteSource {
  public:
    explicit StringSource(std::string bytes,
                          std::size_t chunk = std::numeric_limits<std::size_t>::max())
        : m_bytes(std::move(bytes)), m_chunk(chunk) {}

    std::size_t read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min({size, m_chunk, m_bytes.size() - m_pos});
        std::copy_n(m_bytes.data() + m_pos, n, buffer);
        m_pos += n;
        return n;
    }
    std::string error() const override { return {}; }

  private:
    std::string m_bytes;
    std::size_t m_chunk;
    std::size_t m_pos = 0;
};

}  // namespace varnel::testing
