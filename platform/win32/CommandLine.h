#pragma once

#include <string>
#include <vector>

namespace qor::platform::win32 {

// A command line that the C runtime's and CommandLineToArgvW's parsing read back as exactly these
// arguments: blanks, quotes and backslashes included, a trailing backslash too.
std::wstring QuoteCommandLine(const std::vector<std::wstring>& arguments);

} // namespace qor::platform::win32
