#pragma once

#include "platform/EventLoop.h"

#include <map>
#include <utility>

namespace qor::platform::win32 {

// The event loop on the thread's Windows message queue: one message-only window receives the
// timers and posted messages of every target, so the thread's other windows run in the same loop.
class WinEventLoop final : public EventLoop {
public:
    WinEventLoop();
    ~WinEventLoop() override;
    WinEventLoop(const WinEventLoop&) = delete;
    WinEventLoop& operator=(const WinEventLoop&) = delete;

    // False when the window could not be created: nothing would be delivered.
    bool IsReady() const { return m_window != nullptr; }

    TargetId Register(MessageTarget& target) override;
    void Unregister(TargetId target) override;
    bool SetTimer(TargetId target, uint32_t timerId, uint32_t periodMs) override;
    void KillTimer(TargetId target, uint32_t timerId) override;
    void PostMessage(TargetId target, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    int64_t MonotonicMs() const override;
    void Run() override;
    void Quit() override;

private:
    friend class WinEventLoopWindow; // the window procedure
    void DeliverTimer(uintptr_t key);
    void DeliverPosted(intptr_t posted);

    void* m_window = nullptr;
    TargetId m_nextTarget = 1;
    std::map<TargetId, MessageTarget*> m_targets;
    uintptr_t m_nextTimerKey = 1;
    // Each target's timer has a key of its own in the window's timer numbers.
    std::map<uintptr_t, std::pair<TargetId, uint32_t>> m_timers;
};

} // namespace qor::platform::win32
