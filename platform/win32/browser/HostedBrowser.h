#pragma once

#include "platform/BrowserControl.h"
#include "platform/win32/browser/BrowserEventSink.h"
#include "platform/win32/browser/ComPtr.h"
#include "platform/win32/browser/ControlSite.h"

#include <windows.h>

#include <exdisp.h>
#include <ocidl.h>

#include <functional>
#include <memory>

namespace qor::platform::win32 {

// Makes the object behind a WebBrowser control: the system's, or a test's stand-in.
using BrowserObjectFactory = std::function<ComPtr<IUnknown>()>;

// One WebBrowser control active in place in a child window of its own, with its site and its
// event sink. Everything it connected or created is undone when it goes.
class HostedBrowser {
public:
    struct Options {
        RECT rect {};
        bool visible = true;
        const wchar_t* title = L"";
        IDispatch* external = nullptr; // the page's window.external
        BrowserEvents* events = nullptr; // null: the control reports nothing
    };

    // Null when the host window, the control, its events or its activation cannot be had.
    // Without a `host`, the windows that pages open are refused.
    static std::unique_ptr<HostedBrowser> Create(HWND parent, const Options& options, BrowserEventSink::Host* host,
        const BrowserObjectFactory& factory);
    ~HostedBrowser();
    HostedBrowser(const HostedBrowser&) = delete;
    HostedBrowser& operator=(const HostedBrowser&) = delete;

    IWebBrowser2* Browser() const { return m_browser.get(); }
    HWND Window() const { return m_window; }
    void SetRect(const RECT& rect);

private:
    HostedBrowser() = default;
    static bool RegisterHostClass();
    static LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    ComPtr<ControlSite> m_site;
    ComPtr<IOleObject> m_object;
    ComPtr<IWebBrowser2> m_browser;
    ComPtr<IOleInPlaceObject> m_inPlace;
    ComPtr<BrowserEventSink> m_sink;
    ComPtr<IConnectionPoint> m_connection;
    DWORD m_cookie = 0;
};

} // namespace qor::platform::win32
