#pragma once

#include "platform/Locale.h"
#include "platform/TextPainter.h"

#include <string>
#include <vector>

namespace qor::testing {

// Shows which language and pattern were asked for, so a line's structure is exact.
class PatternLocale final : public platform::Locale {
public:
    std::tm LocalTime(int64_t) const override { return {}; }
    std::string FormatTime(std::string_view language, std::string_view pattern, const std::tm&) const override
    {
        std::string text = "[";
        text.append(language).append(" ").append(pattern).append("]");
        return text;
    }
};

// Records what is painted and measured; characters are 10 pixels wide, those of three bytes and
// more in UTF-8 (Japanese) 24, the font's cell 27 pixels tall and its average character 11 wide.
class RecordingPainter final : public platform::TextPainter {
public:
    struct Call {
        std::string what;
        platform::PixelRect rect;
        int32_t x;
        uint32_t color;
    };
    platform::FontMetrics SetFont(const platform::FontSpec& wanted) override
    {
        font = wanted;
        return metrics;
    }
    void FillRect(const platform::PixelRect& rect, uint32_t color) override { calls.push_back({ "fill", rect, 0, color }); }
    void DrawText(const platform::PixelRect& clip, int32_t x, std::string_view text, uint32_t textColor, uint32_t) override
    {
        calls.push_back({ "text:" + std::string(text), clip, x, textColor });
    }
    int32_t TextWidth(std::string_view text) override
    {
        measured.emplace_back(text);
        int32_t width = 0;
        for (unsigned char c : text) {
            if (c < 0x80 || (c >= 0xC0 && c < 0xE0))
                width += 10;
            else if (c >= 0xE0)
                width += 24;
        }
        return width;
    }

    platform::FontMetrics metrics { 27, 11 };
    platform::FontSpec font;
    std::vector<Call> calls;
    std::vector<std::string> measured;
};

} // namespace qor::testing
