/*
 * Draws and measures text in one GDI font. A memory DC made at construction keeps the font
 * selected for measuring; SetSurface selects the same font into the DC being drawn on and restores
 * that DC's previous font when the surface changes. Drawing, metrics and widths all go through
 * Surface().
 */
#include "platform/win32/gui/GdiTextPainter.h"

#include "platform/win32/LogFont.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <string>

namespace qor::platform::win32 {

GdiTextPainter::GdiTextPainter()
    : m_measure(CreateCompatibleDC(nullptr))
{
}

GdiTextPainter::~GdiTextPainter()
{
    SetSurface(nullptr);
    if (m_measure) {
        if (m_measureOldFont)
            SelectObject(m_measure, m_measureOldFont);
        DeleteDC(m_measure);
    }
    if (m_font)
        DeleteObject(m_font);
}

// A null DC detaches the current surface and selects nothing.
void GdiTextPainter::SetSurface(HDC dc)
{
    if (m_surface && m_surfaceOldFont)
        SelectObject(m_surface, m_surfaceOldFont);
    m_surface = dc;
    m_surfaceOldFont = nullptr;
    if (m_surface && m_font)
        m_surfaceOldFont = SelectObject(m_surface, m_font);
}

FontMetrics GdiTextPainter::SetFont(const FontSpec& font)
{
    LOGFONTW logFont = LogFontOf(font);
    logFont.lfQuality = ANTIALIASED_QUALITY;

    HFONT made = CreateFontIndirectW(&logFont);
    // When the font cannot be made, the current font stays and its metrics are returned.
    if (made) {
        // Deselect the old font everywhere before it is deleted.
        HDC surface = m_surface;
        SetSurface(nullptr);
        if (m_measureOldFont)
            SelectObject(m_measure, m_measureOldFont);
        if (m_font)
            DeleteObject(m_font);
        m_font = made;
        m_measureOldFont = m_measure ? SelectObject(m_measure, m_font) : nullptr;
        // The surface gets the new font selected again.
        SetSurface(surface);
    }
    TEXTMETRICW metrics {};
    // Zeroed metrics report a failure.
    if (!GetTextMetricsW(Surface(), &metrics))
        return FontMetrics {};
    return FontMetrics { int32_t(metrics.tmHeight), int32_t(metrics.tmAveCharWidth) };
}

void GdiTextPainter::FillRect(const PixelRect& rect, uint32_t color)
{
    HBRUSH brush = CreateSolidBrush(COLORREF(color));
    if (!brush)
        return;
    RECT area { rect.left, rect.top, rect.right, rect.bottom };
    ::FillRect(Surface(), &area, brush);
    DeleteObject(brush);
}

void GdiTextPainter::DrawText(const PixelRect& clip, int32_t x, std::string_view text, uint32_t textColor,
    uint32_t backColor)
{
    HDC dc = Surface();
    std::wstring wide = WideFromUtf8(text);
    RECT area { clip.left, clip.top, clip.right, clip.bottom };
    SetTextColor(dc, COLORREF(textColor));
    SetBkColor(dc, COLORREF(backColor));
    SetBkMode(dc, OPAQUE);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    // Text starts at x on the clip's top edge, is clipped to the clip rectangle and is drawn on an
    // opaque background.
    ExtTextOutW(dc, x, clip.top, ETO_CLIPPED, &area, wide.c_str(), UINT(wide.size()), nullptr);
}

int32_t GdiTextPainter::TextWidth(std::string_view text)
{
    std::wstring wide = WideFromUtf8(text);
    SIZE size {};
    // A failed measurement counts as width 0.
    if (!GetTextExtentPoint32W(Surface(), wide.c_str(), int(wide.size()), &size))
        return 0;
    return int32_t(size.cx);
}

} // namespace qor::platform::win32
