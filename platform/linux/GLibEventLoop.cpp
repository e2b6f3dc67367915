/*
 * Runs the program's timers and posted messages on a GLib main loop. A target registers for an id.
 * SetTimer and PostMessage each hand GLib a small record holding that id and a weak reference to
 * the shared State. The dispatch callbacks look the target up again when they fire, so a target
 * unregistered in the meantime, or a loop already destroyed, is simply skipped. The timer table is
 * touched on the loop thread only; the target table is used under the mutex.
 */
#include "platform/linux/GLibEventLoop.h"

#include <glib.h>

namespace qor::platform {

// Shared with every pending timer and message, so one that fires after the loop object is gone
// finds the state still valid and simply does nothing.
struct GLibEventLoop::State {
    std::mutex mutex; // guards targets: PostMessage reads them from other threads
    std::map<TargetId, MessageTarget*> targets;
    std::map<std::pair<TargetId, uint32_t>, guint> timers; // loop thread only
    TargetId nextId = 1;
    GMainLoop* loop = nullptr;

    // Looked up under the lock on every dispatch, so a target unregistered after its timer or
    // message was queued yields null and is skipped.
    MessageTarget* Find(TargetId id)
    {
        std::lock_guard lock(mutex);
        auto found = targets.find(id);
        return found == targets.end() ? nullptr : found->second;
    }
};

namespace {

// Owned by GLib once added: the destroy notify passed to g_timeout_add_full deletes it when the
// source is removed or returns G_SOURCE_REMOVE.
struct TimerSource {
    std::weak_ptr<GLibEventLoop::State> state;
    TargetId target;
    uint32_t timerId;
};

// Allocated for each post and freed by DispatchMessage itself, which runs once per post.
struct PostedMessage {
    std::weak_ptr<GLibEventLoop::State> state;
    TargetId target;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

} // namespace

GLibEventLoop::GLibEventLoop()
    : m_state(std::make_shared<State>())
{
    m_state->loop = g_main_loop_new(nullptr, FALSE);
}

// Removes every pending timer so none fires after this. Messages still queued hold only a weak
// pointer, which expires once m_state goes, and they free themselves when dispatched.
GLibEventLoop::~GLibEventLoop()
{
    for (auto& [key, source] : m_state->timers)
        g_source_remove(source);
    m_state->timers.clear();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->targets.clear();
    }
    g_main_loop_unref(m_state->loop);
}

TargetId GLibEventLoop::Register(MessageTarget& target)
{
    std::lock_guard lock(m_state->mutex);
    // Ids count up from 1, so a stale id carried by a queued message does not name a target
    // registered later.
    TargetId id = m_state->nextId++;
    m_state->targets[id] = &target;
    return id;
}

void GLibEventLoop::Unregister(TargetId target)
{
    // The timer key pairs the target with the timer id, so the whole map is scanned. Messages
    // already posted to the target stay queued and are dropped at dispatch when Find fails.
    for (auto it = m_state->timers.begin(); it != m_state->timers.end();) {
        if (it->first.first == target) {
            g_source_remove(it->second);
            it = m_state->timers.erase(it);
        } else {
            ++it;
        }
    }
    std::lock_guard lock(m_state->mutex);
    m_state->targets.erase(target);
}

bool GLibEventLoop::SetTimer(TargetId target, uint32_t timerId, uint32_t periodMs)
{
    // A target that is not registered gets no timer, and the call returns false.
    if (!m_state->Find(target))
        return false;
    // Setting a timer that already runs replaces it, so only one source fires for the pair.
    KillTimer(target, timerId);
    auto* source = new TimerSource { m_state, target, timerId };
    guint id = g_timeout_add_full(G_PRIORITY_DEFAULT, periodMs, &GLibEventLoop::DispatchTimer, source,
        [](gpointer data) { delete static_cast<TimerSource*>(data); });
    m_state->timers[{ target, timerId }] = id;
    return true;
}

void GLibEventLoop::KillTimer(TargetId target, uint32_t timerId)
{
    auto found = m_state->timers.find({ target, timerId });
    if (found == m_state->timers.end())
        return;
    g_source_remove(found->second);
    m_state->timers.erase(found);
}

int GLibEventLoop::DispatchTimer(void* data)
{
    auto* source = static_cast<TimerSource*>(data);
    std::shared_ptr<State> state = source->state.lock();
    // The loop is gone: removing the source makes GLib call the destroy notify, which frees the
    // record.
    if (!state)
        return G_SOURCE_REMOVE;
    if (MessageTarget* target = state->Find(source->target))
        target->OnTimer(source->timerId);
    // The source repeats every periodMs until KillTimer or Unregister removes it.
    return G_SOURCE_CONTINUE;
}

void GLibEventLoop::PostMessage(TargetId target, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    auto* posted = new PostedMessage { m_state, target, message, wParam, lParam };
    g_idle_add_full(G_PRIORITY_DEFAULT, &GLibEventLoop::DispatchMessage, posted, nullptr);
}

int GLibEventLoop::DispatchMessage(void* data)
{
    // Taken into a unique_ptr so the record is freed on every path. Returning G_SOURCE_REMOVE
    // makes the idle source run only once.
    std::unique_ptr<PostedMessage> posted(static_cast<PostedMessage*>(data));
    if (std::shared_ptr<State> state = posted->state.lock()) {
        if (MessageTarget* target = state->Find(posted->target))
            target->OnMessage(posted->message, posted->wParam, posted->lParam);
    }
    return G_SOURCE_REMOVE;
}

int64_t GLibEventLoop::MonotonicMs() const
{
    // g_get_monotonic_time counts microseconds. For example, 5123456 becomes 5123 ms, and the
    // remainder is dropped.
    return g_get_monotonic_time() / 1000;
}

void GLibEventLoop::Run()
{
    g_main_loop_run(m_state->loop);
}

void GLibEventLoop::Quit()
{
    g_main_loop_quit(m_state->loop);
}

} // namespace qor::platform
