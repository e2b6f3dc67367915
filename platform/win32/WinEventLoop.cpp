/*
 * Runs the event loop on the thread's message queue through one message-only window: timers and
 * posted messages arrive as window messages, and the window procedure hands them to the loop
 * through the pointer kept in the window's user data. Each posted message carries a heap record,
 * deleted by whichever path takes it off the queue: delivery, the procedure when no loop is
 * attached, or the destructor's flush. Timers map a loop-wide key to a target and its timer
 * number, so targets may reuse numbers.
 */
#include "platform/win32/WinEventLoop.h"

#include <windows.h>

// windows.h renames PostMessage to PostMessageA; the interface keeps the plain name.
#undef PostMessage

namespace qor::platform::win32 {

namespace {

// Above WM_APP, so the number cannot meet a system message.
constexpr UINT kPosted = WM_APP + 1;
constexpr wchar_t kClassName[] = L"QorvaneEventLoop";

// One posted message on its way from any thread to the loop's thread.
struct Posted {
    TargetId target;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

} // namespace

class WinEventLoopWindow {
public:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, ::WPARAM wParam, ::LPARAM lParam)
    {
        auto* loop = reinterpret_cast<WinEventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (loop && message == WM_TIMER) {
            loop->DeliverTimer(wParam);
            return 0;
        }
        if (message == kPosted) {
            // With no loop attached, as after the destructor clears the pointer, the record is
            // freed here instead of delivered.
            if (loop)
                loop->DeliverPosted(lParam);
            else
                delete reinterpret_cast<Posted*>(lParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

WinEventLoop::WinEventLoop()
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WinEventLoopWindow::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass); // fails harmlessly when another loop registered it
    // A message-only window is never shown and gets no broadcasts; its messages reach only the
    // creating thread's queue, so Run belongs on that thread.
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
}

WinEventLoop::~WinEventLoop()
{
    HWND window = static_cast<HWND>(m_window);
    if (!window)
        return;
    // Detached first, so a message the procedure still handles cannot reach this object while it
    // is torn down.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // Messages still queued own their data: free it.
    MSG message;
    while (PeekMessageW(&message, window, kPosted, kPosted, PM_REMOVE))
        delete reinterpret_cast<Posted*>(message.lParam);
    DestroyWindow(window);
}

TargetId WinEventLoop::Register(MessageTarget& target)
{
    TargetId id = m_nextTarget++;
    m_targets[id] = &target;
    return id;
}

void WinEventLoop::Unregister(TargetId target)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second.first == target) {
            ::KillTimer(static_cast<HWND>(m_window), it->first);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
    // Its messages still in the queue find no target and are dropped.
    m_targets.erase(target);
}

bool WinEventLoop::SetTimer(TargetId target, uint32_t timerId, uint32_t periodMs)
{
    if (!m_window || !m_targets.count(target))
        return false;
    // An existing key for the same target and timer number is reused, so setting a timer again
    // restarts it rather than adding a second.
    uintptr_t key = 0;
    for (const auto& [existing, owner] : m_timers) {
        if (owner == std::pair(target, timerId))
            key = existing;
    }
    bool fresh = key == 0;
    if (fresh)
        key = m_nextTimerKey++;
    if (::SetTimer(static_cast<HWND>(m_window), key, periodMs, nullptr) == 0) {
        if (!fresh)
            m_timers.erase(key);
        return false;
    }
    m_timers[key] = { target, timerId };
    return true;
}

void WinEventLoop::KillTimer(TargetId target, uint32_t timerId)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second == std::pair(target, timerId)) {
            ::KillTimer(static_cast<HWND>(m_window), it->first);
            m_timers.erase(it);
            return;
        }
    }
}

void WinEventLoop::PostMessage(TargetId target, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    auto* posted = new Posted { target, message, wParam, lParam };
    // Without a window, or when the queue refuses it, the record never leaves here and is freed at
    // once.
    if (!m_window || !PostMessageW(static_cast<HWND>(m_window), kPosted, 0, reinterpret_cast<::LPARAM>(posted)))
        delete posted;
}

int64_t WinEventLoop::MonotonicMs() const
{
    return int64_t(GetTickCount64());
}

void WinEventLoop::Run()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void WinEventLoop::Quit()
{
    PostQuitMessage(0);
}

void WinEventLoop::DeliverTimer(uintptr_t key)
{
    // A timer killed or unregistered after its tick was queued has no key left and is ignored.
    auto timer = m_timers.find(key);
    if (timer == m_timers.end())
        return;
    auto [target, timerId] = timer->second;
    if (auto found = m_targets.find(target); found != m_targets.end())
        found->second->OnTimer(timerId);
}

void WinEventLoop::DeliverPosted(intptr_t data)
{
    // Copied and freed before the handler runs, so the record is freed once whatever the handler
    // does.
    Posted posted = *reinterpret_cast<Posted*>(data);
    delete reinterpret_cast<Posted*>(data);
    if (auto found = m_targets.find(posted.target); found != m_targets.end())
        found->second->OnMessage(posted.message, posted.wParam, posted.lParam);
}

} // namespace qor::platform::win32
