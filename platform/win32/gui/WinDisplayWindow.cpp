/*
 * Wraps a Win32 window as the program's display: either a topmost pop-up across the virtual screen
 * or a child that fills a preview host and closes when the host does. The display window procedure
 * finds its object through the pointer stored at WM_NCCREATE, handles a few messages itself and
 * hands the rest to the MessageTarget through Deliver, which stops after WM_DESTROY or
 * destruction. A transparent input window over the page area posts mouse messages back to the
 * display window. In full screen, a thread message hook sends keys meant for the page's windows to
 * the display window instead.
 */
#include "platform/win32/gui/WinDisplayWindow.h"

#include "platform/DebugOutput.h"
#include "platform/win32/WideText.h"
#include "platform/win32/browser/WebBrowserControl.h"

#include <algorithm>
#include <string>

namespace qor::platform::win32 {

namespace {

constexpr wchar_t kDisplayClass[] = L"QorvaneDisplayWindow";
constexpr wchar_t kInputClass[] = L"QorvaneInputWindow";
// A preview's host may live in another process, whose end this window is not told of reliably.
constexpr UINT_PTR kHostWatchTimer = 1;
constexpr UINT kHostWatchMs = 250;

// Both classes are registered on first use and may be registered again for each window created;
// the flags ask for double-click messages and a full redraw on any resize.
void RegisterClassOnce(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass); // fails harmlessly once registered
}

// Falls back to the primary screen's size when the virtual-screen metrics give no usable size; the
// corner still comes from the virtual-screen metrics.
RECT VirtualScreen()
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    return RECT { left, top, left + width, top + height };
}

PixelRect ToPixelRect(const RECT& rect) { return PixelRect { rect.left, rect.top, rect.right, rect.bottom }; }

// The full-screen window of this thread, for its keyboard hook (a hook has no data of its own).
thread_local HWND t_keyTarget = nullptr;

} // namespace

class WinDisplayWindowProcedures {
public:
    // Until WM_NCCREATE stores the object, and again after the destructor clears it, the pointer
    // is null and messages get default handling; any message sent before WM_NCCREATE also gets
    // default handling.
    static LRESULT CALLBACK Display(HWND window, UINT message, ::WPARAM wParam, ::LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            auto* self = static_cast<WinDisplayWindow*>(create->lpCreateParams);
            self->m_window = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<WinDisplayWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);
        return self->OnWindowMessage(message, wParam, lParam);
    }

    // The input window: every mouse movement over the page is the display window's to judge;
    // buttons and the wheel go to it as they came.
    static LRESULT CALLBACK Input(HWND window, UINT message, ::WPARAM wParam, ::LPARAM lParam)
    {
        HWND display = GetParent(window);
        switch (message) {
        case WM_MOUSEMOVE:
            // The position is dropped and the target receives zeros; any pointer movement over the
            // page is enough to be judged.
            PostMessageW(display, WM_MOUSEMOVE, 0, 0);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEWHEEL:
            // The coordinates in lParam stay relative to the input window, not to the display
            // window.
            PostMessageW(display, message, wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            // The display window is passed as the window under the cursor, so its own WM_SETCURSOR
            // case decides whether the cursor is hidden.
            return SendMessageW(display, WM_SETCURSOR, WPARAM(display), lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }
};

WinDisplayWindow::WinDisplayWindow(MessageTarget& target, HWND host)
    : m_target(target)
    , m_host(host)
    , m_back(CreateSolidBrush(RGB(0, 0, 0)))
{
}

WinDisplayWindow::~WinDisplayWindow()
{
    HWND window = m_window;
    m_destroyed = true;
    // Only the full-screen window ever sets the hook, so clearing the thread's target here leaves
    // no other window without it.
    if (m_keyHook) {
        UnhookWindowsHookEx(m_keyHook);
        t_keyTarget = nullptr;
    }
    if (window && IsWindow(window)) {
        // Its messages from here on find no one to deliver to.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        KillTimer(window, kHostWatchTimer);
        DestroyWindow(window);
    }
    // The brush is released only after the window that erases with it is gone.
    if (m_back)
        DeleteObject(m_back);
}

bool WinDisplayWindow::Make(DWORD exStyle, DWORD style, std::string_view title, const RECT& rect)
{
    RegisterClassOnce(kDisplayClass, &WinDisplayWindowProcedures::Display);
    std::wstring wideTitle = WideFromUtf8(title);
    CreateWindowExW(exStyle, kDisplayClass, wideTitle.c_str(), style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, m_host, nullptr, GetModuleHandleW(nullptr), this);
    // The handle comes from WM_NCCREATE, not from the value CreateWindowExW returns, so success
    // means the window procedure has already linked this object.
    return m_window != nullptr;
}

std::unique_ptr<WinDisplayWindow> WinDisplayWindow::CreateFullScreen(std::string_view title, MessageTarget& target)
{
    std::unique_ptr<WinDisplayWindow> self(new WinDisplayWindow(target, nullptr));
    if (!self->Make(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, title, VirtualScreen()))
        return nullptr;
    SetForegroundWindow(self->m_window);
    SetFocus(self->m_window);
    // The browser control's windows take the focus as pages load; every key still goes by the
    // screen saver's rules.
    t_keyTarget = self->m_window;
    // The hook covers this thread only, with no module handle, and sees every message the thread
    // takes from its queue.
    self->m_keyHook = SetWindowsHookExW(WH_GETMESSAGE, &WinDisplayWindow::KeysToDisplay, nullptr, GetCurrentThreadId());
    return self;
}

std::unique_ptr<WinDisplayWindow> WinDisplayWindow::CreateChild(HWND host, MessageTarget& target)
{
    if (!host || !IsWindow(host))
        return nullptr;
    RECT client {};
    GetClientRect(host, &client);
    std::unique_ptr<WinDisplayWindow> self(new WinDisplayWindow(target, host));
    if (!self->Make(0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, "", client))
        return nullptr;
    // The timer lets FollowHost check the host four times a second for resizing or closing.
    SetTimer(self->m_window, kHostWatchTimer, kHostWatchMs, nullptr);
    return self;
}

LRESULT CALLBACK WinDisplayWindow::KeysToDisplay(int code, ::WPARAM wParam, ::LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    // Only messages that are actually being removed count, so a message that is only peeked at is
    // left alone. Only key messages bound for a descendant of the display window are readdressed;
    // the change is made in place before the message is dispatched.
    if (code == HC_ACTION && wParam == PM_REMOVE && t_keyTarget && message->message >= WM_KEYFIRST
        && message->message <= WM_KEYLAST && message->hwnd != t_keyTarget && IsChild(t_keyTarget, message->hwnd))
        message->hwnd = t_keyTarget;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void WinDisplayWindow::Deliver(UINT message, ::WPARAM wParam, ::LPARAM lParam)
{
    if (!m_destroyed)
        m_target.OnMessage(message, wParam, lParam);
}

void WinDisplayWindow::FollowHost()
{
    // This is also where the child's resizing is driven, since a host in another process does not
    // resize it.
    if (!IsWindow(m_host)) {
        // The host is gone: so is the preview (WM_DESTROY tells the target).
        DestroyWindow(m_window);
        return;
    }
    RECT host {};
    RECT own {};
    GetClientRect(m_host, &host);
    GetClientRect(m_window, &own);
    // A client rectangle always starts at 0,0, so comparing the right and bottom edges compares
    // the sizes; for example, a 152 by 112 host against a 150 by 110 window moves the window to
    // 152 by 112.
    if (host.right != own.right || host.bottom != own.bottom)
        MoveWindow(m_window, 0, 0, host.right, host.bottom, TRUE);
}

LRESULT WinDisplayWindow::OnWindowMessage(UINT message, ::WPARAM wParam, ::LPARAM lParam)
{
    // A message the target hears may end this object: only the handle is used after it.
    HWND window = m_window;
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client {};
        GetClientRect(m_window, &client);
        // Returning 1 tells the system that the background is erased, so the default erase with
        // the class brush never runs.
        FillRect(reinterpret_cast<HDC>(wParam), &client, m_back);
        return 1;
    }
    case WM_SETCURSOR:
        SetCursor(m_cursorHidden ? nullptr : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))); // IDC_ARROW
        return TRUE;
    case WM_TIMER:
        if (wParam == kHostWatchTimer) {
            FollowHost();
            return 0;
        }
        break;
    case WM_KEYDOWN:
    // Returning without DefWindowProcW keeps Alt and F10 from opening the window menu.
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        Deliver(message, wParam, lParam);
        return 0; // keys act through the saver's rules only: no menu, no system command
    case WM_SYSCHAR:
    case WM_SYSKEYUP:
        // These are swallowed for the same reason, so Alt combinations start no system command.
        return 0;
    case WM_ACTIVATEAPP:
    case WM_SHOWWINDOW:
        Deliver(message, wParam, lParam);
        // After the target hears these, they still get default handling.
        break;
    case WM_CLOSE:
        // The target closes the display; this object may be gone when the call returns.
        Deliver(message, wParam, lParam);
        return 0;
    case WM_DESTROY:
        // The target hears WM_DESTROY at most once, and not at all when the destructor is the one
        // taking the window away.
        if (!m_destroyed) {
            Deliver(WM_DESTROY, 0, 0);
            m_destroyed = true;
        }
        return 0;
    case WM_NCDESTROY:
        // The input window is a child, so it is already destroyed by this point and only its
        // handle is cleared.
        m_window = nullptr;
        m_input = nullptr;
        break;
    default:
        // Messages other processes post to the window's title (WM_USER and above).
        if (message >= WM_USER && message < 0xC000) {
            Deliver(message, wParam, lParam);
            return 0;
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

PixelRect WinDisplayWindow::ClientRect() const
{
    RECT client {};
    if (m_window)
        GetClientRect(m_window, &client);
    return ToPixelRect(client);
}

PixelRect WinDisplayWindow::PrimaryMonitorRect() const
{
    // The primary monitor's corner is the screen's origin; the window's corner is where it lies.
    POINT origin {};
    if (m_window)
        ClientToScreen(m_window, &origin);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (m_host) {
        // A preview compares itself with the monitor's size, wherever its host lies.
        return PixelRect { 0, 0, width, height };
    }
    return PixelRect { -origin.x, -origin.y, width - origin.x, height - origin.y };
}

PixelRect WinDisplayWindow::ScreenRect() const { return ClientRect(); }

std::string WinDisplayWindow::ParentText() const
{
    if (!m_host)
        return {};
    // Titles longer than 255 characters are cut short; GetWindowTextW returns 0 on failure, which
    // gives an empty text.
    wchar_t title[256] {};
    int length = GetWindowTextW(m_host, title, int(std::size(title)));
    return Utf8FromWide(std::wstring_view(title, size_t(std::max(length, 0))));
}

Point WinDisplayWindow::CursorPos() const
{
    POINT point {};
    GetCursorPos(&point);
    return Point { point.x, point.y };
}

void WinDisplayWindow::SetBackColor(uint32_t colorRef)
{
    // The new brush is made before the old one is deleted, so if creation fails the current
    // background stays; the invalidation with erase makes WM_ERASEBKGND repaint in the new colour.
    HBRUSH brush = CreateSolidBrush(COLORREF(colorRef));
    if (!brush)
        return;
    if (m_back)
        DeleteObject(m_back);
    m_back = brush;
    if (m_window)
        InvalidateRect(m_window, nullptr, TRUE);
}

void WinDisplayWindow::SetCursorHidden(bool hidden)
{
    m_cursorHidden = hidden;
    POINT point {};
    GetCursorPos(&point);
    // The cursor changes at once only when it is over this window or one of its descendants;
    // elsewhere the flag takes effect at the next WM_SETCURSOR.
    HWND under = WindowFromPoint(point);
    if (under == m_window || (m_window && IsChild(m_window, under)))
        SetCursor(hidden ? nullptr : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
}

void WinDisplayWindow::Beep() { MessageBeep(MB_OK); }

void WinDisplayWindow::CreateInputWindow(const PixelRect& area)
{
    // The input window is made once per display window, and only after the display window exists.
    if (m_input || !m_window)
        return;
    RegisterClassOnce(kInputClass, &WinDisplayWindowProcedures::Input);
    // The size is kept at least 1 by 1 so an empty area still yields a window.
    m_input = CreateWindowExW(WS_EX_TRANSPARENT, kInputClass, L"Qorvane Top Wnd", WS_CHILD | WS_VISIBLE, area.left,
        area.top, std::max(area.Width(), 1), std::max(area.Height(), 1), m_window, nullptr,
        GetModuleHandleW(nullptr), nullptr);
}

void WinDisplayWindow::RaiseInputWindow()
{
    // Moves the window to the top of the display's children without moving, sizing or activating
    // it, so it stays above windows the browser control adds later.
    if (m_input)
        SetWindowPos(m_input, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::unique_ptr<BrowserControl> WinDisplayWindow::CreateBrowser(BrowserEvents& events, SiteData siteData)
{
    if (!m_window)
        return nullptr;
    // A failed control is only logged; the input window and the focus are still set up, and the
    // caller receives null.
    std::unique_ptr<BrowserControl> browser = CreateWebBrowserControl(m_window, events, siteData);
    if (!browser)
        WriteDebugOutput("{QOR} - The WebBrowser control could not be created: no pages are shown this run");
    // The page lies under the input window, and the keys stay with the display window.
    RaiseInputWindow();
    // A preview does not take the keyboard focus from its host.
    if (!m_host)
        SetFocus(m_window);
    return browser;
}

TextPainter& WinDisplayWindow::BandPainter() { return m_band.Painter(); }

void WinDisplayWindow::ShowBand(const PixelRect& rect, std::function<void(TextPainter&)> paint)
{
    // Without a window there is nothing to show on, and the paint callback is dropped.
    if (m_window)
        m_band.Show(m_window, rect, std::move(paint));
}

void WinDisplayWindow::InvalidateBand() { m_band.Invalidate(); }

} // namespace qor::platform::win32
