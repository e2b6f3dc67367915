#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>

namespace qor::platform {

// Something that receives timer ticks and posted messages: a window of the program.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void OnTimer(uint32_t timerId) = 0;
    virtual void OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};

// Identifies a registered target. Messages posted to an id whose target has been unregistered are
// dropped, so a worker thread can never reach a destroyed window.
using TargetId = uint64_t;
constexpr TargetId kNoTarget = 0;

// The user-interface thread's loop: timers and posted messages. Everything but PostMessage is
// called on the loop's own thread.
class EventLoop {
public:
    virtual ~EventLoop() = default;

    virtual TargetId Register(MessageTarget& target) = 0;
    // Stops the target's timers and drops its pending messages.
    virtual void Unregister(TargetId target) = 0;

    // Starts or restarts timer `timerId` of the target; returns false when it cannot be set.
    virtual bool SetTimer(TargetId target, uint32_t timerId, uint32_t periodMs) = 0;
    virtual void KillTimer(TargetId target, uint32_t timerId) = 0;

    // Thread-safe; delivered in order on the loop's thread.
    virtual void PostMessage(TargetId target, uint32_t message, WPARAM wParam, LPARAM lParam) = 0;

    // Milliseconds of a clock that never jumps, for measuring intervals.
    virtual int64_t MonotonicMs() const = 0;

    virtual void Run() = 0;
    virtual void Quit() = 0;
};

} // namespace qor::platform
