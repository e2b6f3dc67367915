#pragma once

#include "platform/PixelRect.h"
#include "platform/TextPainter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct CSettingsRecord;
using platform::PixelRect;

// Period of the marquee timer (timer 4) in milliseconds. Speeds above 10 (from a hand-edited
// store or a remote configuration) would give a negative period: they are taken as 10, and
// speeds below 1 as 1.
uint32_t MarqueeTimerPeriod(int32_t tickerSpeed);

// The marquee font from the settings, its height scaled by how tall the display area is compared
// with the primary screen.
platform::FontSpec MarqueeFont(const CSettingsRecord& settings, int32_t areaHeight, int32_t primaryHeight);

// Number of characters in a UTF-8 line: the band estimates a line's width from it.
int32_t CharacterCount(std::string_view text);

// The caption band along the bottom of the display area: one line that moves left one pixel per
// tick and wraps around (with a second copy entering while the first leaves), or stands still,
// centred, and is redrawn only when its text changes.
class CMarqueeBand {
public:
    // SetupMarquee: the band is the font's cell height tall at the bottom of `area`; the text
    // first stands a third of the way across. Returns the band's height, which the caller takes
    // off the display area.
    int32_t SetupMarquee(const PixelRect& area, const platform::FontMetrics& metrics, bool noMovement);

    // The width estimate after a composition; true when it changed, so the band must be cleared.
    bool UpdateWidth(std::string_view text);

    // MarqueeTick's arithmetic: moves the text one pixel (when it moves) and says whether the band
    // must be painted now. A standing line is painted only when its text changed or when forced.
    bool Step(bool force, bool textChanged);

    // Paints the band: background, then the line at its place(s).
    void Paint(platform::TextPainter& painter, std::string_view text, uint32_t fontColor, uint32_t backColor) const;

    // Left edges of the copies of a moving line that the next paint draws.
    std::vector<int32_t> CopyPositions() const;

    const PixelRect& Rect() const { return m_rcMarquee; }
    int32_t X() const { return m_nMarqueeX; }
    int32_t Width() const { return m_nMarqueeWidth; }
    bool NoMovement() const { return m_bNoMovement; }

private:
    PixelRect m_rcMarquee;
    int32_t m_nCharHeight = 0;
    int32_t m_nCharWidth = 0;
    int32_t m_nMarqueeWidth = 0;
    int32_t m_nMarqueeWidthPrev = 0;
    int32_t m_nMarqueeX = 0;
    bool m_bNoMovement = false;
};

} // namespace qor
