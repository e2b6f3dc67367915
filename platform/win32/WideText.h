#pragma once

#include <string>
#include <string_view>

namespace qor::platform::win32 {

// The platform interfaces speak UTF-8; the system's W functions speak UTF-16.
std::wstring WideFromUtf8(std::string_view text);

} // namespace qor::platform::win32
