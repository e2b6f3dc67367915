/*
 * Linux entry point: builds the screen saver's services directly from the Linux platform (a
 * file-backed registry rooted from the environment, a GLib event loop and GTK windows) and runs
 * CSaverApp as RunSaverProgram does. Here isAdmin, changeRegistryPermissions and runSheet are left
 * empty, and download managers are reached through a link on a local port.
 */
#include "platform/Clock.h"
#include "platform/HttpTransport.h"
#include "platform/Locale.h"
#include "platform/NetworkState.h"
#include "platform/OsVersion.h"
#include "platform/Processes.h"
#include "platform/SaverPasswordLibrary.h"
#include "platform/SessionLock.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/linux/Aria2Link.h"
#include "platform/linux/FileRegistry.h"
#include "platform/linux/GLibEventLoop.h"
#include "platform/linux/gui/GtkWindowSystem.h"
#include "saver/app/SaverApp.h"
#include "saver/input/PasswordOnExit.h"

#include <string>
#include <vector>

using namespace qor;

int main(int argc, char** argv)
{
    // The program name argv[0] is dropped; with only the program name the vector is empty.
    std::vector<std::string> arguments(argv + 1, argv + argc);

    platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
    CRegistryStore store(registry, platform::SystemClock());
    platform::GLibEventLoop loop;
    platform::GtkWindowSystem windows;
    std::unique_ptr<platform::SessionLock> sessionLock = platform::CreateDesktopSessionLock();
    std::unique_ptr<platform::SaverPasswordLibrary> passwordLibrary = platform::CreateSaverPasswordLibrary();
    // passwordOnExit gets the same 32-bit millisecond clock as in RunSaverProgram, which wraps
    // after about 49.7 days.
    CPasswordOnExit passwordOnExit({ registry, *sessionLock, *passwordLibrary, platform::CurrentOsVersion(),
        [&loop] { return uint32_t(loop.MonotonicMs()); } });
    std::unique_ptr<platform::Locale> locale = platform::CreateSystemLocale();

    CSaverApp::Services services {
        .store = store,
        .loop = loop,
        .clock = platform::SystemClock(),
        .windows = windows,
        .launcher = BrowserLauncher { platform::HtmlHandlerCommand, platform::StartDetached },
        .isAdmin = {},
        .userName = platform::CurrentUserQualifiedName,
        .changeRegistryPermissions = {},
        .runSheet = {},
        .lockOnExit = [&passwordOnExit] { passwordOnExit.LockOnExit(); },
        .closeGuard = nullptr,
        .startProcess = platform::StartDetached,
        .executablePath = platform::CurrentExecutablePath,
        .currentThreadId = platform::CurrentThreadId,
        .makeDownloadWorker =
            [&loop](CDownloadProcessState& shared) {
                return std::make_unique<CDownloadWorker>(loop, platform::CreateHttpTransport(),
                    platform::SystemNetworkState(), shared);
            },
        .locale = locale.get(),
        .makeDownloadManagerLink =
            [](uint16_t port) -> std::unique_ptr<platform::DownloadManagerLink> {
                return std::make_unique<platform::Aria2Link>(port);
            },
    };
    CSaverApp app(std::move(services));
    // The loop runs only when InitInstance succeeds; ExitInstance always runs and gives the exit
    // status.
    if (app.InitInstance(arguments))
        loop.Run();
    return app.ExitInstance();
}
