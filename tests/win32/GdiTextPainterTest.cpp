/*
 * Tests the GDI text painter in two steps: font metrics and text widths must come back before any
 * drawing surface is set, and once a surface is attached, fills and clipped text must land in the
 * right pixels. Canvas supplies a memory DC with a 200 x 60, 32-bit DIB selected into it, and
 * reads pixels back through GetPixel. The colour constants are therefore in COLORREF layout
 * (0x00BBGGRR), the same values the painter is given.
 */
#include "platform/win32/gui/GdiTextPainter.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using platform::PixelRect;

// COLORREF keeps red in the low byte, so 0xFF0000 is pure blue and 0x00FF00 is pure green.
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

// A 200 x 60 bitmap to paint on, its pixels read back as colour values.
class Canvas {
public:
    Canvas()
        : m_dc(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 200;
        // A negative height makes the DIB top-down, so row 0 is the top and y runs downward as in
        // the clip rectangles.
        info.bmiHeader.biHeight = -60;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previous object is kept so the destructor can select it back before deleting the
        // bitmap, since the bitmap cannot be deleted while the DC still holds it.
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC Dc() const { return m_dc; }
    uint32_t Pixel(int x, int y) const { return uint32_t(GetPixel(m_dc, x, y)); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

TEST(GdiTextPainterTest, MeasuresTheFontBeforeThereIsASurface)
{
    platform::win32::GdiTextPainter painter;
    platform::FontMetrics small = painter.SetFont({ "Arial", -12, 400, false, false });
    platform::FontMetrics large = painter.SetFont({ "Arial", -30, 700, false, false });
    EXPECT_GE(small.height, 12);
    EXPECT_GT(small.averageCharWidth, 0);
    EXPECT_GT(large.height, small.height);
    EXPECT_EQ(painter.TextWidth(""), 0);
    EXPECT_GT(painter.TextWidth("WWWW"), 3 * painter.TextWidth("W"));
}

TEST(GdiTextPainterTest, FillsInColourValuesAndDrawsTextInItsCellsInsideTheClipOnly)
{
    Canvas canvas;
    platform::win32::GdiTextPainter painter;
    painter.SetFont({ "Arial", -20, 700, false, false });
    painter.SetSurface(canvas.Dc());
    painter.FillRect(PixelRect { 0, 0, 200, 60 }, kBlue);
    EXPECT_EQ(canvas.Pixel(5, 5), kBlue);

    const PixelRect clip { 20, 10, 100, 40 };
    painter.DrawText(clip, 0, "MMMMMMMMMMMMMMMM", kWhite, kGreen);
    int white = 0, green = 0;
    for (int y = clip.top; y < clip.bottom; ++y) {
        for (int x = clip.left; x < clip.right; ++x) {
            uint32_t pixel = canvas.Pixel(x, y);
            white += pixel == kWhite;
            green += pixel == kGreen;
        }
    }
    EXPECT_GT(white, 0) << "no text drawn";
    EXPECT_GT(green, 0) << "the character cells are not painted in the back colour";
    // Right and bottom are exclusive, as the count loop shows, so these probes sit one pixel left
    // of the clip, on its right edge, one pixel above it, and well to its right.
    for (auto [x, y] : { std::pair { 19, 20 }, std::pair { 100, 20 }, std::pair { 50, 9 }, std::pair { 150, 30 } })
        EXPECT_EQ(canvas.Pixel(x, y), kBlue) << "painted outside the clip at " << x << "," << y;
    // The surface is detached before Canvas deletes its DC at the end of the scope.
    painter.SetSurface(nullptr);
}

} // namespace
} // namespace qor
