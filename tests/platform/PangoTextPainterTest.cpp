/*
 * Checks the Cairo and Pango text painter on its own and driving the marquee band. It covers font
 * metrics, clipped text with blended edges, and the band moving exactly one pixel per step. It
 * also checks that painting one column at a time matches painting the whole band in every colour
 * pair, that the band width follows the laid-out text, and that a standing line is centred. Canvas
 * supplies an RGB24 surface whose pixels are read back as separate channels.
 */
#include "platform/linux/PangoTextPainter.h"

#include "saver/marquee/MarqueeBand.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace qor::platform {
namespace {

// Painter colours are 0x00BBGGRR, so red plus green gives yellow here and 0x80 in the blue byte
// gives navy.
constexpr uint32_t kYellow = 0x0000FFFF; // red in the low byte
constexpr uint32_t kNavy = 0x00800000;

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

// An RGB image surface with a Cairo context on it.
class Canvas {
public:
    // The surface is declared first, so it is built before the context and destroyed after it.
    Canvas(int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy)
        , m_cr(cairo_create(m_surface.get()), cairo_destroy)
    {
    }
    cairo_t* cr() const { return m_cr.get(); }
    int width() const { return cairo_image_surface_get_width(m_surface.get()); }
    int height() const { return cairo_image_surface_get_height(m_surface.get()); }
    Pixel At(int x, int y) const
    {
        // Flushing makes pending drawing visible in the raw pixel memory before it is read.
        cairo_surface_flush(m_surface.get());
        const unsigned char* row = cairo_image_surface_get_data(m_surface.get()) + y * cairo_image_surface_get_stride(m_surface.get());
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return { int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF) };
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> m_surface;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> m_cr;
};

// The tests mostly pass negative heights. A positive height is shown below to be taken as the cell
// height.
FontSpec Arial(int height)
{
    return { "Arial", height, 400, false, false };
}

TEST(PangoTextPainter, MeasuresTheFontsCell)
{
    PangoTextPainter painter;
    const FontMetrics m = painter.SetFont(Arial(-24));
    EXPECT_GE(m.height, 24);
    EXPECT_LE(m.height, 30);
    EXPECT_GE(m.averageCharWidth, 8);
    EXPECT_LE(m.averageCharWidth, 16);
    const FontMetrics doubled = painter.SetFont(Arial(-48));
    // Doubling the size doubles the cell height to within two pixels of rounding.
    EXPECT_NEAR(doubled.height, 2 * m.height, 2);
    const FontMetrics cell = painter.SetFont(Arial(30));
    EXPECT_NEAR(cell.height, 30, 1) << "a positive height is the cell height";
    EXPECT_GT(painter.TextWidth("Qorvane screen saver"), painter.TextWidth("Qorvane"));
}

TEST(PangoTextPainter, DrawsTheFontColourOnTheBackColourInsideTheClipOnly)
{
    PangoTextPainter painter;
    const FontMetrics m = painter.SetFont(Arial(-24));
    Canvas canvas(300, m.height + 20);
    painter.SetTarget(canvas.cr());
    // A white background makes any paint outside the clip or outside the text show as non-white.
    painter.FillRect({ 0, 0, 300, m.height + 20 }, 0x00FFFFFF);
    const PixelRect clip { 0, 10, 200, 10 + m.height };
    painter.DrawText(clip, 5, "Qorvane WWW", kYellow, kNavy);

    int exactYellow = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Pixel p = canvas.At(x, y);
            const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            if (!inside) {
                ASSERT_EQ(p, (Pixel { 255, 255, 255 })) << "painted outside the clip at " << x << "," << y;
                continue;
            }
            if (p == Pixel { 255, 255, 0 })
                ++exactYellow;
            // The back colour covers only the text's own span, from x 5 to 5 plus TextWidth, and
            // the rest of the clip stays white. Inside the span, yellow at coverage a over navy
            // gives r = g = 255a and b = 128(1 - a). So r + 2b stays near 255 to 256, and the
            // bounds 250 to 262 absorb rounding.
            if (x < 5 || x >= 5 + painter.TextWidth("Qorvane WWW"))
                ASSERT_EQ(p, (Pixel { 255, 255, 255 })) << "outside the text at " << x << "," << y;
            else
                // Every pixel of the line blends yellow (255, 255, 0) into navy (0, 0, 128).
                ASSERT_TRUE(p.r == p.g && p.b <= 128 && p.r + p.b * 2 >= 250 && p.r + p.b * 2 <= 262)
                    << x << "," << y << " = " << p.r << "," << p.g << "," << p.b;
        }
    }
    // More than 50 pure-yellow pixels shows that glyph interiors are fully covered, not only
    // blended.
    EXPECT_GT(exactYellow, 50);
}

// The band painted whole, or one column at a time as a moving band paints the column that enters.
std::vector<Pixel> BandImage(const CMarqueeBand& band, PangoTextPainter& painter, uint32_t textColor = kYellow,
    uint32_t backColor = 0, bool byColumns = false)
{
    // The canvas reaches the band's right and bottom edges, so the band paints in its own
    // coordinates. Only its rows are read back, giving row-major pixels Rect().right wide.
    Canvas canvas(band.Rect().right, band.Rect().bottom);
    // In columns mode, the band is painted once per column through a one-pixel clip. Otherwise it
    // is painted in a single pass.
    for (int x = 0; x < (byColumns ? band.Rect().right : 1); ++x) {
        // Save and restore keep each column's clip from narrowing the next one.
        cairo_save(canvas.cr());
        if (byColumns) {
            cairo_rectangle(canvas.cr(), x, 0, 1, band.Rect().bottom);
            cairo_clip(canvas.cr());
        }
        painter.SetTarget(canvas.cr());
        band.Paint(painter, textColor, backColor);
        painter.SetTarget(nullptr);
        cairo_restore(canvas.cr());
    }
    std::vector<Pixel> pixels;
    for (int y = band.Rect().top; y < band.Rect().bottom; ++y)
        for (int x = 0; x < band.Rect().right; ++x)
            pixels.push_back(canvas.At(x, y));
    return pixels;
}

TEST(PangoTextPainter, TheBandMovesTheTextExactlyOnePixelPerTick)
{
    PangoTextPainter painter;
    const FontMetrics metrics = painter.SetFont(Arial(-24));
    CMarqueeBand band;
    // The band's height is the font's cell height.
    const int32_t height = band.SetupMarquee({ 0, 0, 400, 200 }, metrics, false);
    EXPECT_EQ(height, metrics.height);
    const std::string text = "Jan 5, 2024 - 9:05 AM - Splash           ";
    band.SetText(text, painter);

    std::vector<Pixel> before = BandImage(band, painter);
    const int w = 400;
    const int h = band.Rect().Height();
    int lit = 0;
    for (int tick = 0; tick < 3; ++tick) {
        band.Step(false, false);
        const std::vector<Pixel> after = BandImage(band, painter);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x + 1 < w; ++x) {
                // After one step, every pixel equals the pixel one to its right before the step.
                // The last column is skipped because new content enters there.
                ASSERT_EQ(after[y * w + x], before[y * w + x + 1]) << "tick " << tick << " at " << x << "," << y;
                lit += after[y * w + x].r > 0;
            }
        before = after;
    }
    EXPECT_GT(lit, 300) << "the text was drawn";
}

TEST(PangoTextPainter, ColumnByColumnTheBandIsDrawnAsWhole)
{
    PangoTextPainter painter;
    CMarqueeBand band;
    band.SetupMarquee({ 0, 0, 400, 100 }, painter.SetFont(Arial(-24)), false);
    // A long text with an accented character, wider than the 400-pixel band, so pieces enter and
    // leave as it moves.
    band.SetText("Jan 5, 2024 - 9:05 AM - Welcome to the lobby, the café opens at nine and closes at five", painter);
    // The same texts in other colours must not come from the pictures of the first.
    struct Colors {
        uint32_t text, back;
    } const cases[] = { { kYellow, kNavy }, { kNavy, kYellow }, { kYellow, kNavy } };
    for (const Colors& c : cases) {
        // The band steps after each tick's comparison, so both images always show the same
        // position.
        for (int tick = 0; tick < 3; ++tick, band.Step(false, false)) {
            const std::vector<Pixel> whole = BandImage(band, painter, c.text, c.back);
            const std::vector<Pixel> columns = BandImage(band, painter, c.text, c.back, true);
            ASSERT_EQ(columns.size(), whole.size());
            for (size_t i = 0; i < whole.size(); ++i)
                ASSERT_EQ(columns[i], whole[i]) << "at " << i % 400 << "," << i / 400 << ", text " << c.text;
            // Not every pixel is the same colour, so something was actually drawn.
            EXPECT_NE(std::count(whole.begin(), whole.end(), whole.front()), std::ptrdiff_t(whole.size())) << "drawn";
        }
    }
}

TEST(PangoTextPainter, TheBandTakesItsWidthFromTheLaidOutText)
{
    PangoTextPainter painter;
    const FontMetrics metrics = painter.SetFont(Arial(-24));
    CMarqueeBand band;
    band.SetupMarquee({ 0, 0, 400, 100 }, metrics, false);
    struct Case {
        const char* what;
        std::string text;
    } const cases[] = {
        // Full-width characters: the average character width would put the second copy over the first.
        { "Japanese", [] { std::string t; for (int i = 0; i < 10; ++i) t += "\u304A\u77E5\u3089\u305B"; return t; }() },
        { "many pieces", [] { std::string t; for (int i = 0; i < 60; ++i) t += "Closed on Friday. "; return t; }() },
    };
    for (const Case& c : cases) {
        band.SetText(c.text, painter);
        const int32_t whole = painter.TextWidth(c.text);
        // Each piece is rounded to whole pixels on its own.
        const auto pieces = static_cast<int32_t>(MarqueePieceEnds(c.text).size());
        EXPECT_NEAR(band.Width(), whole, pieces) << c.what;
    }
    EXPECT_GT(band.Width(), 0);
    band.SetText(cases[0].text, painter);
    // Forty full-width characters must come out wider than forty average character widths.
    EXPECT_GT(band.Width(), 40 * metrics.averageCharWidth) << "wide characters measured as wide";
}

TEST(PangoTextPainter, AStandingLineIsCentred)
{
    PangoTextPainter painter;
    CMarqueeBand band;
    band.SetupMarquee({ 0, 0, 400, 100 }, painter.SetFont(Arial(-24)), true);
    band.SetText("IIIIIIII", painter);
    const std::vector<Pixel> image = BandImage(band, painter);
    const int w = 400;
    int first = w;
    int last = -1;
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i].r > 128) {
            first = std::min(first, int(i % w));
            last = std::max(last, int(i % w));
        }
    ASSERT_GE(last, 0);
    // The midpoint of the lit columns must lie within 4 pixels of 200, half the band's 400-pixel
    // width.
    EXPECT_NEAR((first + last) / 2.0, 200, 4);
}

} // namespace
} // namespace qor::platform
