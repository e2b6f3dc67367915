#include "platform/win32/browser/WebBrowserControl.h"

namespace qor::platform::win32 {

// The control's container is not written yet: the display runs without a browser, as on a system
// whose control cannot be created.
std::unique_ptr<BrowserControl> CreateWebBrowserControl(HWND, BrowserEvents&, SiteData)
{
    return nullptr;
}

} // namespace qor::platform::win32
