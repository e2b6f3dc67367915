#pragma once

#include "platform/DisplayWindow.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/PangoBandArea.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace qor::platform {

// A display window on GTK: a top-level window over every monitor, or a child of a foreign X11
// window. The browser lies in a fixed layer; the input window above it keeps the mouse away
// from the page.
class GtkDisplayWindow final : public DisplayWindow {
public:
    static std::unique_ptr<GtkDisplayWindow> CreateFullScreen(std::string_view title, MessageTarget& target);
    static std::unique_ptr<GtkDisplayWindow> CreateChild(uint64_t parentId, MessageTarget& target);
    ~GtkDisplayWindow() override;
    GtkDisplayWindow(const GtkDisplayWindow&) = delete;
    GtkDisplayWindow& operator=(const GtkDisplayWindow&) = delete;

    PixelRect ClientRect() const override;
    PixelRect PrimaryMonitorRect() const override;
    PixelRect ScreenRect() const override;
    std::string ParentText() const override;
    Point CursorPos() const override;
    void SetBackColor(uint32_t colorRef) override;
    void SetCursorHidden(bool hidden) override;
    void Beep() override;
    void CreateInputWindow(const PixelRect& area) override;
    std::unique_ptr<BrowserControl> CreateBrowser(BrowserEvents& events, SiteData siteData) override;
    TextPainter& BandPainter() override;
    void ShowBand(const PixelRect& rect, std::function<void(TextPainter&)> paint) override;
    void InvalidateBand() override;
    void ScrollBand(int32_t dx) override;

private:
    GtkDisplayWindow(MessageTarget& target, uint64_t parentId);
    void Build(GtkWindowType type);
    void ApplyCursor();
    void Deliver(uint32_t message, uintptr_t wParam, intptr_t lParam);

    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey*, gpointer self);
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer self);
    static gboolean OnScroll(GtkWidget*, GdkEventScroll*, gpointer self);
    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static void OnWidgetDestroyed(GtkWidget*, gpointer self);
    static GdkFilterReturn FilterWindowMessage(GdkXEvent*, GdkEvent*, gpointer self);
    static GdkFilterReturn FilterParent(GdkXEvent*, GdkEvent*, gpointer self);

    MessageTarget& m_target;
    uint64_t m_parentId = 0; // a child window's host, 0 for the full-screen window
    GObjectPtr<GtkWidget> m_window;
    GtkWidget* m_fixed = nullptr;
    GtkWidget* m_overlay = nullptr;
    GtkWidget* m_input = nullptr;
    // The browsers' web context, made with the first browser and made again when the choice of
    // what sites keep changes; a browser holds a reference to its own.
    GObjectPtr<WebKitWebContext> m_webContext;
    SiteData m_siteData = SiteData::Kept;
    std::unique_ptr<PangoBandArea> m_band; // made on first use; above the page, below the input window
    GObjectPtr<GdkWindow> m_parentWindow; // foreign, for its size and its end
    PixelRect m_screen;                        // every monitor, in root coordinates
    double m_back[3] = { 0, 0, 0 };
    bool m_cursorHidden = false;
    bool m_destroyed = false;
    bool m_widgetsGone = false; // GTK destroyed the window with its host's X window
};

} // namespace qor::platform
