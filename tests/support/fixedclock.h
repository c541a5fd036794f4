// A clock that says what the test sets, for whatever counts days.
#pragma once

#include <cstdint>

#include "core/clock.h"

namespace varnel::testing {

class FixedClock final : public Clock {
  public:
    explicit FixedClock(std::int64_t now) : m_now(now) {}
    std::int64_t now() const override { return m_now; }
    void set(std::int64_t now) { m_now = now; }

  private:
    std::int64_t m_now;
};

}  // namespace varnel::testing
