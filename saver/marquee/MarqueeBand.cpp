#include "saver/marquee/MarqueeBand.h"

#include "saver/settings/SettingsRecord.h"

#include <algorithm>

namespace qor {

uint32_t MarqueeTimerPeriod(int32_t tickerSpeed)
{
    const int32_t speed = std::clamp(tickerSpeed, 1, 10);
    return static_cast<uint32_t>((21 - 2 * speed) * 5);
}

platform::FontSpec MarqueeFont(const CSettingsRecord& settings, int32_t areaHeight, int32_t primaryHeight)
{
    platform::FontSpec font;
    font.faceName = settings.m_strFaceName;
    const float ratio
        = primaryHeight > 0 ? static_cast<float>(areaHeight) / static_cast<float>(primaryHeight) : 1.0f;
    font.height = static_cast<int32_t>(static_cast<float>(settings.m_nHeight) * ratio);
    font.weight = settings.m_nWeight;
    font.italic = settings.m_nItalic != 0;
    font.underline = settings.m_nUnderline != 0;
    return font;
}

int32_t CharacterCount(std::string_view text)
{
    // Continuation bytes of UTF-8 do not start a character.
    return static_cast<int32_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int32_t CMarqueeBand::SetupMarquee(const PixelRect& area, const platform::FontMetrics& metrics, bool noMovement)
{
    m_nCharHeight = metrics.height;
    m_nCharWidth = metrics.averageCharWidth;
    m_bNoMovement = noMovement;
    m_rcMarquee = { area.left, area.bottom - m_nCharHeight, area.right, area.bottom };
    m_nMarqueeX = m_rcMarquee.Width() / 3;
    return m_rcMarquee.Height();
}

bool CMarqueeBand::UpdateWidth(std::string_view text)
{
    m_nMarqueeWidthPrev = m_nMarqueeWidth;
    m_nMarqueeWidth = CharacterCount(text) * m_nCharWidth;
    return m_nMarqueeWidth != m_nMarqueeWidthPrev;
}

bool CMarqueeBand::Step(bool force, bool textChanged)
{
    if (m_bNoMovement)
        return textChanged || force;
    const int32_t w = m_nMarqueeWidth;
    const int32_t r = m_rcMarquee.right;
    --m_nMarqueeX;
    if (m_nMarqueeX < -w)
        m_nMarqueeX += w > r ? w + 15 * m_nCharWidth : r;
    return true;
}

std::vector<int32_t> CMarqueeBand::CopyPositions() const
{
    std::vector<int32_t> positions { m_nMarqueeX };
    const int32_t w = m_nMarqueeWidth;
    const int32_t r = m_rcMarquee.right;
    if (m_nMarqueeX < 0) {
        if (w > r && m_nMarqueeX + w < r)
            positions.push_back(m_nMarqueeX + w + 15 * m_nCharWidth);
        else if (w <= r)
            positions.push_back(r + m_nMarqueeX);
    }
    return positions;
}

void CMarqueeBand::Paint(platform::TextPainter& painter, std::string_view text, uint32_t fontColor,
    uint32_t backColor) const
{
    painter.FillRect(m_rcMarquee, backColor);
    if (m_bNoMovement) {
        const int32_t x = m_rcMarquee.right / 2 - painter.TextWidth(text) / 2;
        painter.DrawText(m_rcMarquee, x, text, fontColor, backColor);
        return;
    }
    for (int32_t x : CopyPositions())
        painter.DrawText(m_rcMarquee, x, text, fontColor, backColor);
}

} // namespace qor
