#include "platform/linux/PangoBandArea.h"

#include <gtk/gtk.h>

namespace qor::platform {

PangoBandArea::PangoBandArea()
    // Our own reference: the widget lives as long as this object, whoever its parent is.
    : m_area(GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new())))
{
    g_signal_connect(m_area.get(), "draw", G_CALLBACK(&PangoBandArea::OnDraw), this);
}

PangoBandArea::~PangoBandArea()
{
    g_signal_handlers_disconnect_by_data(m_area.get(), this);
    gtk_widget_destroy(m_area.get());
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

int PangoBandArea::OnDraw(GtkWidget*, cairo_t* cr, void* data)
{
    auto* self = static_cast<PangoBandArea*>(data);
    if (!self->m_paint)
        return FALSE;
    cairo_save(cr);
    cairo_translate(cr, -self->m_originX, -self->m_originY);
    self->m_painter.SetTarget(cr);
    self->m_paint(self->m_painter);
    self->m_painter.SetTarget(nullptr);
    cairo_restore(cr);
    return TRUE;
}

} // namespace qor::platform
