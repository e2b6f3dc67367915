/*
 * Wires the concrete platform pieces into SaverPlatform and hands control to RunSaverProgram,
 * whose result becomes the exit status. The registry, loop and window system are locals the
 * services refer to, so they last until the program returns. Dialogs and download-manager links
 * are made on demand through the factories.
 */
#include "platform/linux/Aria2Link.h"
#include "platform/linux/FileRegistry.h"
#include "platform/linux/GLibEventLoop.h"
#include "platform/linux/config/GtkDialogs.h"
#include "platform/linux/gui/GtkWindowSystem.h"
#include "saver/app/SaverProgram.h"

#include <string>
#include <vector>

// The screen saver on Linux: GTK windows, the GLib loop, the registry in folders, aria2's link.
int main(int argc, char** argv)
{
    using namespace qor;
    platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
    platform::GLibEventLoop loop;
    platform::GtkWindowSystem windows;
    SaverPlatform services {
        .registry = registry,
        .loop = loop,
        .windows = windows,
        .makeDialogs = [] { return std::make_unique<platform::GtkDialogs>(); },
        .monitorCount = [] { return platform::GtkDialogs().MonitorCount(); },
        .makeDownloadManagerLink =
            [](uint16_t port, const std::string& secret) -> std::unique_ptr<platform::DownloadManagerLink> {
                return std::make_unique<platform::Aria2Link>(port, secret);
            },
    };
    // Arguments without the program name.
    return RunSaverProgram(std::vector<std::string>(argv + 1, argv + argc), services);
}
