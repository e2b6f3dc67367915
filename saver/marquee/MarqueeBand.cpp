/*
 * Lays out and paints the scrolling caption band. SetupMarquee fixes the band's rectangle,
 * character width and start position from the font metrics, so it must run before Step or Paint.
 * SetText splits each new line into pieces with MarqueePieceEnds and measures only the pieces the
 * previous line did not have. Step moves the line one pixel per tick and wraps it. Paint fills the
 * background, then draws at each copy position only the pieces that overlap the band.
 */
#include "saver/marquee/MarqueeBand.h"

#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <unordered_map>

namespace qor {

uint32_t MarqueeTimerPeriod(int32_t tickerSpeed)
{
    const int32_t speed = std::clamp(tickerSpeed, 1, 10);
    // Speed 1 gives (21 - 2) * 5 = 95 ms and speed 10 gives (21 - 20) * 5 = 5 ms, so each step of
    // speed takes 10 ms off the period.
    return static_cast<uint32_t>((21 - 2 * speed) * 5);
}

platform::FontSpec MarqueeFont(const CSettingsRecord& settings, int32_t areaHeight, int32_t primaryHeight)
{
    platform::FontSpec font;
    font.faceName = settings.m_strFaceName;
    // A primary height of zero or less would divide by zero, so the stored height is kept.
    // Example: a stored height of 20 on an area 540 high against a primary 1080 high gives 10.
    const float ratio
        = primaryHeight > 0 ? static_cast<float>(areaHeight) / static_cast<float>(primaryHeight) : 1.0f;
    font.height = static_cast<int32_t>(static_cast<float>(settings.m_nHeight) * ratio);
    font.weight = settings.m_nWeight;
    font.italic = settings.m_nItalic != 0;
    font.underline = settings.m_nUnderline != 0;
    return font;
}

namespace {

// Whether a piece may end after the space at `space`: decided by a hash of the bytes just before
// it, so the same words cut the same way wherever they stand in the line.
bool CutsAfter(std::string_view text, size_t space)
{
    // At most the eight bytes before the space feed the hash, so whether a cut happens depends
    // only on the nearby text.
    const size_t from = space >= 8 ? space - 8 : 0;
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = from; i < space; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    // A zero remainder makes the cut; which spaces get one depends only on the hash, not on the
    // offset.
    return hash % CMarqueeBand::kPieceCutOdds == 0;
}

} // namespace

std::vector<uint32_t> MarqueePieceEnds(std::string_view text)
{
    std::vector<uint32_t> ends;
    const auto size = static_cast<uint32_t>(text.size());
    uint32_t begin = 0;
    while (begin < size) {
        // No piece is longer than kPieceMax bytes: with begin 0 in a 1000-byte line, limit is 256.
        const uint32_t limit = std::min(size, begin + CMarqueeBand::kPieceMax);
        uint32_t end = limit;
        size_t space = text.find(' ', begin);
        // Walks the spaces before the limit until one passes CutsAfter; find returns npos once no
        // space remains, and npos is never below limit.
        while (space < limit && !CutsAfter(text, space))
            space = text.find(' ', space + 1);
        if (space < limit) {
            // The piece keeps its cutting space, so the next piece starts at the following word.
            end = static_cast<uint32_t>(space) + 1;
        } else if (end < size) {
            // No cut: the piece ends at the limit, moved back to the start of a character.
            while (end > begin + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
        }
        ends.push_back(end);
        // Every end is at least begin + 1, because the character back-off stops there, so the loop
        // always advances.
        begin = end;
    }
    return ends;
}

int32_t CMarqueeBand::SetupMarquee(const PixelRect& area, const platform::FontMetrics& metrics, bool noMovement)
{
    m_nCharHeight = metrics.height;
    m_nCharWidth = metrics.averageCharWidth;
    m_bNoMovement = noMovement;
    // The band is one character cell tall and sits flush with the area's bottom edge.
    m_rcMarquee = { area.left, area.bottom - m_nCharHeight, area.right, area.bottom };
    // The text starts a third of the way across: x = 640 in a band 1920 wide.
    m_nMarqueeX = m_rcMarquee.Width() / 3;
    return m_rcMarquee.Height();
}

bool CMarqueeBand::SetText(std::string_view text, platform::TextPainter& painter)
{
    // The widths of the last line's pieces, by their text: only what changed is laid out again.
    std::unordered_map<std::string_view, int32_t> known;
    // The keys are views into m_text, which stays untouched until the swap below, so they stay
    // valid while the new line is laid out.
    known.reserve(m_pieces.size());
    for (const Piece& piece : m_pieces)
        known.emplace(std::string_view(m_text).substr(piece.begin, piece.length), piece.width);

    std::string line(text);
    std::vector<Piece> pieces;
    const std::vector<uint32_t> ends = MarqueePieceEnds(line);
    pieces.reserve(ends.size());
    uint32_t begin = 0;
    int32_t x = 0;
    for (uint32_t end : ends) {
        const std::string_view piece = std::string_view(line).substr(begin, end - begin);
        const auto found = known.find(piece);
        // A piece the last line also had reuses its width and skips the painter; pieces are laid
        // end to end, so each x is the sum of the widths before it.
        const int32_t width = found != known.end() ? found->second : painter.TextWidth(piece);
        pieces.push_back({ begin, end - begin, x, width });
        x += width;
        begin = end;
    }
    // The new text and pieces are swapped in only after layout, because `known` still points into
    // the old text until then.
    m_text.swap(line);
    m_pieces.swap(pieces);
    m_nMarqueeWidthPrev = m_nMarqueeWidth;
    m_nMarqueeWidth = x;
    // True only when the total width changed; a new text of equal width returns false even though
    // its content differs.
    return m_nMarqueeWidth != m_nMarqueeWidthPrev;
}

bool CMarqueeBand::Step(bool force, bool textChanged)
{
    // A standing band never moves, so it needs painting only for new text or a forced tick.
    if (m_bNoMovement)
        return textChanged || force;
    const int32_t w = m_nMarqueeWidth;
    const int32_t r = m_rcMarquee.right;
    --m_nMarqueeX;
    // Once the line is wholly off the left (x below -w), it jumps right: by its width plus a gap
    // of 15 average characters when it is wider than the band, otherwise by the band's right edge.
    // Example: w 300, r 1000: x -301 becomes 699.
    if (m_nMarqueeX < -w)
        m_nMarqueeX += w > r ? w + 15 * m_nCharWidth : r;
    return true;
}

std::vector<int32_t> CMarqueeBand::CopyPositions() const
{
    std::vector<int32_t> positions { m_nMarqueeX };
    const int32_t w = m_nMarqueeWidth;
    const int32_t r = m_rcMarquee.right;
    // A second copy appears only while the first has run off the left. A wide line's follower
    // stands 15 characters after its end once that end is inside the band; a narrow line's
    // follower stands r further right, where Step will put the first copy after it wraps.
    if (m_nMarqueeX < 0) {
        if (w > r && m_nMarqueeX + w < r)
            positions.push_back(m_nMarqueeX + w + 15 * m_nCharWidth);
        else if (w <= r)
            positions.push_back(r + m_nMarqueeX);
    }
    return positions;
}

void CMarqueeBand::Paint(platform::TextPainter& painter, uint32_t fontColor, uint32_t backColor) const
{
    painter.FillRect(m_rcMarquee, backColor);
    if (m_bNoMovement) {
        // A standing line is centred on the band and ignores CopyPositions.
        PaintCopy(painter, m_rcMarquee.right / 2 - m_nMarqueeWidth / 2, fontColor, backColor);
        return;
    }
    for (int32_t x : CopyPositions())
        PaintCopy(painter, x, fontColor, backColor);
}

void CMarqueeBand::PaintCopy(platform::TextPainter& painter, int32_t left, uint32_t fontColor, uint32_t backColor) const
{
    // The first piece that reaches into the band, then each one until the band's right edge.
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), m_rcMarquee.left - left,
        [](int32_t edge, const Piece& p) { return edge < p.x + p.width; });
    // Stops at the first piece that starts at or beyond the right edge, so even a very long line
    // draws only a band's width of pieces.
    for (; piece != m_pieces.end() && left + piece->x < m_rcMarquee.right; ++piece)
        painter.DrawText(m_rcMarquee, left + piece->x, std::string_view(m_text).substr(piece->begin, piece->length),
            fontColor, backColor);
}

} // namespace qor
