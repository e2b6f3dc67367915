#pragma once

#include "platform/WindowMessages.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::platform {

// A window message that another process posted as a client message (X11TopLevels::Post).
struct X11WindowMessage {
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The window message an X event carries; nothing when the event is not one.
std::optional<X11WindowMessage> DecodeWindowMessage(const XEvent& event);

// Top-level windows of every client of one X display, found by their exact title, and the
// client message that carries a window message from one process to another.
class X11TopLevels {
public:
    // Uses `display` when given (not owned); otherwise opens and owns a connection of its own.
    explicit X11TopLevels(Display* display = nullptr);
    ~X11TopLevels();
    X11TopLevels(const X11TopLevels&) = delete;
    X11TopLevels& operator=(const X11TopLevels&) = delete;

    // 0 when no window has that title (or there is no display).
    Window Find(std::string_view title) const;
    bool Post(Window window, uint32_t message, WPARAM wParam, LPARAM lParam) const;
    bool Raise(Window window) const;

    // The process that owns the window holding the keyboard focus, 0 when it cannot be told.
    uint32_t FocusOwnerProcess() const;

    static std::string WindowTitle(Display* display, Window window);

private:
    Window FindBelow(Window parent, std::string_view title, int depth) const;

    Display* m_display = nullptr;
    bool m_owned = false;
};

} // namespace qor::platform
