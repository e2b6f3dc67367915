#pragma once

#include "platform/DisplayWindow.h"
#include "platform/win32/gui/GdiBandWindow.h"

#include <windows.h>

#include <memory>
#include <string_view>

namespace qor::platform::win32 {

// A display window on Win32: a topmost pop-up over the virtual screen, or a child that covers the
// window a preview is shown in and ends with it. The Win32 messages themselves reach the target.
class WinDisplayWindow final : public DisplayWindow {
public:
    static std::unique_ptr<WinDisplayWindow> CreateFullScreen(std::string_view title, MessageTarget& target);
    // Null when `host` is no window.
    static std::unique_ptr<WinDisplayWindow> CreateChild(HWND host, MessageTarget& target);
    ~WinDisplayWindow() override;
    WinDisplayWindow(const WinDisplayWindow&) = delete;
    WinDisplayWindow& operator=(const WinDisplayWindow&) = delete;

    HWND Handle() const { return m_window; }

    PixelRect ClientRect() const override;
    PixelRect PrimaryMonitorRect() const override;
    PixelRect ScreenRect() const override;
    std::string ParentText() const override;
    Point CursorPos() const override;
    void SetBackColor(uint32_t colorRef) override;
    void SetCursorHidden(bool hidden) override;
    void Beep() override;
    void CreateInputWindow(const PixelRect& area) override;
    std::unique_ptr<BrowserControl> CreateBrowser(BrowserEvents& events, SiteData siteData) override;
    TextPainter& BandPainter() override;
    void ShowBand(const PixelRect& rect, std::function<void(TextPainter&)> paint) override;
    void InvalidateBand() override;

private:
    friend class WinDisplayWindowProcedures;
    WinDisplayWindow(MessageTarget& target, HWND host);
    bool Make(DWORD exStyle, DWORD style, std::string_view title, const RECT& rect);
    LRESULT OnWindowMessage(UINT message, ::WPARAM wParam, ::LPARAM lParam);
    void Deliver(UINT message, ::WPARAM wParam, ::LPARAM lParam);
    void FollowHost();
    void RaiseInputWindow();
    static LRESULT CALLBACK KeysToDisplay(int code, ::WPARAM wParam, ::LPARAM lParam);

    MessageTarget& m_target;
    HWND m_host = nullptr;   // a preview's host, null for the full-screen window
    HWND m_window = nullptr;
    HWND m_input = nullptr;  // the transparent window over the page area
    HBRUSH m_back = nullptr;
    bool m_cursorHidden = false;
    bool m_destroyed = false; // the target heard WM_DESTROY, or this object is taking the window away
    HHOOK m_keyHook = nullptr; // the full-screen window's: keys the page's windows would take
    GdiBandWindow m_band;
};

} // namespace qor::platform::win32
