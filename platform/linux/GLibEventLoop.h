#pragma once

#include "platform/EventLoop.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace qor::platform {

// The event loop on GLib's default main context, which GTK and WebKitGTK also run on.
class GLibEventLoop final : public EventLoop {
public:
    GLibEventLoop();
    ~GLibEventLoop() override;
    GLibEventLoop(const GLibEventLoop&) = delete;
    GLibEventLoop& operator=(const GLibEventLoop&) = delete;

    TargetId Register(MessageTarget& target) override;
    void Unregister(TargetId target) override;
    bool SetTimer(TargetId target, uint32_t timerId, uint32_t periodMs) override;
    void KillTimer(TargetId target, uint32_t timerId) override;
    void PostMessage(TargetId target, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    int64_t MonotonicMs() const override;
    void Run() override;
    void Quit() override;

    struct State; // shared with pending timers and messages

private:
    static int DispatchTimer(void* data);
    static int DispatchMessage(void* data);

    std::shared_ptr<State> m_state;
};

} // namespace qor::platform
