#pragma once

#include <string>
#include <string_view>

namespace qor::platform::win32 {

// The program's texts, paths included, are UTF-8, as the settings keep them; the system's own
// calls take UTF-16. A sequence that is not UTF-8 converts to nothing.

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

} // namespace qor::platform::win32
