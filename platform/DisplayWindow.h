#pragma once

#include "platform/BrowserControl.h"
#include "platform/EventLoop.h"
#include "platform/PixelRect.h"
#include "platform/TextPainter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qor::platform {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// A window the screen saver shows its display in. Its input arrives at the MessageTarget given at
// creation as window messages (platform/InputMessages.h), synchronously: WM_KEYDOWN and
// WM_SYSKEYDOWN with virtual-key codes (Alt held, and F10, give WM_SYSKEYDOWN), button presses,
// WM_MOUSEWHEEL, WM_ACTIVATEAPP 0 with the id of the program taking the focus, WM_SHOWWINDOW when
// it appears and WM_DESTROY when it is taken away from outside (a preview's host closing).
// Messages that other processes post to its title arrive there as well.
class DisplayWindow {
public:
    virtual ~DisplayWindow() = default;

    virtual PixelRect ClientRect() const = 0;
    // The primary monitor and the union of all monitors, in the window's coordinates.
    virtual PixelRect PrimaryMonitorRect() const = 0;
    virtual PixelRect ScreenRect() const = 0;
    // The title of the window this one is a child of; empty for a top-level window.
    virtual std::string ParentText() const = 0;
    virtual Point CursorPos() const = 0;

    // The colour behind everything, a colour value with red in the low byte.
    virtual void SetBackColor(uint32_t colorRef) = 0;
    virtual void SetCursorHidden(bool hidden) = 0;
    // The system's default sound.
    virtual void Beep() = 0;
    // The transparent window over `area` that takes the mouse above the page: each movement over
    // it reaches the target as WM_MOUSEMOVE 0, 0; buttons and the wheel pass through to this window.
    virtual void CreateInputWindow(const PixelRect& area) = 0;
    // Null when the browser engine cannot be started. Browsers of one window share what sites store.
    virtual std::unique_ptr<BrowserControl> CreateBrowser(BrowserEvents& events, SiteData siteData) = 0;

    // The marquee band: a strip of the window above the page. Its painter measures the band's font
    // before the strip is placed; once shown, every paint of the strip (its exposure, or a request
    // with InvalidateBand, which repaints it whole) calls `paint` with the painter, in window
    // coordinates.
    virtual TextPainter& BandPainter() = 0;
    virtual void ShowBand(const PixelRect& rect, std::function<void(TextPainter&)> paint) = 0;
    virtual void InvalidateBand() = 0;
    // Moves what the band shows `dx` pixels to the right (left when negative) and paints only the
    // strip that comes in. Where pixels cannot be moved, the band is painted whole.
    virtual void ScrollBand(int32_t dx)
    {
        (void)dx;
        InvalidateBand();
    }
};

// Windows of this program and of others, found by their exact title as top-level windows.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Full screen over every monitor, always on top, with the given title.
    virtual std::unique_ptr<DisplayWindow> CreateSaverWindow(std::string_view title, MessageTarget& target) = 0;
    // A child covering the whole of the window `parentId` (a native window id); null when that id
    // names no window.
    virtual std::unique_ptr<DisplayWindow> CreateChildWindow(uint64_t parentId, MessageTarget& target) = 0;

    virtual bool TopLevelWindowExists(std::string_view title) = 0;
    // Posts the message to the first top-level window with that title, in whichever process.
    virtual bool PostToTopLevelWindow(std::string_view title, uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool BringToFront(std::string_view title) = 0;
};

} // namespace qor::platform
