// The time of day, asked through an object so that whatever counts days (the desk's days since
// the last mail) can be handed a clock that tests set.
#pragma once

#include <cstdint>

namespace varnel {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t now() const = 0;
};

// The system's clock.
class SystemClock final : public Clock {
  public:
    std::int64_t now() const override;
};

}  // namespace varnel
