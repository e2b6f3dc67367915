/*
 * Implements an event loop on a virtual millisecond clock. Register hands out ids, SetTimer stores
 * timers keyed by target and timer id with their next due time, and PostMessage queues messages
 * under a mutex. Nothing runs until the test calls DeliverPosted or AdvanceMs. AdvanceMs delivers
 * queued messages and then fires due timers in time order, delivering the messages each one posted
 * before the next.
 */
#include "tests/fakes/FakeEventLoop.h"

#include <algorithm>

namespace qor::testing {

platform::TargetId FakeEventLoop::Register(platform::MessageTarget& target)
{
    // Ids start at 1 and only increase, so an id is never reused after Unregister.
    platform::TargetId id = m_nextId++;
    m_targets[id] = &target;
    return id;
}

void FakeEventLoop::Unregister(platform::TargetId target)
{
    m_targets.erase(target);
    // A removed target's timers go too, so none of them fires after it is unregistered.
    std::erase_if(m_timers, [&](const auto& entry) { return entry.first.first == target; });
}

bool FakeEventLoop::SetTimer(platform::TargetId target, uint32_t timerId, uint32_t periodMs)
{
    if (!m_targets.count(target))
        return false;
    // Setting an existing timer again restarts it from the current time with the new period.
    m_timers[{ target, timerId }] = Timer { periodMs, m_nowMs + periodMs };
    return true;
}

void FakeEventLoop::KillTimer(platform::TargetId target, uint32_t timerId)
{
    m_timers.erase({ target, timerId });
}

void FakeEventLoop::PostMessage(platform::TargetId target, uint32_t message, platform::WPARAM wParam,
    platform::LPARAM lParam)
{
    // Only the posted queue is locked, so other threads may post while the test thread delivers.
    std::lock_guard lock(m_postedMutex);
    m_posted.push_back({ target, message, wParam, lParam });
}

void FakeEventLoop::DeliverPosted()
{
    for (;;) {
        // The lock is released before OnMessage, so a handler can post again without deadlock and
        // the loop picks that message up.
        Posted next;
        {
            std::lock_guard lock(m_postedMutex);
            if (m_posted.empty())
                return;
            next = m_posted.front();
            m_posted.pop_front();
        }
        auto found = m_targets.find(next.target);
        // Messages for targets that are no longer registered are dropped.
        if (found != m_targets.end())
            found->second->OnMessage(next.message, next.wParam, next.lParam);
    }
}

void FakeEventLoop::AdvanceMs(int64_t milliseconds)
{
    int64_t end = m_nowMs + milliseconds;
    DeliverPosted();
    for (;;) {
        auto next = m_timers.end();
        // Picks the earliest timer due by the end time; on equal due times the strict comparison
        // keeps the first in key order.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.dueMs <= end && (next == m_timers.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // Target and id are copied first because OnTimer may kill the timer or unregister its
        // target, which erases this entry.
        auto [target, timerId] = next->first;
        // For example, a 100 ms timer set at 0, with AdvanceMs(250), fires at 100 and at 200, then
        // leaves the clock at 250 and the timer due at 300.
        m_nowMs = next->second.dueMs;
        // A zero period advances by 1 ms, so such a timer fires once per millisecond instead of
        // endlessly at one instant.
        next->second.dueMs += std::max<uint32_t>(next->second.periodMs, 1);
        if (auto found = m_targets.find(target); found != m_targets.end())
            found->second->OnTimer(timerId);
        DeliverPosted();
    }
    m_nowMs = end;
}

bool FakeEventLoop::HasTimer(platform::TargetId target, uint32_t timerId) const
{
    return m_timers.count({ target, timerId }) > 0;
}

uint32_t FakeEventLoop::TimerPeriod(platform::TargetId target, uint32_t timerId) const
{
    auto found = m_timers.find({ target, timerId });
    // Gives 0 when no such timer is set.
    return found == m_timers.end() ? 0 : found->second.periodMs;
}

} // namespace qor::testing
