#pragma once

#include "platform/EventLoop.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace qor::testing {

// An event loop on a virtual clock: nothing happens until the test advances time or delivers the
// posted messages, so timer-driven logic runs fast and deterministically.
class FakeEventLoop final : public platform::EventLoop {
public:
    platform::TargetId Register(platform::MessageTarget& target) override;
    void Unregister(platform::TargetId target) override;
    bool SetTimer(platform::TargetId target, uint32_t timerId, uint32_t periodMs) override;
    void KillTimer(platform::TargetId target, uint32_t timerId) override;
    void PostMessage(platform::TargetId target, uint32_t message, platform::WPARAM wParam,
        platform::LPARAM lParam) override;
    int64_t MonotonicMs() const override { return m_nowMs; }
    void Run() override { m_running = true; }
    void Quit() override { m_running = false; }

    // Delivers posted messages (and those they post) until none is left.
    void DeliverPosted();
    // Moves the clock on, firing every timer that falls due in order, each followed by the
    // messages it posted.
    void AdvanceMs(int64_t milliseconds);

    bool HasTimer(platform::TargetId target, uint32_t timerId) const;
    uint32_t TimerPeriod(platform::TargetId target, uint32_t timerId) const;
    bool running() const { return m_running; }

private:
    struct Timer {
        uint32_t periodMs;
        int64_t dueMs;
    };
    struct Posted {
        platform::TargetId target;
        uint32_t message;
        platform::WPARAM wParam;
        platform::LPARAM lParam;
    };

    std::map<platform::TargetId, platform::MessageTarget*> m_targets;
    std::map<std::pair<platform::TargetId, uint32_t>, Timer> m_timers;
    std::mutex m_postedMutex;
    std::deque<Posted> m_posted;
    platform::TargetId m_nextId = 1;
    int64_t m_nowMs = 0;
    bool m_running = false;
};

} // namespace qor::testing
