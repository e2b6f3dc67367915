#pragma once

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/PangoTextPainter.h"

#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace qor::platform {

// The GTK widget the marquee band is shown in: a drawing area whose every draw hands a Pango
// painter, already moved to the display window's coordinates, to the paint callback. The band
// asks for a draw with Invalidate; GTK merges the requests into its frames.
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

private:
    static int OnDraw(GtkWidget*, cairo_t* cr, void* self);

    GObjectPtr<GtkWidget> m_area;
    PangoTextPainter m_painter;
    Paint m_paint;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
};

} // namespace qor::platform
