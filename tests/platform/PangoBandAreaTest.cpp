/*
 * Checks the GTK drawing area that hosts a Pango painter inside a private Xvfb display. The paint
 * callback runs whenever GTK draws, and Invalidate causes exactly one more draw. Drawing given in
 * window coordinates is shifted by the origin so that it lands at the widget's own top-left
 * corner.
 */
#include "platform/linux/PangoBandArea.h"

#include "tests/support/PrivateXvfb.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace qor::platform {
namespace {

class PangoBandAreaTest : public ::testing::Test {
protected:
    // The display is a function-static, so it lives until the program ends. GTK can be initialised
    // only once per process, so the display must outlast every suite that uses it.
    static void SetUpTestSuite()
    {
        static testing::PrivateXvfb xvfb; // for the whole program: GTK starts only once
        ASSERT_TRUE(xvfb.running());
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    }
};

TEST_F(PangoBandAreaTest, PaintsInWindowCoordinatesOnEveryDrawItIsAskedFor)
{
    PangoBandArea band;
    const FontMetrics metrics = band.Painter().SetFont({ "Arial", -24, 400, false, false });
    // The rectangle starts at y 500, far outside the widget. Its paint can only be seen if
    // SetOrigin shifts it to the widget's origin.
    const PixelRect rect { 0, 500, 400, 500 + metrics.height };
    int draws = 0;
    band.SetPaint([&](TextPainter& painter) {
        ++draws;
        painter.FillRect(rect, 0x00800000);
        painter.DrawText(rect, 10, "Qorvane", 0x0000FFFF, 0x00800000);
    });
    band.SetOrigin(rect.left, rect.top);

    GtkWidget* window = gtk_offscreen_window_new();
    gtk_widget_set_size_request(band.Widget(), rect.Width(), rect.Height());
    gtk_container_add(GTK_CONTAINER(window), band.Widget());
    gtk_widget_show_all(window);
    // Blocking main-loop iterations with a ten-second deadline, so a draw that never comes fails
    // the assertion instead of hanging the test.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (draws == 0 && std::chrono::steady_clock::now() < until)
        g_main_context_iteration(nullptr, TRUE);
    ASSERT_GT(draws, 0);

    const int before = draws;
    band.Invalidate();
    until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (draws == before && std::chrono::steady_clock::now() < until)
        g_main_context_iteration(nullptr, TRUE);
    // Exactly one extra draw means Invalidate queues a single redraw.
    EXPECT_EQ(draws, before + 1);

    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> image(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, rect.Width(), rect.Height()), cairo_surface_destroy);
    cairo_t* cr = cairo_create(image.get());
    // Renders the widget into a private image surface so its pixels can be read back.
    gtk_widget_draw(band.Widget(), cr);
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    auto pixel = [&](int x, int y) {
        uint32_t v;
        // An RGB24 pixel is a native 32-bit word with the top byte unused, so the mask leaves
        // 0xRRGGBB. The painter's 0x00800000 therefore reads as 0x000080 navy, and its yellow
        // reads as 0xFFFF00.
        std::memcpy(&v, cairo_image_surface_get_data(image.get()) + y * cairo_image_surface_get_stride(image.get()) + 4 * x, 4);
        return v & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(2, 2), 0x000080u) << "the band's navy, at the area's own origin";
    EXPECT_EQ(pixel(rect.Width() - 1, rect.Height() - 1), 0x000080u);
    int yellow = 0;
    for (int y = 0; y < rect.Height(); ++y)
        for (int x = 0; x < rect.Width(); ++x)
            yellow += pixel(x, y) == 0xFFFF00u;
    EXPECT_GT(yellow, 30) << "the text is drawn";

    gtk_widget_destroy(window);
}

} // namespace
} // namespace qor::platform
