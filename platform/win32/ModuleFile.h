#pragma once

#include <string>

namespace qor::platform::win32 {

// Full path of the running program's file, however long; empty when the system cannot say.
std::wstring ExecutableFileName();

} // namespace qor::platform::win32
