#pragma once

#include <cstdint>

namespace qor::platform {

// A rectangle in pixels, right and bottom exclusive, as window rectangles are measured.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool operator==(const PixelRect&) const = default;
};

} // namespace qor::platform
