#pragma once

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/PangoTextPainter.h"

#include <functional>

typedef struct _GtkWidget GtkWidget;
typedef struct _XGC* GC;
typedef struct _cairo_surface cairo_surface_t;

namespace qor::platform {

// The GTK widget the marquee band is shown in: a drawing area whose every draw hands a Pango
// painter, already moved to the display window's coordinates, to the paint callback. The band
// asks for a whole draw with Invalidate, which GTK merges into its frames; a band that only moves
// asks for Scroll, which moves the pixels on the X server and paints the strip that comes in
// at once, straight onto the band's own X window, without a frame of GTK's.
class PangoBandArea {
public:
    using Paint = std::function<void(TextPainter&)>;

    PangoBandArea();
    ~PangoBandArea();
    PangoBandArea(const PangoBandArea&) = delete;
    PangoBandArea& operator=(const PangoBandArea&) = delete;

    // The drawing area, to be put into the window; owned here.
    GtkWidget* Widget() const { return m_area.get(); }
    // Measures fonts before the first draw (SetFont).
    TextPainter& Painter() { return m_painter; }

    void SetPaint(Paint paint) { m_paint = std::move(paint); }
    // The window coordinates of the area's top left corner.
    void SetOrigin(int32_t x, int32_t y);
    void Invalidate();
    // Moves the band's pixels `dx` to the right (left when negative) and paints the strip that
    // comes in; a band not on screen yet, or moved by its width or more, is invalidated instead.
    void Scroll(int32_t dx);

private:
    static int OnDraw(GtkWidget*, cairo_t* cr, void* self);
    static void OnRealize(GtkWidget* area, void* self);
    static void OnUnrealize(GtkWidget* area, void* self);
    void PaintOn(cairo_t* cr);

    GObjectPtr<GtkWidget> m_area;
    PangoTextPainter m_painter;
    Paint m_paint;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    // On the band's X window while it is realized: what moves its pixels and what draws on it
    // between GTK's frames, kept from one step to the next.
    GC m_copyGc = nullptr;
    cairo_surface_t* m_surface = nullptr;
};

} // namespace qor::platform
