/*
 * Gives the saver a GTK window on X11, either full screen over every monitor or reparented into a
 * foreign host window, and turns its GTK events and X messages into window-style messages for a
 * MessageTarget. CreateFullScreen and CreateChild construct the object, measure the monitors, then
 * call Build, which makes the widget tree (window, overlay, fixed layer) and connects the
 * handlers. Every handler reaches the target through Deliver. Once any of the three destroy paths
 * (delete, widget destroy, host destroy) has sent WM_DESTROY, m_destroyed stops all further
 * messages. The destructor removes the filters and handlers before destroying widgets, so no
 * callback sees a half-destroyed object.
 */
#include "platform/linux/gui/GtkDisplayWindow.h"

#include "platform/InputMessages.h"
#include "platform/linux/gui/KeyTranslation.h"
#include "platform/linux/gui/WebKitBrowser.h"
#include "platform/linux/gui/X11TopLevels.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include <unistd.h>

namespace qor::platform {

namespace {

// Converts a GDK origin-and-size rectangle to edges, e.g. {x 10, y 20, width 100, height 50}
// becomes {10, 20, 110, 70}.
PixelRect ToRect(const GdkRectangle& r) { return PixelRect { r.x, r.y, r.x + r.width, r.y + r.height }; }

// Unions the geometry of every monitor, e.g. 1920x1080 at (0,0) and 1280x1024 at (1920,0) give {0,
// 0, 3200, 1080}; with no monitors reported it falls back to the root window's size at the origin.
PixelRect AllMonitors(GdkDisplay* display)
{
    int count = gdk_display_get_n_monitors(display);
    if (count == 0) {
        GdkScreen* screen = gdk_display_get_default_screen(display);
        GdkWindow* root = gdk_screen_get_root_window(screen);
        return PixelRect { 0, 0, gdk_window_get_width(root), gdk_window_get_height(root) };
    }
    GdkRectangle all {};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, 0), &all);
    for (int i = 1; i < count; ++i) {
        GdkRectangle one {};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &one);
        gdk_rectangle_union(&all, &one, &all);
    }
    return ToRect(all);
}

} // namespace

GtkDisplayWindow::GtkDisplayWindow(MessageTarget& target, uint64_t parentId)
    : m_target(target)
    , m_parentId(parentId)
{
}

void GtkDisplayWindow::Build(GtkWindowType type)
{
    // GTK owns a top-level window and destroys it by itself when its X window dies with a foreign
    // host: our own reference keeps the pointer valid until this object goes.
    m_window.reset(GTK_WIDGET(g_object_ref(gtk_window_new(type))));
    gtk_widget_set_app_paintable(m_window.get(), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(m_window.get()), FALSE);
    // The structure mask is included alongside the input masks the handlers below need.
    gtk_widget_add_events(m_window.get(),
        GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK
            | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);

    // The fixed layer is the overlay's main child (browser and band); overlays added later, such
    // as the input window, sit above it.
    m_overlay = gtk_overlay_new();
    m_fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(m_overlay), m_fixed);
    gtk_container_add(GTK_CONTAINER(m_window.get()), m_overlay);

    g_signal_connect(m_window.get(), "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_window.get(), "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(m_window.get(), "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_window.get(), "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(m_window.get(), "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(m_window.get(), "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect(m_window.get(), "map-event", G_CALLBACK(OnMap), this);
    g_signal_connect(m_window.get(), "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window.get(), "destroy", G_CALLBACK(OnWidgetDestroyed), this);
    // Realizing creates the GdkWindow now, since gtk_widget_get_window returns null before that
    // and the filter needs it.
    gtk_widget_realize(m_window.get());
    gdk_window_add_filter(gtk_widget_get_window(m_window.get()), &GtkDisplayWindow::FilterWindowMessage, this);
}

std::unique_ptr<GtkDisplayWindow> GtkDisplayWindow::CreateFullScreen(std::string_view title, MessageTarget& target)
{
    GdkDisplay* display = gdk_display_get_default();
    // No default display means the toolkit has not opened one.
    if (!display)
        return nullptr;
    std::unique_ptr<GtkDisplayWindow> self(new GtkDisplayWindow(target, 0));
    self->m_screen = AllMonitors(display);
    self->Build(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(self->m_window.get());
    // The title-based lookups in GtkWindowSystem match windows by this title.
    gtk_window_set_title(window, std::string(title).c_str());
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    // Without a window manager the size and place are ours to set; with one, full screen on every
    // monitor says the same.
    gtk_window_move(window, self->m_screen.left, self->m_screen.top);
    gtk_window_set_default_size(window, self->m_screen.Width(), self->m_screen.Height());
    gtk_widget_set_size_request(self->m_window.get(), self->m_screen.Width(), self->m_screen.Height());
    gdk_window_set_fullscreen_mode(gtk_widget_get_window(self->m_window.get()), GDK_FULLSCREEN_ON_ALL_MONITORS);
    gtk_window_fullscreen(window);
    gtk_widget_show_all(self->m_window.get());
    return self;
}

std::unique_ptr<GtkDisplayWindow> GtkDisplayWindow::CreateChild(uint64_t parentId, MessageTarget& target)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display) || parentId == 0)
        return nullptr;
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);

    // A bad or vanished parent id raises an X error; the trap turns it into a nullptr return
    // instead of letting it reach GDK's handler.
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes {};
    Status ok = XGetWindowAttributes(xdisplay, Window(parentId), &attributes);
    if (gdk_x11_display_error_trap_pop(display) != 0 || !ok)
        return nullptr;

    std::unique_ptr<GtkDisplayWindow> self(new GtkDisplayWindow(target, parentId));
    self->m_screen = AllMonitors(display);
    self->m_parentWindow.reset(gdk_x11_window_foreign_new_for_display(display, Window(parentId)));
    if (!self->m_parentWindow)
        return nullptr;
    // Selecting structure events on the foreign host is what makes its DestroyNotify and
    // ConfigureNotify reach FilterParent.
    gdk_window_set_events(self->m_parentWindow.get(),
        GdkEventMask(gdk_window_get_events(self->m_parentWindow.get()) | GDK_STRUCTURE_MASK));
    gdk_window_add_filter(self->m_parentWindow.get(), &GtkDisplayWindow::FilterParent, self.get());

    // A popup window is not managed by a window manager, so it can be reparented and sized to the
    // host directly, starting at the host's current size.
    self->Build(GTK_WINDOW_POPUP);
    gtk_widget_set_size_request(self->m_window.get(), attributes.width, attributes.height);
    gtk_window_resize(GTK_WINDOW(self->m_window.get()), attributes.width, attributes.height);
    gdk_x11_display_error_trap_push(display);
    XReparentWindow(xdisplay, GDK_WINDOW_XID(gtk_widget_get_window(self->m_window.get())), Window(parentId), 0, 0);
    // XSync makes any error from the reparent arrive before the trap is popped.
    XSync(xdisplay, False);
    if (gdk_x11_display_error_trap_pop(display) != 0)
        return nullptr;
    gtk_widget_show_all(self->m_window.get());
    return self;
}

GtkDisplayWindow::~GtkDisplayWindow()
{
    // Filters go first, so no X event reaches this object while it is being torn down.
    if (m_parentWindow)
        gdk_window_remove_filter(m_parentWindow.get(), &GtkDisplayWindow::FilterParent, this);
    if (!m_window)
        return;
    if (GdkWindow* window = gtk_widget_get_window(m_window.get()))
        gdk_window_remove_filter(window, &GtkDisplayWindow::FilterWindowMessage, this);
    // Disconnecting before gtk_widget_destroy keeps OnWidgetDestroyed from running on this dying
    // object.
    g_signal_handlers_disconnect_by_data(m_window.get(), this);
    m_band.reset(); // its paint calls into the display, which is going
    // Widgets that GTK destroyed already (their children with them) are not destroyed again.
    if (!m_widgetsGone)
        gtk_widget_destroy(m_window.get());
}

void GtkDisplayWindow::Deliver(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Every handler funnels through here, so nothing reaches the target after WM_DESTROY.
    if (!m_destroyed)
        m_target.OnMessage(message, wParam, lParam);
}

PixelRect GtkDisplayWindow::ClientRect() const
{
    // A child's size request follows its host through FilterParent, so it serves as the client
    // size; the full-screen window spans m_screen.
    if (m_parentId) {
        int width = 0, height = 0;
        gtk_widget_get_size_request(m_window.get(), &width, &height);
        return PixelRect { 0, 0, width, height };
    }
    return PixelRect { 0, 0, m_screen.Width(), m_screen.Height() };
}

PixelRect GtkDisplayWindow::PrimaryMonitorRect() const
{
    GdkDisplay* display = gtk_widget_get_display(m_window.get());
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return ClientRect();
    GdkRectangle geometry {};
    gdk_monitor_get_geometry(monitor, &geometry);
    PixelRect primary = ToRect(geometry);
    // Converts to window coordinates, e.g. with m_screen.left at -1280 a primary monitor at x 0
    // starts at 1280.
    primary.left -= m_screen.left;
    primary.right -= m_screen.left;
    primary.top -= m_screen.top;
    primary.bottom -= m_screen.top;
    return primary;
}

PixelRect GtkDisplayWindow::ScreenRect() const { return ClientRect(); }

std::string GtkDisplayWindow::ParentText() const
{
    if (!m_parentId)
        return {};
    GdkDisplay* display = gtk_widget_get_display(m_window.get());
    // Errors from a host that has gone away are ignored here.
    gdk_x11_display_error_trap_push(display);
    std::string title = X11TopLevels::WindowTitle(gdk_x11_display_get_xdisplay(display), Window(m_parentId));
    gdk_x11_display_error_trap_pop_ignored(display);
    return title;
}

Point GtkDisplayWindow::CursorPos() const
{
    GdkDisplay* display = gtk_widget_get_display(m_window.get());
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    // Position is in screen coordinates, not shifted by m_screen as PrimaryMonitorRect is.
    if (pointer)
        gdk_device_get_position(pointer, nullptr, &x, &y);
    return Point { x, y };
}

void GtkDisplayWindow::SetBackColor(uint32_t colorRef)
{
    // The low byte is red, then green, then blue, e.g. 0x00FF8000 gives red 0, green 128/255, blue
    // 1.0.
    m_back[0] = (colorRef & 0xFF) / 255.0;
    m_back[1] = ((colorRef >> 8) & 0xFF) / 255.0;
    m_back[2] = ((colorRef >> 16) & 0xFF) / 255.0;
    gtk_widget_queue_draw(m_window.get());
}

void GtkDisplayWindow::ApplyCursor()
{
    GdkDisplay* display = gtk_widget_get_display(m_window.get());
    // A null cursor makes the window use its parent's cursor again; a blank cursor hides it.
    GObjectPtr<GdkCursor> cursor(m_cursorHidden ? gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR) : nullptr);
    if (GdkWindow* window = gtk_widget_get_window(m_window.get()))
        gdk_window_set_cursor(window, cursor.get());
    // The input window also gets the cursor when it is realized, since it covers part of the
    // display.
    if (m_input) {
        if (GdkWindow* window = gtk_widget_get_window(m_input))
            gdk_window_set_cursor(window, cursor.get());
    }
}

void GtkDisplayWindow::SetCursorHidden(bool hidden)
{
    m_cursorHidden = hidden;
    ApplyCursor();
}

void GtkDisplayWindow::Beep() { gdk_display_beep(gtk_widget_get_display(m_window.get())); }

void GtkDisplayWindow::CreateInputWindow(const PixelRect& area)
{
    // Only one input window is ever made; later calls keep the first area.
    if (m_input)
        return;
    // An input-only window: it paints nothing, and its events that it leaves unhandled (all of
    // them) travel on to the display window's own handlers.
    m_input = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(m_input), FALSE);
    gtk_event_box_set_above_child(GTK_EVENT_BOX(m_input), TRUE);
    gtk_widget_add_events(m_input, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK);
    // Start alignment makes the margins act as an offset to the area's top-left corner within the
    // overlay.
    gtk_widget_set_halign(m_input, GTK_ALIGN_START);
    gtk_widget_set_valign(m_input, GTK_ALIGN_START);
    gtk_widget_set_margin_start(m_input, area.left);
    gtk_widget_set_margin_top(m_input, area.top);
    // Sizes are clamped to at least 1, so an empty area still yields a 1x1 window.
    gtk_widget_set_size_request(m_input, std::max(area.Width(), 1), std::max(area.Height(), 1));
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_input);
    gtk_widget_show(m_input);
    // Applied again so a cursor hidden earlier also covers the new window.
    ApplyCursor();
}

std::unique_ptr<BrowserControl> GtkDisplayWindow::CreateBrowser(BrowserEvents& events, SiteData siteData)
{
    // Changing the site-data choice makes a new context for later browsers; earlier browsers keep
    // their own.
    if (!m_webContext || m_siteData != siteData) {
        m_webContext = WebKitBrowser::NewContext(siteData);
        m_siteData = siteData;
    }
    return WebKitBrowser::Create(GTK_FIXED(m_fixed), events, m_webContext.get());
}

TextPainter& GtkDisplayWindow::BandPainter()
{
    if (!m_band)
        m_band = std::make_unique<PangoBandArea>();
    return m_band->Painter();
}

void GtkDisplayWindow::ShowBand(const PixelRect& rect, std::function<void(TextPainter&)> paint)
{
    // Called only to make sure m_band exists.
    BandPainter();
    GtkWidget* area = m_band->Widget();
    m_band->SetOrigin(rect.left, rect.top);
    m_band->SetPaint(std::move(paint));
    gtk_widget_set_size_request(area, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
    // Puts the band the first time and moves it on later calls, since a widget can be put into the
    // fixed layer only once.
    if (gtk_widget_get_parent(area))
        gtk_fixed_move(GTK_FIXED(m_fixed), area, rect.left, rect.top);
    else
        gtk_fixed_put(GTK_FIXED(m_fixed), area, rect.left, rect.top);
    gtk_widget_show(area);
    m_band->Invalidate();
}

void GtkDisplayWindow::InvalidateBand()
{
    if (m_band)
        m_band->Invalidate();
}

void GtkDisplayWindow::ScrollBand(int32_t dx)
{
    if (m_band)
        m_band->Scroll(dx);
}

gboolean GtkDisplayWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer data)
{
    auto* self = static_cast<GtkDisplayWindow*>(data);
    // Fills the whole window with the color from SetBackColor before children draw.
    cairo_set_source_rgb(cr, self->m_back[0], self->m_back[1], self->m_back[2]);
    cairo_paint(cr);
    return FALSE; // the children draw on top
}

gboolean GtkDisplayWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* self = static_cast<GtkDisplayWindow*>(data);
    uint32_t key = VirtualKeyFromKeyval(event->keyval);
    // Alt held, the Alt key itself or F10 makes a WM_SYSKEYDOWN; everything else is WM_KEYDOWN.
    bool alt = (event->state & GDK_MOD1_MASK) != 0 || key == VK_MENU;
    uint32_t message = (alt || key == VK_F10) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    self->Deliver(message, key, 1);
    return TRUE; // keys act on the display through the saver's rules, never on the page
}

gboolean GtkDisplayWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data)
{
    // Double and triple click events are swallowed, so each click is delivered once.
    if (event->type != GDK_BUTTON_PRESS)
        return TRUE;
    // Button 1 is left and 2 is middle; 3 and any higher button are reported as right.
    uint32_t message = event->button == 1 ? WM_LBUTTONDOWN : event->button == 2 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
    static_cast<GtkDisplayWindow*>(data)->Deliver(message, 0, 0);
    return TRUE;
}

gboolean GtkDisplayWindow::OnMotion(GtkWidget*, GdkEventMotion*, gpointer data)
{
    static_cast<GtkDisplayWindow*>(data)->Deliver(WM_MOUSEMOVE, 0, 0);
    return TRUE;
}

gboolean GtkDisplayWindow::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data)
{
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP)
        delta = kWheelDelta;
    else if (event->direction == GDK_SCROLL_DOWN)
        delta = -kWheelDelta;
    else if (event->direction == GDK_SCROLL_SMOOTH)
        delta = int(-event->delta_y * kWheelDelta);
    if (delta != 0) {
        // The signed delta goes in the high word, e.g. -1 becomes 0xFFFF shifted left 16. A smooth
        // scroll up has negative delta_y and gives a positive delta, truncated toward zero.
        uintptr_t wParam = uintptr_t(uint16_t(int16_t(delta))) << 16;
        static_cast<GtkDisplayWindow*>(data)->Deliver(WM_MOUSEWHEEL, wParam, 0);
    }
    return TRUE;
}

gboolean GtkDisplayWindow::OnFocusOut(GtkWidget* widget, GdkEventFocus*, gpointer data)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    uint32_t owner = 0;
    // Off X11 or when the owner can't be found, owner stays 0 and kUnknownThreadId is sent
    // instead.
    if (GDK_IS_X11_DISPLAY(display)) {
        X11TopLevels windows(gdk_x11_display_get_xdisplay(display));
        owner = windows.FocusOwnerProcess();
    }
    // The focus moving between this program's own windows is no other application's turn.
    if (owner == uint32_t(::getpid()))
        return FALSE;
    static_cast<GtkDisplayWindow*>(data)->Deliver(WM_ACTIVATEAPP, 0, intptr_t(owner ? owner : kUnknownThreadId));
    // FALSE lets GTK's own focus handling run too.
    return FALSE;
}

gboolean GtkDisplayWindow::OnMap(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* self = static_cast<GtkDisplayWindow*>(data);
    if (!self->m_parentId) {
        // A window manager gives the focus through its own protocol; without one GDK sets it.
        gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
    }
    // Sent on every map, for both window kinds.
    self->Deliver(WM_SHOWWINDOW, 1, 0);
    return FALSE;
}

gboolean GtkDisplayWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<GtkDisplayWindow*>(data);
    // Sends WM_DESTROY at most once; returning TRUE stops GTK from destroying the window here.
    if (!self->m_destroyed) {
        self->Deliver(WM_DESTROY, 0, 0);
        self->m_destroyed = true;
    }
    return TRUE; // the owner destroys the widget
}

void GtkDisplayWindow::OnWidgetDestroyed(GtkWidget*, gpointer data)
{
    // Only a host that went away destroys the window before its owner does. The display lets go
    // of everything inside it now, while those widgets still stand.
    auto* self = static_cast<GtkDisplayWindow*>(data);
    // Tells the destructor not to destroy widgets that are already gone.
    self->m_widgetsGone = true;
    if (!self->m_destroyed) {
        self->Deliver(WM_DESTROY, 0, 0);
        self->m_destroyed = true;
    }
}

GdkFilterReturn GtkDisplayWindow::FilterWindowMessage(GdkXEvent* xevent, GdkEvent*, gpointer data)
{
    // X events that decode as a posted window message go to the target and are removed; all others
    // continue to GDK.
    std::optional<X11WindowMessage> posted = DecodeWindowMessage(*static_cast<XEvent*>(xevent));
    if (!posted)
        return GDK_FILTER_CONTINUE;
    static_cast<GtkDisplayWindow*>(data)->Deliver(posted->message, posted->wParam, posted->lParam);
    return GDK_FILTER_REMOVE;
}

GdkFilterReturn GtkDisplayWindow::FilterParent(GdkXEvent* xevent, GdkEvent*, gpointer data)
{
    auto* event = static_cast<XEvent*>(xevent);
    auto* self = static_cast<GtkDisplayWindow*>(data);
    // Only events for the host itself count; a host destroy ends the display like a delete.
    if (event->type == DestroyNotify && event->xdestroywindow.window == Window(self->m_parentId)) {
        if (!self->m_destroyed) {
            self->Deliver(WM_DESTROY, 0, 0);
            self->m_destroyed = true;
        }
    } else if (event->type == ConfigureNotify && event->xconfigure.window == Window(self->m_parentId)) {
        // Keeps the child the host's size, which ClientRect reads back.
        gtk_widget_set_size_request(self->m_window.get(), event->xconfigure.width, event->xconfigure.height);
        gtk_window_resize(GTK_WINDOW(self->m_window.get()), event->xconfigure.width, event->xconfigure.height);
    }
    // The foreign window's events always continue, so GDK still sees them.
    return GDK_FILTER_CONTINUE;
}

} // namespace qor::platform
