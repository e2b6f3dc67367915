#pragma once

#include "platform/TextPainter.h"

#include <windows.h>
// windows.h renames DrawText to its ANSI or wide entry point; the interface's member keeps its name.
#undef DrawText

namespace qor::platform::win32 {

// Text and fills on a GDI device context in one LOGFONT. Until a surface is given, it measures
// on a memory context of its own, so the band's font is known before the band exists.
class GdiTextPainter final : public TextPainter {
public:
    GdiTextPainter();
    ~GdiTextPainter() override;
    GdiTextPainter(const GdiTextPainter&) = delete;
    GdiTextPainter& operator=(const GdiTextPainter&) = delete;

    // Draws on `dc` from now on (its font selected in), or on the measuring context again for null.
    void SetSurface(HDC dc);

    FontMetrics SetFont(const FontSpec& font) override;
    void FillRect(const PixelRect& rect, uint32_t color) override;
    void DrawText(const PixelRect& clip, int32_t x, std::string_view text, uint32_t textColor,
        uint32_t backColor) override;
    int32_t TextWidth(std::string_view text) override;

private:
    HDC Surface() const { return m_surface ? m_surface : m_measure; }

    HDC m_measure = nullptr;
    HDC m_surface = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_measureOldFont = nullptr;
    HGDIOBJ m_surfaceOldFont = nullptr;
};

} // namespace qor::platform::win32
