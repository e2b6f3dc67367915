#pragma once

#include <cstdint>

namespace qor::platform {

// Calendar time in whole seconds since 1970-01-01 UTC, the unit the display cycle and the update
// schedule count in.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Now() const = 0;
};

// The system's calendar clock.
Clock& SystemClock();

} // namespace qor::platform
