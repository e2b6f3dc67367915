#pragma once

#include <string>
#include <string_view>

namespace qor::platform {

// Absolute path of a file shipped with the program (the splash page, the demo list, the help page).
// Empty when it cannot be found.
std::string ProgramFilePath(std::string_view fileName);

// The "file://" address of a local path, with characters that addresses reserve percent-encoded.
std::string FileUrlFromPath(std::string_view path);

} // namespace qor::platform
