/*
 * Reads the system clock as whole seconds since its epoch, dropping any fraction.
 */
#include "core/clock.h"

#include <chrono>

namespace varnel {

std::int64_t SystemClock::now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace varnel
