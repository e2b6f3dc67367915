#pragma once

#include <cstdint>

namespace qor::platform {

// The program keeps the window-message model of its original platform: numbered messages with two
// parameters, the same numbers on every platform (they also cross process boundaries).
using WPARAM = uintptr_t;
using LPARAM = intptr_t;

constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_USER = 0x0400;

} // namespace qor::platform
