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

// Where a line is cut into the pieces the band measures and draws one by one: after about one
// space in kPieceCutOdds, chosen by the few bytes before it, or at kPieceMax bytes (on a character
// boundary) when no cut comes. The cuts follow the words, not their offsets, so when the start of
// a line changes length (the clock) the rest of it cuts as before and keeps its measured pieces.
// Returns each piece's end offset.
std::vector<uint32_t> MarqueePieceEnds(std::string_view text);

// The caption band along the bottom of the display area: one line that moves left one pixel per
// tick and wraps around (with a second copy entering while the first leaves), or stands still,
// centred, and is redrawn only when its text changes.
//
// The line's width is measured from its laid-out text, piece by piece, once per change of text
// (a piece the last line had too keeps its width); a paint draws only the pieces that can be
// seen, so the band costs the same for a headline and for a message of a megabyte.
class CMarqueeBand {
public:
    static constexpr uint32_t kPieceCutOdds = 16;
    static constexpr uint32_t kPieceMax = 256;

    // SetupMarquee: the band is the font's cell height tall at the bottom of `area`; the text
    // first stands a third of the way across. Returns the band's height, which the caller takes
    // off the display area.
    int32_t SetupMarquee(const PixelRect& area, const platform::FontMetrics& metrics, bool noMovement);

    // A new line, measured with `painter`; true when its width changed, so the band must be cleared.
    bool SetText(std::string_view text, platform::TextPainter& painter);

    // MarqueeTick's arithmetic: moves the text one pixel (when it moves) and says whether the band
    // must be painted now. A standing line is painted only when its text changed or when forced.
    bool Step(bool force, bool textChanged);

    // Paints the band: background, then the visible pieces of the line at its place(s).
    void Paint(platform::TextPainter& painter, uint32_t fontColor, uint32_t backColor) const;

    // Left edges of the copies of the line that the next paint draws.
    std::vector<int32_t> CopyPositions() const;

    const PixelRect& Rect() const { return m_rcMarquee; }
    int32_t X() const { return m_nMarqueeX; }
    int32_t Width() const { return m_nMarqueeWidth; }
    bool NoMovement() const { return m_bNoMovement; }
    const std::string& Text() const { return m_text; }

private:
    struct Piece {
        uint32_t begin;
        uint32_t length;
        int32_t x; // from the line's left edge
        int32_t width;
    };
    void PaintCopy(platform::TextPainter& painter, int32_t left, uint32_t fontColor, uint32_t backColor) const;

    PixelRect m_rcMarquee;
    int32_t m_nCharHeight = 0;
    int32_t m_nCharWidth = 0;
    int32_t m_nMarqueeWidth = 0;
    int32_t m_nMarqueeWidthPrev = 0;
    int32_t m_nMarqueeX = 0;
    bool m_bNoMovement = false;
    std::string m_text;
    std::vector<Piece> m_pieces;
};

} // namespace qor
