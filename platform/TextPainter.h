#pragma once

#include "platform/PixelRect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::platform {

// A font as the settings describe it (the fields of a Windows LOGFONT that they store).
struct FontSpec {
    std::string faceName;
    int32_t height = 0; // negative: character height in pixels; positive: cell height; 0: default
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
};

struct FontMetrics {
    int32_t height = 0;           // the cell height: ascent and descent
    int32_t averageCharWidth = 0; // of the font's usual characters
};

// Draws single lines of text in one font onto a surface. Colours are colour values with red in
// the low byte.
class TextPainter {
public:
    virtual ~TextPainter() = default;

    virtual FontMetrics SetFont(const FontSpec& font) = 0;
    virtual void FillRect(const PixelRect& rect, uint32_t color) = 0;
    // Draws `text` with its left edge at `x` and its top at `clip.top`, each character cell
    // painted in `backColor`, nothing outside `clip`. The line is never wrapped.
    virtual void DrawText(const PixelRect& clip, int32_t x, std::string_view text, uint32_t textColor,
        uint32_t backColor) = 0;
    // The width the text takes when drawn.
    virtual int32_t TextWidth(std::string_view text) = 0;
};

} // namespace qor::platform
