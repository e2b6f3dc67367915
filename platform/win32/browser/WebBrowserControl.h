#pragma once

#include "platform/BrowserControl.h"
#include "platform/win32/browser/BrowserEventSink.h"
#include "platform/win32/OleApartment.h"
#include "platform/win32/browser/HostedBrowser.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qor::platform::win32 {

// The WebBrowser control as a child of `parent`, hosted by the program's own OLE container; null
// when the control cannot be created on this system.
std::unique_ptr<BrowserControl> CreateWebBrowserControl(HWND parent, BrowserEvents& events, SiteData siteData);

// The display's browser: one control showing the pages, and a second one, in a window that is never
// shown, in which the windows that pages open land.
class WebBrowserControl final : public BrowserControl, private BrowserEventSink::Host {
public:
    // Both controls are made by `factory`; null when the display's control cannot be had.
    static std::unique_ptr<WebBrowserControl> Create(HWND parent, BrowserEvents& events,
        const BrowserObjectFactory& factory);
    ~WebBrowserControl() override;
    WebBrowserControl(const WebBrowserControl&) = delete;
    WebBrowserControl& operator=(const WebBrowserControl&) = delete;

    bool Navigate(const std::string& location) override;
    bool Busy() const override;
    void SetRect(const PixelRect& rect) override;
    void SetVisible(bool visible) override;
    void EvaluateNumbers(const std::string& script, NumbersCallback done) override;

    // The address the control is given for a location: web addresses and plain paths as they are;
    // a path followed by a query as a "file:" address that keeps the query.
    static std::wstring AddressForLocation(const std::string& location);

private:
    WebBrowserControl() = default;

    ComPtr<IDispatch> NewWindowTarget() override;
    uint64_t NavigationCount() const override { return m_navigations; }

    OleApartment m_ole; // first made, last gone
    ComPtr<IDispatch> m_external;
    std::unique_ptr<HostedBrowser> m_popupSink;
    std::unique_ptr<HostedBrowser> m_display;
    uint64_t m_navigations = 0;
};

} // namespace qor::platform::win32
