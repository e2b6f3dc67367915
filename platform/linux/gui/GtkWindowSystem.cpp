/*
 * Starts GTK on the X11 back end at most once, then hands window creation to GtkDisplayWindow.
 * Each title-based lookup, post or raise goes straight to X11TopLevels and does not start the
 * toolkit.
 */
#include "platform/linux/gui/GtkWindowSystem.h"

#include "platform/linux/gui/GtkDisplayWindow.h"
#include "platform/linux/gui/X11TopLevels.h"

#include "platform/DebugOutput.h"

#include <gtk/gtk.h>

#include <string>

namespace qor::platform {

bool GtkWindowSystem::EnsureToolkit()
{
    if (!m_started) {
        // The X11 back end: windows are found by title and embedded by id across processes.
        gdk_set_allowed_backends("x11");
        m_started = gtk_init_check(nullptr, nullptr);
        // m_started stays false on failure, so the next call tries to open the display again.
        if (!m_started) {
            const char* display = g_getenv("DISPLAY");
            WriteDebugOutput(std::string("{QOR} - cannot open the display ") + (display ? display : "(DISPLAY not set)"));
        }
    }
    return m_started;
}

std::unique_ptr<DisplayWindow> GtkWindowSystem::CreateSaverWindow(std::string_view title, MessageTarget& target)
{
    if (!EnsureToolkit())
        return nullptr;
    return GtkDisplayWindow::CreateFullScreen(title, target);
}

std::unique_ptr<DisplayWindow> GtkWindowSystem::CreateChildWindow(uint64_t parentId, MessageTarget& target)
{
    if (!EnsureToolkit())
        return nullptr;
    return GtkDisplayWindow::CreateChild(parentId, target);
}

bool GtkWindowSystem::TopLevelWindowExists(std::string_view title)
{
    X11TopLevels windows;
    // Find returns 0 when no top-level window has this title.
    return windows.Find(title) != 0;
}

bool GtkWindowSystem::PostToTopLevelWindow(std::string_view title, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    X11TopLevels windows;
    // Whatever Find returns, 0 included, is passed to Post, and Post's result is returned.
    return windows.Post(windows.Find(title), message, wParam, lParam);
}

bool GtkWindowSystem::BringToFront(std::string_view title)
{
    X11TopLevels windows;
    return windows.Raise(windows.Find(title));
}

} // namespace qor::platform
