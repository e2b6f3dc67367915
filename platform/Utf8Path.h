#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qor::platform {

// Paths travel through the program as UTF-8 text, as the settings keep them; these turn that text
// into the system's own path and back (on Windows a path is UTF-16, and a plain std::string would
// be read in the system's code page instead). Text that is not UTF-8 gives an empty path, and a
// path that cannot be spelt in UTF-8 an empty text: neither throws.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

} // namespace qor::platform
