#pragma once

#include <cstdint>

namespace qor::platform {

// The program speaks in window messages on every platform: numbered messages with two
// parameters, the same numbers everywhere (they also cross process boundaries).
using WPARAM = uintptr_t;
using LPARAM = intptr_t;

constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_USER = 0x0400;

} // namespace qor::platform
