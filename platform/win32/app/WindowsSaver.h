#pragma once

#include <string>
#include <vector>

namespace qor::platform::win32 {

// The screen saver program on Windows, composed of the Win32 services: Win32 windows on the
// thread's message queue, the registry, GetRight's DDE service for the band's downloads, and the
// configuration sheet owned by the window "/c:<HWND>" names. Returns the program's exit status.
int RunWindowsSaver(const std::vector<std::string>& arguments);

} // namespace qor::platform::win32
