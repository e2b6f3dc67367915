#pragma once

#include "platform/Registry.h"

namespace qor::platform::win32 {

// The Windows registry. Text values are UTF-8 at the interface and UTF-16 in the registry, so that
// `reg query` and the system's own tools read what the program writes.
class WinRegistry final : public Registry {
public:
    OpenKeyResult OpenKey(RegRoot root, std::string_view path) override;
    OpenKeyResult CreateKey(RegRoot root, std::string_view path) override;
};

} // namespace qor::platform::win32
