#pragma once

#include "platform/OutsideFile.h"

#include <cstddef>
#include <string>

namespace qor {

// The most a local update, configuration or message file may hold: what a download keeps, so
// that a file and a web address serve the same content.
constexpr size_t kMaxUpdateFileBytes = 1'024'000;

// Reads such a file: a plain file, never through a link, never waiting on a pipe, at most
// kMaxUpdateFileBytes. A failure holds no text.
platform::OutsideFileRead ReadUpdateFile(const std::string& path);

} // namespace qor
