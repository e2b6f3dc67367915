/*
 * A clock whose time in seconds stays where the test sets it, moving only through Set or Advance.
 */
#pragma once

#include "platform/Clock.h"

namespace qor::testing {

class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(int64_t now = 1'700'000'000) : m_now(now) { }
    int64_t Now() const override { return m_now; }
    void Set(int64_t now) { m_now = now; }
    void Advance(int64_t seconds) { m_now += seconds; }

private:
    int64_t m_now;
};

} // namespace qor::testing
