#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qor::platform::win32 {

// The program's texts are single-byte text in the system's code page; the system's own calls
// and file names are UTF-16. These convert between the two, and to UTF-8 for addresses.

std::wstring WideFromCodePage(std::string_view text);
// Empty when some character has no form in the code page: a path with a stand-in character
// would name another file.
std::optional<std::string> CodePageFromWide(std::wstring_view text);
std::string Utf8FromWide(std::wstring_view text);
// The platform interfaces speak UTF-8 (registry texts, paths of the new services, addresses).
std::wstring WideFromUtf8(std::string_view text);

} // namespace qor::platform::win32
