/*
 * Hosts the band's drawing in a GTK drawing area, with a fast path for scrolling on X11. Realize
 * creates an X graphics context on the area's native window. Scroll uses it to shift the existing
 * pixels on the server, then repaints only the uncovered strip through a cairo Xlib surface that
 * is kept across calls. Unrealize frees both. Every paint, whether from GTK's draw signal or from
 * Scroll, goes through PaintOn, which shifts by the origin and points the painter at the cairo
 * context only while the paint callback runs.
 */
#include "platform/linux/PangoBandArea.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

namespace qor::platform {

namespace {

struct CairoDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

} // namespace

PangoBandArea::PangoBandArea()
    // Our own reference: the widget lives as long as this object, whoever its parent is.
    : m_area(GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new())))
{
    // Every handler carries this as its data, so the destructor disconnects them before the widget
    // is destroyed.
    g_signal_connect(m_area.get(), "draw", G_CALLBACK(&PangoBandArea::OnDraw), this);
    // Connected after the default handler, so the widget's GdkWindow already exists when the
    // graphics context is made.
    g_signal_connect_after(m_area.get(), "realize", G_CALLBACK(&PangoBandArea::OnRealize), this);
    g_signal_connect(m_area.get(), "unrealize", G_CALLBACK(&PangoBandArea::OnUnrealize), this);
}

PangoBandArea::~PangoBandArea()
{
    // Frees the graphics context and surface while the display is still reachable, because the
    // unrealize handler is disconnected before gtk_widget_destroy could raise it.
    if (gtk_widget_get_realized(m_area.get()))
        OnUnrealize(m_area.get(), this);
    g_signal_handlers_disconnect_by_data(m_area.get(), this);
    gtk_widget_destroy(m_area.get());
}

void PangoBandArea::OnRealize(GtkWidget* area, void* data)
{
    auto* self = static_cast<PangoBandArea*>(data);
    // An X window of the band's own: its pixels can be moved on the server and drawn on between
    // GTK's frames, which only ever repaint the band whole.
    GdkWindow* window = gtk_widget_get_window(area);
    // Without a native X11 window, no graphics context is made and Scroll always falls back to
    // Invalidate.
    if (!window || !GDK_IS_X11_WINDOW(window) || !gdk_window_ensure_native(window))
        return;
    XGCValues values {};
    values.graphics_exposures = False; // an uncovered part comes back as an ordinary expose
    self->m_copyGc = XCreateGC(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), GCGraphicsExposures, &values);
}

void PangoBandArea::OnUnrealize(GtkWidget* area, void* data)
{
    auto* self = static_cast<PangoBandArea*>(data);
    if (self->m_surface) {
        // Finished before it is destroyed, so cairo sends anything still pending before the X
        // window goes.
        cairo_surface_finish(self->m_surface);
        cairo_surface_destroy(self->m_surface);
        self->m_surface = nullptr;
    }
    if (!self->m_copyGc)
        return;
    XFreeGC(GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(area)), self->m_copyGc);
    self->m_copyGc = nullptr;
}

void PangoBandArea::SetOrigin(int32_t x, int32_t y)
{
    m_originX = x;
    m_originY = y;
}

void PangoBandArea::Invalidate()
{
    gtk_widget_queue_draw(m_area.get());
}

void PangoBandArea::Scroll(int32_t dx)
{
    GdkWindow* window = gtk_widget_get_window(m_area.get());
    const int width = window ? gdk_window_get_width(window) : 0;
    const int height = window ? gdk_window_get_height(window) : 0;
    // Falls back to a full redraw when any of these hold: there is no paint callback, no graphics
    // context, the window is not viewable, the window has a scale factor whose device pixels
    // differ from its logical ones, or the move leaves no pixels to keep.
    if (!m_paint || !m_copyGc || !gdk_window_is_viewable(window) || gdk_window_get_scale_factor(window) != 1
        || std::abs(dx) >= width) {
        Invalidate();
        return;
    }
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const Window xid = GDK_WINDOW_XID(window);
    const int kept = width - std::abs(dx);
    // Example with width 300. For dx -4, kept is 296: pixels at x 4..299 are copied to x 0..295,
    // and the strip at x 296..299 is painted below. For dx 4, pixels at x 0..295 are copied to x
    // 4..299, and x 0..3 is painted.
    XCopyArea(display, xid, xid, m_copyGc, dx < 0 ? -dx : 0, 0, unsigned(kept), unsigned(height), dx < 0 ? 0 : dx, 0);

    // Created on first use and resized when the window's size changes, since an Xlib surface does
    // not follow its window's size by itself.
    if (!m_surface)
        m_surface = cairo_xlib_surface_create(display, xid, GDK_VISUAL_XVISUAL(gdk_window_get_visual(window)), width, height);
    else if (cairo_xlib_surface_get_width(m_surface) != width || cairo_xlib_surface_get_height(m_surface) != height)
        cairo_xlib_surface_set_size(m_surface, width, height);
    std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(m_surface));
    cairo_rectangle(cr.get(), dx < 0 ? kept : 0, 0, std::abs(dx), height);
    cairo_clip(cr.get());
    PaintOn(cr.get());
    cairo_surface_flush(m_surface);
    // Flushed at once because no GTK frame follows that would send these requests to the server.
    XFlush(display);
}

void PangoBandArea::PaintOn(cairo_t* cr)
{
    cairo_save(cr);
    cairo_translate(cr, -m_originX, -m_originY);
    m_painter.SetTarget(cr);
    m_paint(m_painter);
    m_painter.SetTarget(nullptr);
    cairo_restore(cr);
}

int PangoBandArea::OnDraw(GtkWidget*, cairo_t* cr, void* data)
{
    auto* self = static_cast<PangoBandArea*>(data);
    // Returning FALSE when there is no paint callback leaves the draw to the other handlers.
    if (!self->m_paint)
        return FALSE;
    self->PaintOn(cr);
    return TRUE;
}

} // namespace qor::platform
