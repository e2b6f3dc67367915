#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::platform::win32 {

// The window "/c:<HWND>" names as the configuration sheet's owner (Windows' display settings
// start a screen saver's configuration that way); 0 for any other command line.
uint32_t SheetOwnerFromArguments(const std::vector<std::string>& arguments);

} // namespace qor::platform::win32
