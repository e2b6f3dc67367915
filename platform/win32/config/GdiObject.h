#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace qor::platform::win32 {

struct GdiObjectDeleter {
    void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};

// A font, brush or bitmap the program made, deleted with its owner.
template<typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

} // namespace qor::platform::win32
