#pragma once

#include "platform/BrowserControl.h"

#include <windows.h>

#include <memory>

namespace qor::platform::win32 {

// The WebBrowser control as a child of `parent`, hosted by the program's own OLE container; null
// when the control cannot be created on this system.
std::unique_ptr<BrowserControl> CreateWebBrowserControl(HWND parent, BrowserEvents& events, SiteData siteData);

} // namespace qor::platform::win32
